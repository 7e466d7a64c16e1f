// Hostile inputs: the reader must never crash, read out of range, loop or
// take more than linear time, whatever the bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>

#include "translation/parser_exception.h"
#include "translation/segment_helper.h"
#include "translation/x12_reader.h"
#include "x12_text.h"

namespace x12 {
namespace {

// A copy of the bytes in a block of exactly their size, so that the address
// sanitizer sees any read past the end.
struct ExactBytes {
  explicit ExactBytes(std::string_view bytes)
      : data(std::make_unique<char[]>(bytes.size())), size(bytes.size()) {
    std::copy(bytes.begin(), bytes.end(), data.get());
  }
  std::string_view View() const { return {data.get(), size}; }
  std::unique_ptr<char[]> data;
  std::size_t size;
};

struct Outcome {
  bool built = false;
  std::size_t segments = 0;
};

// Builds a reader and reads every segment and tag; checks that only the
// documented failures occur and that segments lie inside the input.
Outcome Exercise(std::string_view input, const ReadOptions& options, bool transcoded) {
  static const std::set<int> kIsaCodes = {404, 426, 427, 428, 429};
  static const std::set<std::string> kIsaFailures = {"No data in buffer.", "Invalid element separator"};
  Outcome outcome;
  std::optional<X12Reader> reader;
  try {
    reader.emplace(input, &options);
  } catch (const ParserException& e) {
    EXPECT_TRUE(kIsaCodes.count(e.Code)) << e.Code;
    EXPECT_EQ(e.Index, 0);
    return outcome;
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(kIsaFailures.count(e.what())) << e.what();
    return outcome;
  }
  outcome.built = true;
  const Separators& separators = *reader->GetSeparators();
  // A transcoded text is at most twice as long as the input, plus a replacement.
  const std::size_t limit = 2 * input.size() + 4;
  std::size_t bytes = 0;
  // Plain flags in the loop: millions of segments pass through it.
  bool inside = true, tagsInside = true;
  while (auto segment = reader->ReadSegment()) {
    if (!transcoded)
      inside = inside && segment->data() >= input.data() &&
               segment->data() + segment->size() <= input.data() + input.size();
    bytes += segment->size();
    try {
      const std::string_view tag =
          SegmentHelper::GetTag(*segment, separators, static_cast<std::int32_t>(outcome.segments));
      tagsInside = tagsInside && tag.data() == segment->data() && tag.size() <= segment->size();
    } catch (const ParserException& e) {
      EXPECT_EQ(e.Code, 431);
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Invalid separators");  // presets may lack a component separator
    }
    ++outcome.segments;
    if (outcome.segments > limit + 1 || bytes > limit) {
      ADD_FAILURE() << "reader runs past its input";
      break;
    }
  }
  EXPECT_TRUE(inside) << "a segment lies outside the input";
  EXPECT_TRUE(tagsInside) << "a tag lies outside its segment";
  return outcome;
}

std::string RandomBytes(std::mt19937& rng, std::size_t length) {
  static const std::string_view kPieces[] = {
      "ISA", "*", "~", ":", "^", "\r", "\n", " ", "\t", std::string_view("\0", 1), "00501", "00401",
      "\xC2\xA7", "\xC2", "\xA7", "\xF0\x9F\x98\x80", "\xF0\x9F", "\xED\xA0\x80", "\xFF", "\xEF\xBB\xBF",
      "\xFF\xFE", "\xFE\xFF", "GS", "ST", "A", "7", "\u00A0", "\u3000"};
  std::string out;
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  while (out.size() < length) {
    if (rng() % 4 == 0)
      out += static_cast<char>(byte(rng));
    else
      out += kPieces[piece(rng)];
  }
  return out;
}

std::string Mutate(std::mt19937& rng, std::string input) {
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int i = 0; i < edits && !input.empty(); ++i) {
    const std::size_t at = rng() % input.size();
    switch (rng() % 6) {
      case 0:
        input[at] = static_cast<char>(rng());
        break;
      case 1:
        input.insert(at, RandomBytes(rng, 1 + rng() % 4));
        break;
      case 2:
        input.erase(at, 1 + rng() % 16);
        break;
      case 3:
        input.insert(at, input.substr(at, rng() % 64));
        break;
      case 4:
        input.resize(at);
        break;
      default:
        input.insert(at, std::string(1 + rng() % 1100, static_cast<char>(" \n~*"[rng() % 4])));
        break;
    }
  }
  return input;
}

ReadOptions RandomOptions(std::mt19937& rng, bool& transcoded) {
  ReadOptions options;
  const std::int32_t sizes[] = {-1, 0, 1024, 1025, 4096, INT32_MAX};
  options.BufferSize = sizes[rng() % std::size(sizes)];
  // Mostly UTF-8 so that views into the input can be checked.
  const TextEncoding encodings[] = {TextEncoding::Utf8,    TextEncoding::Utf8,    TextEncoding::Utf8,
                                    TextEncoding::Utf16LE, TextEncoding::Utf16BE, TextEncoding::Utf32LE,
                                    TextEncoding::Utf32BE};
  options.Encoding = encodings[rng() % std::size(encodings)];
  transcoded = options.Encoding != TextEncoding::Utf8;
  if (rng() % 8 == 0) {
    const char32_t points[] = {U'*', U'~', U':', 0, U'\u00A7', U'\U0001F600', 0xD800, 0x110000};
    Separators preset;
    preset.DataElement = points[rng() % std::size(points)];
    preset.Segment = points[rng() % std::size(points)];
    if (rng() % 2) preset.ComponentDataElement = points[rng() % std::size(points)];
    options.PresetSeparators = preset;
  }
  return options;
}

TEST(ReaderFuzz, RandomAndMutatedInputs) {
  std::mt19937 rng(20240611);
  const std::string seeds[] = {testing::Interchange(), testing::Interchange("\r\n"),
                               testing::Isa("\u00A6", "^", "00501", "\u2192", "\u00A7") + "GS\u00A6X\u00A7"};
  std::size_t built = 0;
  for (int round = 0; round < 30000; ++round) {
    const std::string input =
        round % 3 == 0 ? RandomBytes(rng, rng() % 300) : Mutate(rng, seeds[rng() % std::size(seeds)]);
    bool transcoded = false;
    const ReadOptions options = RandomOptions(rng, transcoded);
    const ExactBytes bytes(input);
    // A byte-order mark may switch a UTF-8 option to another encoding.
    transcoded = transcoded || input.rfind("\xFF\xFE", 0) == 0 || input.rfind("\xFE\xFF", 0) == 0 ||
                 input.rfind(std::string("\0\0\xFE\xFF", 4), 0) == 0;
    if (Exercise(bytes.View(), options, transcoded).built) ++built;
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "round " << round;
      break;
    }
  }
  // The mutations keep enough interchanges readable to reach the segment cutting.
  EXPECT_GT(built, 3000u) << built;
}

