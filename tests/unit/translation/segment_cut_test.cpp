// The sixteen-at-a-time escape test and the one-pass cut of a segment must
// say what a byte-by-byte walk says: which bytes need escaping, and where
// the separators are.
#include "translation/segment_cut.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "translation/json_escape.h"

namespace x12 {
namespace {

using json_escape::kSafe;

TEST(JsonEscapeTest, TheSafeBytesArePrintableAsciiButEight) {
  for (int c = 0; c < 256; ++c) {
    const bool special = c == '"' || c == '&' || c == '\'' || c == '+' || c == '<' || c == '>' || c == '\\' || c == '`';
    EXPECT_EQ(kSafe[c], c >= 0x20 && c <= 0x7E && !special) << c;
  }
}

#if defined(__SSE2__)
TEST(JsonEscapeTest, TheMaskMarksExactlyTheUnsafeBytesInEveryLane) {
  for (int lane = 0; lane < 16; ++lane)
    for (int c = 0; c < 256; ++c) {
      unsigned char bytes[16];
      for (unsigned char& b : bytes) b = 'A';
      bytes[lane] = static_cast<unsigned char>(c);
      const unsigned mask = json_escape::UnsafeMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
      ASSERT_EQ(mask, kSafe[c] ? 0u : 1u << lane) << "byte " << c << " in lane " << lane;
    }
}
#endif

// Bytes of every class: the separator, safe text, each escaped character,
// controls, DEL, the edges of the safe range and non-ASCII bytes.
std::string RandomText(std::mt19937& random, std::size_t maxLength) {
  static const unsigned char kBytes[] = {'*', '*', '*', 'A', 'z', '0', ' ', '!', '~', ':', '^', '"', '&', '\'',
                                         '+', '<', '>', '\\', '`', '=', '?', ';', '[', 0x00, 0x09, 0x0A, 0x1F,
                                         0x7F, 0x80, 0xC3, 0xA9, 0xFF};
  std::string out(random() % (maxLength + 1), 'A');
  for (char& c : out)
    c = static_cast<char>(random() % 4 == 0 ? kBytes[random() % std::size(kBytes)] : 'A' + random() % 26);
  return out;
}

TEST(JsonEscapeTest, FindUnsafeFindsTheFirstUnsafeByteOfEveryStretch) {
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    const std::string text = RandomText(random, 70);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t from = text.empty() ? 0 : random() % (text.size() + 1);
    std::size_t expected = from;
    while (expected < text.size() && kSafe[s[expected]]) ++expected;
    ASSERT_EQ(json_escape::FindUnsafe(s, from, text.size()), expected) << text << " from " << from;
  }
}

TEST(SegmentCutTest, AgreesWithAByteByByteWalk) {
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    // Short segments, and long ones that take several blocks.
    const std::string segment = RandomText(random, round % 3 == 0 ? 300 : 40);
    const std::size_t limit = random() % (SegmentCut::kMaxCuts + 1);
    std::vector<std::uint32_t> cuts;
    bool clean = true;
    for (std::size_t i = 0; i < segment.size(); ++i) {
      const auto b = static_cast<unsigned char>(segment[i]);
      clean = clean && kSafe[b];
      if (b == '*' && cuts.size() < limit) cuts.push_back(static_cast<std::uint32_t>(i));
    }
    SegmentCut cut;
    CutSegment(segment, '*', limit, cut);
    ASSERT_EQ(cut.Clean, clean) << segment;
    ASSERT_EQ(std::vector<std::uint32_t>(cut.At, cut.At + cut.Count), cuts) << segment << " limit " << limit;
    ASSERT_EQ(cut.At[cut.Count], segment.size());
  }
}

TEST(SegmentCutTest, StopsAtTheLimitButLooksAtEveryByte) {
  const struct {
    std::string segment;
    std::size_t limit;
    std::vector<std::uint32_t> cuts;
    bool clean;
  } cases[] = {
      {"", 5, {}, true},
      {"*", 5, {0}, true},
      {"NM1", 5, {}, true},
      {"NM1*", 0, {}, true},
      {"NM1*A*B", 1, {3}, true},
      {"NM1*A*B*C&D", 2, {3, 5}, false},        // the unsafe byte lies beyond the cuts kept
      {"N1*ABCDEFGHIJKLMNOP*Q", 5, {2, 19}, true},  // a separator in the overlapping last block
      {"N1*ABCDEFGHIJKLMN\x7F", 5, {2}, false},
      {"ABCDEFGHIJKLMNO\x80", 5, {}, false},    // 16 bytes, the last one unsafe
      {"ABCDEFGHIJKLMN*", 5, {14}, true},       // 15 bytes: the two-load case
      {"ABCDEFG*", 5, {7}, true},               // 8 bytes
  };
  for (const auto& c : cases) {
    SegmentCut cut;
    CutSegment(c.segment, '*', c.limit, cut);
    EXPECT_EQ(std::vector<std::uint32_t>(cut.At, cut.At + cut.Count), c.cuts) << c.segment;
    EXPECT_EQ(cut.Clean, c.clean) << c.segment;
  }
}

}  // namespace
}  // namespace x12
