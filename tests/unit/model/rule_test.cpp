/*
 * Checks Rule::Init, which turns the sub-rules of a rule into zeroed sums keyed by segment ordinal
 * and element position. In each sub-rule the first number is the segment and the others are
 * positions; the first pair of the first sub-rule becomes the trigger. Init must run before the
 * sums or the trigger are read, and it may run again to start over.
 */
#include "model/rule.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "model_test_util.h"

namespace x12 {
namespace {

// Leaves Init to the caller, so a test can still change the rule before its keys are built.
Rule MakeRule(std::initializer_list<std::vector<std::int32_t>> subRules, std::int32_t id = 1) {
  Rule rule;
  rule.Id = id;
  for (const auto& s : subRules) rule.SubRules.push_back(SubRule{s});
  return rule;
}

struct KeysCase {
  std::vector<std::vector<std::int32_t>> subRules;
  std::vector<RuleKey> keys;
};

TEST(RuleInitTest, BuildsKeysInOrderWithZeroSums) {
  // Each position is paired with the segment of its own sub-rule, in listed order: {10, 2, 4} and
  // {10, 3} give (10, 2), (10, 4), (10, 3). One segment may appear in several sub-rules as long as
  // the positions differ.
  const KeysCase cases[] = {
      {{{10, 2}, {12, 1, 3}}, {{10, 2}, {12, 1}, {12, 3}}},
      {{{10, 2}, {12}}, {{10, 2}}},  // a later sub-rule with only its segment adds nothing
      {{{10, 2, 4}, {10, 3}}, {{10, 2}, {10, 4}, {10, 3}}},
      {{{-5, -1}, {2147483647, 0}}, {{-5, -1}, {2147483647, 0}}},
  };
  for (const auto& c : cases) {
    Rule rule;
    rule.Id = 3;
    for (const auto& s : c.subRules) rule.SubRules.push_back(SubRule{s});
    rule.Init();
    // Asserted first, because the loop below indexes the expected keys by the number of sums.
    ASSERT_EQ(rule.Sums.size(), c.keys.size());
    std::size_t i = 0;
    for (const auto& e : rule.Sums) {
      EXPECT_EQ(e.Key, c.keys[i++]);
      EXPECT_TRUE(e.Value.IsZero());
    }
    EXPECT_EQ(rule.TriggerOrdinal, c.subRules[0][0]);
    EXPECT_EQ(rule.TriggerPosition, c.subRules[0][1]);
    EXPECT_EQ(rule.TriggerIndex, 0);
    EXPECT_EQ(rule.TriggerElementOrdinal, 0);
  }
}

TEST(RuleInitTest, KeysAreFoundByOnePairLookup) {
  Rule rule = MakeRule({{10, 2}, {12, 1, 3}});
  rule.Init();
  EXPECT_NE(rule.Sums.Find(RuleKey{12, 3}), nullptr);
  EXPECT_EQ(rule.Sums.Find(RuleKey{12, 2}), nullptr);
  // The pair is ordered, so (3, 12) does not find (12, 3).
  EXPECT_EQ(rule.Sums.Find(RuleKey{3, 12}), nullptr);
}

TEST(RuleInitTest, InitStartsTheRunningStateAfresh) {
  Rule rule = MakeRule({{10, 2}, {12, 1}});
  rule.Init();
  *rule.Sums.Find(RuleKey{12, 1}) = Decimal::FromInt(7);
  rule.TriggerIndex = 4;
  rule.TriggerElementOrdinal = 11;
  // Changing the first sub-rule moves the trigger to (20, 5). After the second Init there are
  // again two sums, so the old (10, 2) is gone, and the 7 put into (12, 1) is back to 0.
  rule.SubRules[0].Elements = {20, 5};
  rule.Init();
  EXPECT_EQ(rule.TriggerOrdinal, 20);
  EXPECT_EQ(rule.TriggerIndex, 0);
  EXPECT_EQ(rule.TriggerElementOrdinal, 0);
  EXPECT_EQ(rule.Sums.size(), 2u);
  EXPECT_EQ(rule.Sums.Find(RuleKey{12, 1})->ToString(), "0");
}

struct FailureCase {
  std::vector<std::vector<std::int32_t>> subRules;
  const char* message;
};

// A lone segment is refused only in the first sub-rule, which must supply the trigger, but an
// empty sub-rule is refused anywhere. Duplicates are caught within a sub-rule and across them,
// even with another segment in between.
TEST(RuleInitTest, RefusesMalformedRules) {
  const FailureCase cases[] = {
      {{}, "Balancing rule with id = 7 has no sub-rules."},
      {{{10}}, "Balancing rule with id = 7 has no trigger: its first sub-rule needs a segment and an element position."},
      {{{}}, "Balancing rule with id = 7 has no trigger: its first sub-rule needs a segment and an element position."},
      {{{10, 2}, {}}, "Balancing rule with id = 7 has an empty sub-rule."},
      {{{10, 2}, {10, 2}}, "Balancing rule with id = 7 lists segment 10 position 2 twice."},
      {{{10, 2, 2}}, "Balancing rule with id = 7 lists segment 10 position 2 twice."},
      {{{10, 2}, {11, 1}, {10, 3, 2}}, "Balancing rule with id = 7 lists segment 10 position 2 twice."},
  };
  for (const auto& c : cases) {
    Rule rule;
    rule.Id = 7;
    for (const auto& s : c.subRules) rule.SubRules.push_back(SubRule{s});
    // FailureOf returns "" when nothing is thrown, so a malformed rule that Init accepts fails the
    // comparison.
    EXPECT_EQ(testing::FailureOf([&] { rule.Init(); }), c.message);
  }
}

// Comparing each new key with all earlier ones would take about 200 million steps for these 20000
// positions. No time is measured, so a slowdown shows only in the duration of the test.
TEST(RuleInitTest, ManyKeysStayCheap) {
  Rule rule;
  rule.Id = 1;
  SubRule big;
  big.Elements.push_back(100);
  for (std::int32_t p = 1; p <= 20000; ++p) big.Elements.push_back(p);
  rule.SubRules.push_back(big);
  rule.Init();
  EXPECT_EQ(rule.Sums.size(), 20000u);
  EXPECT_NE(rule.Sums.Find(RuleKey{100, 19999}), nullptr);
}

}  // namespace
}  // namespace x12