struct LargeCase {
  const char* name;
  std::string input;
  std::optional<Separators> preset;
  std::int32_t bufferSize;
  std::size_t segments;
};

// Large inputs that stress one path each finish in linear time.
TEST(ReaderFuzz, LargePathologicalInputsFinish) {
  constexpr std::size_t kSize = 10u << 20;
  const std::string isa = testing::Isa();
  auto repeat = [](std::string_view piece, std::size_t bytes) {
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes) out += piece;
    return out;
  };
  const Separators section{U'*', U'\u00A7', U':', std::nullopt};
  const LargeCase cases[] = {
      {"no terminator", isa + std::string(kSize, 'A'), std::nullopt, 1024, 2},
      {"only terminators", isa + std::string(kSize, '~'), std::nullopt, 1024, 1 + kSize},
      {"only line feeds", isa + std::string(kSize, '\n'), std::nullopt, 1024, 1},
      {"only spaces", isa + std::string(kSize, ' '), std::nullopt, 1024, 2},
      {"only ideographic spaces", isa + repeat("\u3000", kSize) + "X~", std::nullopt, 1024, 2},
      {"no element separator", isa + std::string(kSize, 'A') + "~", std::nullopt, 1024, 2},
      {"near misses of a two-byte terminator", repeat("\u00A6", kSize) + "\u00A7", section, 1024, 1},
      {"whole input as the window", std::string(kSize, ' ') + isa, std::nullopt, INT32_MAX, 1},
      {"ISA cut short in a huge window", "ISA" + std::string(kSize, '*'), std::nullopt, INT32_MAX, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOptions options;
    options.PresetSeparators = c.preset;
    options.BufferSize = c.bufferSize;
    const ExactBytes bytes(c.input);
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = Exercise(bytes.View(), options, false);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(outcome.segments, c.segments);
    // Linear work on 10 MB takes well under a second even under the sanitizers;
    // anything quadratic would take hours.
    EXPECT_LT(seconds, 60.0);
  }
}

}  // namespace
}  // namespace x12
