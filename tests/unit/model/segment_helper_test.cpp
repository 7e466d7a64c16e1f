/*
 * Tests the helpers that interpret a model's texts and lists: the largest repeat count of a term,
 * the search for a code in a comma-framed list, and the order in which the members of an unordered
 * group are tried. Each is driven by a table of inputs and expected results, where the odd rows
 * matter most because they fix the fallbacks.
 */
#include "model/segment_helper.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace x12 {
namespace {

struct MaxCase {
  const char* repeat;
  std::int32_t max;
};

TEST(GetMaxTest, ReadsTheRepeat) {
  // Only the exact text ">1" means no limit, so ">1 " and ">2" fall back to 1. Where there are
  // dots, the part after the last one counts: "1.5" gives 5 and "2." gives 1. A number out of
  // range also gives 1 instead of being clamped, while 0 and negatives pass through.
  const MaxCase cases[] = {
      {">1", std::numeric_limits<std::int32_t>::max()},
      {"1", 1},
      {"5", 5},
      {" 7 ", 7},
      {"\t+12\n", 12},
      {"0", 0},
      {"-2", -2},
      {"X", 1},
      {"1.5", 5},
      {"1..7", 7},
      {"2.", 1},
      {"2.x", 1},
      {".9", 9},
      {"99999999999", 1},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", 1},
      {"1.2147483648", 1},
      {">2", 1},
      {">1 ", 1},
      {"", 1},
      {"+", 1},
      {"1 2", 1},
      {"\xEF\xBC\x95", 1},  // a full-width digit is no digit here
  };
  for (const auto& c : cases) EXPECT_EQ(SegmentHelper::GetMax(c.repeat), c.max) << '"' << c.repeat << '"';
}

TEST(GetMaxTest, AbsentRepeatIsOne) {
  // A new term has no repeat text, and that counts as 1.
  Term term;
  EXPECT_EQ(SegmentHelper::GetMax(term), 1);
  term.R = ">1";
  EXPECT_EQ(SegmentHelper::GetMax(term), std::numeric_limits<std::int32_t>::max());
}

TEST(SearchCodeTest, FramesTheValueWithCommas) {
  EXPECT_EQ(SegmentHelper::GetSearchCode("00"), ",00,");
  EXPECT_EQ(SegmentHelper::GetSearchCode(""), ",,");
}

struct CodeCase {
  const char* list;
  const char* value;
  bool found;
};

TEST(SearchCodeTest, FindsTheFramedValueIgnoringCase) {
  // The commas on both sides stop "0" from matching inside "00". Letters compare by their
  // one-to-one upper case, which is why sharp s does not match "SS". An empty value matches only
  // where two commas meet.
  const CodeCase cases[] = {
      {",00,01,", "00", true},
      {",00,01,", "01", true},
      {",00,01,", "02", false},
      {",00,01,", "0", false},
      {",00,01,", "00,01", false},  // a run of two codes is not a code
      {",00,01,02,", "01,0", false},
      {",00,01,", "", false},
      {",,", "", true},
      {",AA,AB,", "aa", true},
      {",aa,", "AA", true},
      {"", "00", false},
      {"00,01", "00", false},  // a list without its leading comma holds no framed 00
      {",00", "00", false},
      {",\xC3\x89,", "\xC3\xA9", true},  // É and é
      {",I,", "\xC4\xB1", true},         // dotless i upper-cases to I
      {",\xC5\xBF,", "s", true},         // long s upper-cases to S
      {",SS,", "\xC3\x9F", false},       // sharp s has no simple upper case
      {",A\xC3\xA9,", "A\xC3\x89", true},
      {",AB,", "A\xC3\x89", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SegmentHelper::ContainsCode(c.list, c.value), c.found) << c.list << " / " << c.value;
}

TEST(SearchCodeTest, IsCodeMatchFallsBackToTheSecondList) {
  EXPECT_TRUE(SegmentHelper::IsCodeMatch("X", ",X,", ""));
  EXPECT_TRUE(SegmentHelper::IsCodeMatch("X", ",A,", ",X,"));
  // The second list also ignores case, and an empty first list simply holds no code.
  EXPECT_TRUE(SegmentHelper::IsCodeMatch("x", "", ",X,"));
  EXPECT_FALSE(SegmentHelper::IsCodeMatch("X", ",A,", ""));
  EXPECT_FALSE(SegmentHelper::IsCodeMatch("X", ",A,", ",B,"));
  EXPECT_FALSE(SegmentHelper::IsCodeMatch("X", "", ""));
}


struct SortCase {
  const char* name;
  std::vector<std::int32_t> seen;
  std::vector<std::int32_t> sorted;
};

TEST(SortAllSequenceTest, PutsTheMembersMetFirstInTheOrderMet) {
  // Members 1, 2, 3 start with 10, 20, 30 (member 2 is a loop whose trigger is 20).
  const std::vector<std::int32_t> starts{10, 20, 30}, members{1, 2, 3};
  // The model order changes only in rows where the starts met do not rise: 10, 30 keeps 1, 2, 3,
  // but 30, 10 gives 3, 1, 2. Starts such as 99 add no member to the result.
  const SortCase cases[] = {
      {"nothing met", {}, {1, 2, 3}},
      {"met in model order", {10, 20, 30}, {1, 2, 3}},
      {"some met, in model order", {10, 30}, {1, 2, 3}},
      {"one met", {30}, {1, 2, 3}},
      {"met in reverse", {30, 20, 10}, {3, 2, 1}},
      {"the last met first, the rest after it in model order", {30, 10}, {3, 1, 2}},
      {"the middle one met first", {20}, {1, 2, 3}},
      {"the middle one before the first", {20, 10}, {2, 1, 3}},
      {"a start that names no member", {99, 20}, {2, 1, 3}},
      {"only starts that name no member", {99}, {1, 2, 3}},
  };
  for (const SortCase& c : cases) {
    EXPECT_EQ(SegmentHelper::SortAllSequence(starts, members, c.seen), c.sorted) << c.name;
    // 7 is no member, so it reveals whether the call wrote to the output.
    std::vector<std::int32_t> out{7};
    // This overload returns false when the model order stands, and the caller then goes on using
    // members itself.
    const bool reordered = SegmentHelper::SortAllSequence(starts, members, c.seen, out);
    EXPECT_EQ(reordered ? out : members, c.sorted) << c.name;
    if (!reordered) {
      EXPECT_EQ(out, std::vector<std::int32_t>{7}) << c.name;  // left alone
    }
  }
}

TEST(SortAllSequenceTest, StartsBeyondTheMembersNameNone) {
  // More start ordinals than members: the extra ones have no member to give.
  const std::vector<std::int32_t> starts{10, 20, 30}, members{1, 2};
  // 30 is the third start but there are only two members, so it is passed over, and 20 then 10
  // give 2, 1.
  EXPECT_EQ(SegmentHelper::SortAllSequence(starts, members, std::vector<std::int32_t>{30, 20, 10}),
            (std::vector<std::int32_t>{2, 1}));
}

}  // namespace
}  // namespace x12
