/*
 * Checks how raw input bytes become the UTF-8 text that the X12 reader works on. The first tests
 * call InputDecoder directly for mark detection, for transcoding with replacement of invalid
 * units, and for UTF-8 input, which is not copied. The last one goes through X12Reader: Encode
 * turns one fixture into the encoding under test, Segments reads it to the end, and the result
 * must equal that of the plain UTF-8 file.
 */
#include "translation/input_decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/unicode_text.h"
#include "translation/x12_reader.h"

namespace x12 {
namespace {

// The input in the given encoding, with or without its byte-order mark.
std::string Encode(std::string_view utf8, TextEncoding encoding, bool mark) {
  // UTF-16 and UTF-32 units are built from code points, so the text is decoded first. The loop has
  // no increment of its own: DecodeUtf8 moves pos past the character it reads.
  std::u32string points;
  for (std::size_t pos = 0; pos < utf8.size();) points.push_back(text::DecodeUtf8(utf8, pos));
  std::string out;
  // Writes one unit of at most 16 bits. The mark 0xFEFF comes out as FE FF when big is set and as
  // FF FE otherwise.
  auto put16 = [&](std::uint32_t unit, bool big) {
    const char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
    out += big ? hi : lo;
    out += big ? lo : hi;
  };
  auto put32 = [&](std::uint32_t unit, bool big) {
    // The shifts run 24, 16, 8, 0 for big-endian and 0, 8, 16, 24 for little-endian.
    for (int i = 0; i < 4; ++i) out += static_cast<char>(unit >> (big ? 24 - 8 * i : 8 * i));
  };
  switch (encoding) {
    case TextEncoding::Utf8:
      if (mark) out = "\xEF\xBB\xBF";
      out += utf8;
      break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
      const bool big = encoding == TextEncoding::Utf16BE;
      if (mark) put16(0xFEFF, big);
      for (char32_t cp : points) {
        // A code point from 0x10000 up needs a surrogate pair. U+1D11E less 0x10000 is 0xD11E: its
        // upper bits give 0x34 and its lower ten bits 0x11E, so the units are D834 and DD1E.
        if (cp < 0x10000) {
          put16(cp, big);
        } else {
          put16(0xD800 + ((cp - 0x10000) >> 10), big);
          put16(0xDC00 + ((cp - 0x10000) & 0x3FF), big);
        }
      }
      break;
    }
    case TextEncoding::Utf32LE:
    case TextEncoding::Utf32BE: {
      const bool big = encoding == TextEncoding::Utf32BE;
      if (mark) put32(0xFEFF, big);
      for (char32_t cp : points) put32(cp, big);
      break;
    }
  }
  return out;
}

std::string Fixture(const char* name) {
  // Binary mode keeps the line ends and the bytes as they are stored.
  std::ifstream file(std::string(X12_FIXTURES_DIR) + "/x12/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The segments are copied into strings of their own, so the input need live only for the call.
// That lets the last test pass the temporary that Encode returns.
std::vector<std::string> Segments(std::string_view input, const ReadOptions* options) {
  X12Reader reader(input, options);
  std::vector<std::string> out;
  while (auto segment = reader.ReadSegment()) out.emplace_back(*segment);
  return out;
}

TEST(InputDecoder, DetectsByteOrderMarks) {
  struct Case {
    std::string bytes;
    std::optional<TextEncoding> encoding;
    std::size_t length;
  };
  // FF FE begins the marks of both UTF-16 LE and UTF-32 LE, so the longer one has to be tried
  // first: FF FE 00 00 is a UTF-32 mark of length 4, while FF FE 00 is a UTF-16 mark of length 2.
  const Case cases[] = {
      {"", std::nullopt, 0},
      {"ISA", std::nullopt, 0},
      {"\xEF\xBB\xBFISA", TextEncoding::Utf8, 3},
      {"\xEF\xBB", std::nullopt, 0},
      {"\xFF\xFEI\0", TextEncoding::Utf16LE, 2},
      {"\xFE\xFF\0I", TextEncoding::Utf16BE, 2},
      {std::string("\xFF\xFE\0\0", 4), TextEncoding::Utf32LE, 4},
      {std::string("\0\0\xFE\xFF", 4), TextEncoding::Utf32BE, 4},
      {std::string("\xFF\xFE\0", 3), TextEncoding::Utf16LE, 2},  // too short for UTF-32
      {std::string("\0\0\xFE", 3), std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const auto mark = InputDecoder::DetectByteOrderMark(c.bytes);
    ASSERT_EQ(mark.has_value(), c.encoding.has_value()) << c.bytes;
    if (mark) {
      EXPECT_EQ(mark->Encoding, *c.encoding);
      EXPECT_EQ(mark->Length, c.length);
    }
  }
}

TEST(InputDecoder, TranscodesAndReplacesInvalidUnits) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    std::string utf8;
  };
  // A broken unit costs one U+FFFD and nothing after it: the letter behind a lone high surrogate
  // survives, and two left-over bytes of UTF-32 give a single replacement. A mark beats the
  // encoding option and is removed from the text. The split literal before B keeps the letter from
  // being read as part of the hex escape.
  const Case cases[] = {
      {"UTF-16 LE", std::string("A\0\xE9\0\xAC\x20", 6), TextEncoding::Utf16LE, "A\u00E9\u20AC"},
      {"UTF-16 BE pair", std::string("\xD8\x34\xDD\x1E", 4), TextEncoding::Utf16BE, "\U0001D11E"},
      {"lone high surrogate at the end", std::string("A\0\x34\xD8", 4), TextEncoding::Utf16LE, "A\uFFFD"},
      {"high surrogate before a letter", std::string("\x34\xD8" "B\0", 4), TextEncoding::Utf16LE,
       "\uFFFD" "B"},
      {"lone low surrogate", std::string("\x1E\xDD", 2), TextEncoding::Utf16LE, "\uFFFD"},
      {"odd byte count", std::string("A\0B", 3), TextEncoding::Utf16LE, "A\uFFFD"},
      {"UTF-32 LE", std::string("\x00\xF6\x01\x00", 4), TextEncoding::Utf32LE, "\U0001F600"},
      {"UTF-32 above U+10FFFF", std::string("\x00\x11\x00\x00", 4), TextEncoding::Utf32BE, "\uFFFD"},
      {"UTF-32 surrogate", std::string("\x00\x00\xD8\x00", 4), TextEncoding::Utf32BE, "\uFFFD"},
      {"UTF-32 truncated", std::string("A\0\0\0B\0", 6), TextEncoding::Utf32LE, "A\uFFFD"},
      {"UTF-32 NUL", std::string("\0\0\0\0", 4), TextEncoding::Utf32LE, std::string(1, '\0')},
      {"mark wins over the option", "\xEF\xBB\xBFISA", TextEncoding::Utf16LE, "ISA"},
      {"UTF-16 mark after the option UTF-8", std::string("\xFE\xFF\0I", 4), TextEncoding::Utf8, "I"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Decode returns a view that may point into this buffer, so the buffer has to outlive the
    // comparison.
    std::string storage;
    EXPECT_EQ(InputDecoder::Decode(c.bytes, c.encoding, storage), c.utf8);
  }
}

TEST(InputDecoder, Utf8IsReadInPlace) {
  const std::string bytes = "\xEF\xBB\xBFISA*\xFF";
  std::string storage;
  const std::string_view text = InputDecoder::Decode(bytes, TextEncoding::Utf8, storage);
  // Equal addresses prove that nothing was copied: the view starts right after the three bytes of
  // the mark, so the caller's bytes must outlive it.
  EXPECT_EQ(text.data(), bytes.data() + 3);
  EXPECT_EQ(text, "ISA*\xFF");  // invalid UTF-8 stays as it is
  EXPECT_TRUE(storage.empty());
}

// One interchange in every encoding the reader detects gives the same
// separators and the same segments.
TEST(InputDecoder, EveryEncodingReadsTheSameSegments) {
  const std::string utf8 = Fixture("non_ascii_names.x12");
  const std::vector<std::string> expected = Segments(utf8, nullptr);
  // The size is asserted before the fifth segment is indexed. That segment ends in a character
  // beyond U+FFFF, which makes the UTF-16 runs use a surrogate pair.
  ASSERT_EQ(expected.size(), 10u);
  EXPECT_EQ(expected[4], "NM1*40*2*\u00D8resund \u00C5B*****46*\u682A\u5F0F\u4F1A\u793E^\U0001D11E");

  const TextEncoding encodings[] = {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE,
                                    TextEncoding::Utf32LE, TextEncoding::Utf32BE};
  for (TextEncoding encoding : encodings) {
    SCOPED_TRACE(static_cast<int>(encoding));
    EXPECT_EQ(Segments(Encode(utf8, encoding, true), nullptr), expected);
    // Without a mark the option names the encoding.
    ReadOptions options;
    options.Encoding = encoding;
    EXPECT_EQ(Segments(Encode(utf8, encoding, false), &options), expected);
  }
}

}  // namespace
}  // namespace x12
