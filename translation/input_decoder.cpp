/*
 * Finds the encoding of raw input and yields UTF-8 text. Decode first lets a byte-order mark
 * override the caller's encoding, then either returns a view into the input or fills the caller's
 * storage through one of the two transcoders. These read whole code units byte by byte, so the
 * input needs no alignment, and put U+FFFD where a sequence is invalid or cut off.
 */
#include "translation/input_decoder.h"

#include <cstdint>

#include "model/unicode_text.h"

namespace x12 {
namespace {

inline std::uint32_t Unit16(const unsigned char* p, bool bigEndian) noexcept {
  return bigEndian ? (std::uint32_t(p[0]) << 8) | p[1] : (std::uint32_t(p[1]) << 8) | p[0];
}

// Each byte is widened before the shift; a plain byte would become a signed int, which a shift by
// 24 can overflow.
inline std::uint32_t Unit32(const unsigned char* p, bool bigEndian) noexcept {
  return bigEndian ? (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                         (std::uint32_t(p[2]) << 8) | p[3]
                   : (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) |
                         (std::uint32_t(p[1]) << 8) | p[0];
}

// Appends to out without clearing it; Decode has emptied it before.
void TranscodeUtf16(std::string_view bytes, bool bigEndian, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t units = bytes.size() / 2;
  // Every unit becomes at most three bytes; a pair becomes four.
  out.reserve(units * 3 + 3);
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t unit = Unit16(p + 2 * i, bigEndian);
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
      continue;
    }
    char32_t cp = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // At the last unit there is no partner to read; 0 fails the range test below, so the lone
      // high surrogate becomes U+FFFD.
      const std::uint32_t low = i + 1 < units ? Unit16(p + 2 * (i + 1), bigEndian) : 0;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        // Skips the low half just used. Without a valid partner i stays, so the next unit is
        // decoded in its own right.
        ++i;
      } else {
        cp = text::kReplacement;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      cp = text::kReplacement;
    }
    text::AppendUtf8(out, cp);
  }
  // An odd last byte can't form a unit and becomes one U+FFFD, for which the reserve above added
  // three bytes.
  if (bytes.size() % 2 != 0) text::AppendUtf8(out, text::kReplacement);
}

void TranscodeUtf32(std::string_view bytes, bool bigEndian, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t units = bytes.size() / 4;
  out.reserve(units * 4 + 3);
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint32_t unit = Unit32(p + 4 * i, bigEndian);
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
      continue;
    }
    // EncodeUtf8 turns surrogates and values above U+10FFFF into U+FFFD.
    text::AppendUtf8(out, static_cast<char32_t>(unit));
  }
  // One to three leftover bytes give a single U+FFFD, not one each.
  if (bytes.size() % 4 != 0) text::AppendUtf8(out, text::kReplacement);
}

}  // namespace

std::optional<InputDecoder::Mark> InputDecoder::DetectByteOrderMark(std::string_view bytes) noexcept {
  // An empty view may hold a null pointer; each test below checks n before it reads p.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  // UTF-32 LE before UTF-16 LE: its mark starts with the UTF-16 LE mark.
  if (n >= 4 && p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0)
    return Mark{TextEncoding::Utf32LE, 4};
  if (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF)
    return Mark{TextEncoding::Utf32BE, 4};
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return Mark{TextEncoding::Utf8, 3};
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return Mark{TextEncoding::Utf16LE, 2};
  if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return Mark{TextEncoding::Utf16BE, 2};
  return std::nullopt;
}

std::string_view InputDecoder::Decode(std::string_view bytes, TextEncoding encoding,
                                      std::string& storage) {
  if (const auto mark = DetectByteOrderMark(bytes)) {
    encoding = mark->Encoding;
    bytes.remove_prefix(mark->Length);
  }
  // Emptied for UTF-8 too, so bytes must not be a view into storage.
  storage.clear();
  switch (encoding) {
    case TextEncoding::Utf8:
      return bytes;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
      TranscodeUtf16(bytes, encoding == TextEncoding::Utf16BE, storage);
      break;
    case TextEncoding::Utf32LE:
    case TextEncoding::Utf32BE:
      TranscodeUtf32(bytes, encoding == TextEncoding::Utf32BE, storage);
      break;
  }
  // The view holds until the caller changes or destroys storage.
  return storage;
}

}  // namespace x12
