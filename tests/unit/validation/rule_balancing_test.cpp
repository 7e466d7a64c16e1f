/*
 * Feeds element values to RuleBalancing one at a time and checks which balancing errors come out.
 * Add sums the values a rule has keys for, and Validate compares the sums by the formula the
 * rule's id selects, records error 51 on a mismatch and clears the sums for the next group. The
 * sums and the trigger position live in the rule, even a const one, while errors gather in the
 * ValidationSet, so a test that reuses either one sees what its earlier calls left behind. Further
 * tests pin down how text is read as a number and which conditions raise a failure instead of
 * recording an error.
 */
#include "validation/rule_balancing.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/model_test_util.h"
#include "validation/validation_set.h"

namespace x12 {
namespace {

// Balancing rules over the claim model: key 1 (the trigger) is CLM02; the
// further keys are SV1 elements 2, 3, 4, ... in order.
class Balancing : public ::testing::Test {
 protected:
  Balancing() : model_(testing::LoadFixture("claim837.json")) {
    clm_ = testing::OrdinalOf(*model_, "CLM_ClaimInformation");
    sv1_ = testing::OrdinalOf(*model_, "SV1_ProfessionalService");
  }

  // The key count includes the trigger, so 3 keys give CLM02, SV102 and SV103, and key number and
  // SV1 position are the same from 2 on. Each SubRule lists the segment ordinal first and the
  // element positions after it. Init comes last, when both sub-rules are in place.
  Rule MakeRule(std::int32_t id, std::int32_t keys) const {
    Rule rule;
    rule.Id = id;
    rule.SubRules.push_back(SubRule{{clm_, 2}});
    SubRule lines{{sv1_}};
    for (std::int32_t p = 2; p <= keys; ++p) lines.Elements.push_back(p);
    rule.SubRules.push_back(lines);
    rule.Init();
    return rule;
  }

  // One segment's element values, each handed to the rule with its
  // position and the element term the definition has there (0 beyond it).
  void Feed(const Rule& rule, std::int32_t segment, std::int32_t index, const std::vector<std::string>& values) {
    const Segment& definition = model_->GetSegment(model_->GetTerm(segment).Id);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::int32_t element = i < definition.S.size() ? definition.S[i] : 0;
      // Positions count from 1 while the vector counts from 0, so the second value lands on
      // position 2, where the trigger and the first line key sit.
      RuleBalancing::Add(rule, segment, index, element, static_cast<std::int32_t>(i + 1), values[i], set_, *model_);
    }
  }
  // The first value only fills CLM01, so that the amount falls on CLM02, the trigger.
  void Claim(const Rule& rule, std::int32_t index, const std::string& amount) {
    Feed(rule, clm_, index, {"A" + std::to_string(index), amount});
  }

  // The data of every error 51, in order.
  std::vector<std::string> Reported() {
    std::vector<std::string> data;
    for (const ErrorSet& e : set_.Errors()) data.push_back(e.Data.value_or("none"));
    return data;
  }

  std::unique_ptr<FSet> model_;
  std::int32_t clm_ = 0, sv1_ = 0;
  // Errors pile up here over all the Validate calls of one test; gtest builds a new fixture, and
  // so an empty set, for the next test.
  ValidationSet set_;
};

TEST_F(Balancing, EachFormulaBalancedAndNot) {
  struct Case {
    std::int32_t id;
    std::vector<std::string> keys;  // key 1 first
    std::optional<std::string> data;  // none when balanced
  };
  // Stands for keys 3 to 8, which together take 6 away: formula 3 wants key 2 = 100 - 6 = 94, and
  // formula 4 wants key 1 = 100 - 6 = 94. Formula 2 goes on with six more keys of 11, so it wants
  // 100 - 6 - 66 = 28.
  const std::vector<std::string> six = {"1", "1", "1", "1", "1", "1"};
  const auto with = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // The expected data also shows which key a formula reports: key 2 for formulas 2 and 3, key 1
  // for the others. Formulas 7 and 9 both compare key 1 with key 2 + key 3, but 7 does so only for
  // a key 3 above zero, so {100, 60, 0} passes under 7 and fails under 9.
  const Case cases[] = {
      {1, {"100", "100.00"}, std::nullopt},
      {1, {"100", "90"}, "100"},
      {5, {"7", "7"}, std::nullopt},
      {5, {"7", "8"}, "7"},
      {6, {"7", "7"}, std::nullopt},
      {6, {"7", "-7"}, "7"},
      {10, {"0", "0"}, std::nullopt},
      {10, {"0", "1"}, "0"},
      {7, {"100", "60", "40"}, std::nullopt},
      {7, {"100", "60", "30"}, "100"},
      {7, {"100", "60", "0"}, std::nullopt},  // key 3 not above zero: not checked
      {7, {"100", "60", "-5"}, std::nullopt},
      {8, {"100", "60", "30"}, "100"},
      {8, {"1", "2", "-0"}, std::nullopt},
      {9, {"100", "60", "40"}, std::nullopt},
      {9, {"100", "60", "0"}, "100"},
      {9, {"55", "60", "-5"}, std::nullopt},
      {3, with({"100", "94"}, six), std::nullopt},
      {3, with({"100", "95"}, six), "95"},
      {2, with(with({"100", "28"}, six), {"11", "11", "11", "11", "11", "11"}), std::nullopt},
      {2, with(with({"100", "29"}, six), {"11", "11", "11", "11", "11", "11"}), "29"},
      {4, with({"0", "-5"}, six), std::nullopt},  // key 2 negative: key 1 must be zero
      {4, with({"3", "-5"}, six), "3"},
      {4, with({"94", "100"}, six), std::nullopt},
      {4, with({"95", "100"}, six), "95"},
      {4, with({"-6", "-0"}, six), std::nullopt},  // a negative zero is not negative
      {4, with({"0", "-0"}, six), "0"},
  };
  for (const Case& c : cases) {
    // A new set and a new rule for each case keep sums and errors from leaking into the next one.
    // The rule gets as many keys as the case lists, because a formula with another key count
    // reports nothing.
    ValidationSet set;
    const Rule rule = MakeRule(c.id, static_cast<std::int32_t>(c.keys.size()));
    RuleBalancing::Add(rule, clm_, 20, 0, 2, c.keys[0], set, *model_);
    for (std::size_t k = 1; k < c.keys.size(); ++k)
      RuleBalancing::Add(rule, sv1_, 21, 0, static_cast<std::int32_t>(k + 1), c.keys[k], set, *model_);
    RuleBalancing::Validate(rule, set, *model_);
    const std::string name = "id " + std::to_string(c.id) + " key 1 " + c.keys[0] + " key 2 " + c.keys[1];
    if (!c.data) {
      EXPECT_EQ(set.ErrorsCount(), 0) << name;
      continue;
    }
    ASSERT_EQ(set.ErrorsCount(), 1) << name;
    EXPECT_EQ(set.Errors()[0].Code, 51) << name;
    EXPECT_EQ(set.Errors()[0].Data, c.data) << name;
  }
}

// The lines add up to 60 + 30 = 90 against a claim of 100. The error points at the claim, not at
// the lines: it was fed at index 7 and is reported as 8, since reported indexes count from 1.
TEST_F(Balancing, ErrorRecordsTheTriggerOccurrence) {
  const Rule rule = MakeRule(1, 2);
  Claim(rule, 7, "100");
  Feed(rule, sv1_, 8, {"HC:99213", "60"});
  Feed(rule, sv1_, 9, {"HC:99214", "30"});
  RuleBalancing::Validate(rule, set_, *model_);
  ASSERT_EQ(set_.ErrorsCount(), 1);
  const ErrorSet& e = set_.Errors()[0];
  EXPECT_EQ(e.Index, 8);
  EXPECT_EQ(e.Tag, "CLM");
  EXPECT_EQ(e.Code, 51);
  EXPECT_EQ(e.Message, "Balancing items to the total failed");
  EXPECT_EQ(e.ElementIndex, 2);
  EXPECT_EQ(e.CompositeIndex, 1);
  EXPECT_EQ(e.RepetitionIndex, 0);
  EXPECT_EQ(e.ETag, "782");
  EXPECT_EQ(e.LoopId, "2300");
  EXPECT_EQ(e.Data, "100");

  // Evaluating reset the sums: the same lines now balance a claim of 90.
  Claim(rule, 10, "90");
  Feed(rule, sv1_, 11, {"HC:99213", "60"});
  Feed(rule, sv1_, 12, {"HC:99214", "30"});
  RuleBalancing::Validate(rule, set_, *model_);
  // Still the one error from the first claim; the second evaluation added none. Had the old 90
  // stayed in the sum, key 2 would be 180 and a second error would appear.
  EXPECT_EQ(set_.ErrorsCount(), 1);
}

TEST_F(Balancing, RecurringTriggerEvaluatesThePreviousGroupFirst) {
  const Rule rule = MakeRule(1, 2);
  Claim(rule, 5, "100");
  Feed(rule, sv1_, 6, {"", "60"});
  Feed(rule, sv1_, 7, {"", "30"});
  Claim(rule, 8, "25");  // the first claim is judged here, before 25 is added
  EXPECT_EQ(Reported(), std::vector<std::string>{"100"});
  EXPECT_EQ(set_.Errors()[0].Index, 6);
  Feed(rule, sv1_, 9, {"", "25"});
  Claim(rule, 10, "10");
  Feed(rule, sv1_, 11, {"", "5"});
  EXPECT_EQ(set_.ErrorsCount(), 1);  // the second claim balanced
  // No further claim follows to close the last group, so this call is what judges 10 against 5.
  // Without it the final group would go unreported.
  RuleBalancing::Validate(rule, set_, *model_);
  EXPECT_EQ(Reported(), (std::vector<std::string>{"100", "10"}));
  EXPECT_EQ(set_.Errors()[1].Index, 11);
}

// The empty CLM02 adds nothing to the sum but still marks where the group began. The error
// therefore has index 4 + 1 = 5, and its data is the untouched sum, 0, compared with 60.
TEST_F(Balancing, TriggerWithoutItsValueStillOpensTheGroup) {
  const Rule rule = MakeRule(1, 2);
  Feed(rule, clm_, 4, {"A1"});
  RuleBalancing::Add(rule, clm_, 4, 0, 2, "", set_, *model_);
  Feed(rule, sv1_, 5, {"", "60"});
  RuleBalancing::Validate(rule, set_, *model_);
  ASSERT_EQ(set_.ErrorsCount(), 1);
  EXPECT_EQ(set_.Errors()[0].Index, 5);
  EXPECT_EQ(set_.Errors()[0].Data, "0");
}

// With no trigger seen, the trigger index and element ordinal are still 0. That gives a reported
// index of 0 + 1 = 1 and an empty element reference, while the segment tag is still the one the
// rule names.
TEST_F(Balancing, ValuesWithoutTriggerReportAtIndexOneWithoutReference) {
  const Rule rule = MakeRule(1, 2);
  Feed(rule, sv1_, 6, {"", "60"});
  RuleBalancing::Validate(rule, set_, *model_);
  ASSERT_EQ(set_.ErrorsCount(), 1);
  const ErrorSet& e = set_.Errors()[0];
  EXPECT_EQ(e.Index, 1);
  EXPECT_EQ(e.ETag, "");
  EXPECT_EQ(e.Tag, "CLM");
  EXPECT_EQ(e.Data, "0");
}

// Formula 1 gets three keys here instead of two, and the others get two where they need more. The
// sums, 100 against 2, would not balance as a plain comparison, so the silence comes from the key
// count alone.
TEST_F(Balancing, KeyCountOtherThanTheFormulasIsSilentAndStillResets) {
  for (const std::int32_t id : {1, 2, 3, 4, 7, 9}) {
    const Rule rule = MakeRule(id, id == 1 ? 3 : 2);
    Claim(rule, 3, "100");
    Feed(rule, sv1_, 4, {"1", "2", "3"});
    RuleBalancing::Validate(rule, set_, *model_);
    EXPECT_EQ(set_.ErrorsCount(), 0) << id;
    for (const auto& sum : rule.Sums) EXPECT_TRUE(sum.Value.IsZero()) << id;
    EXPECT_EQ(rule.TriggerIndex, 0);
    EXPECT_EQ(rule.TriggerElementOrdinal, 0);
  }
}

TEST_F(Balancing, DataKeepsTheScaleOfTheSum) {
  const Rule rule = MakeRule(3, 8);  // reports key 2, the sum of SV102
  Claim(rule, 1, "100");
  Feed(rule, sv1_, 2, {"", "10.50"});
  Feed(rule, sv1_, 3, {"", "2.5"});
  RuleBalancing::Validate(rule, set_, *model_);
  // 10.50 + 2.5 keeps the larger scale of the two and is written 13.00, not 13.
  EXPECT_EQ(Reported(), std::vector<std::string>{"13.00"});

  const Rule total = MakeRule(1, 2);
  // The group separator is dropped and the trailing zeros stay. No line follows, so key 2 is 0 and
  // the negative total is reported.
  Claim(total, 5, "-1,000.500");
  RuleBalancing::Validate(total, set_, *model_);
  EXPECT_EQ(Reported(), (std::vector<std::string>{"13.00", "-1000.500"}));
}

// The first three lines are passed over without an error and only the padded 100.00 counts. If
// "60:40" were read as far as its 60, the sum would be 160 and the claim would fail.
TEST_F(Balancing, ValuesThatAreNoNumberAddNothing) {
  const Rule rule = MakeRule(1, 2);
  Claim(rule, 1, "100");
  Feed(rule, sv1_, 2, {"", "60:40"});  // a composite value
  Feed(rule, sv1_, 3, {"", "abc"});
  Feed(rule, sv1_, 4, {"", "79228162514264337593543950336"});  // beyond the decimal range
  Feed(rule, sv1_, 5, {"", " 100.00 "});
  RuleBalancing::Validate(rule, set_, *model_);
  EXPECT_EQ(set_.ErrorsCount(), 0);
}

TEST_F(Balancing, ReadNumberTakesOneFixedStyle) {
  struct Case {
    const char* text;
    std::optional<std::string> value;  // as written back; none when not read
  };
  // A sign may stand before or after the digits but not on both sides, and blanks may separate
  // only a trailing one: "5 -" reads as -5, "- 5" is not read. Commas may stand anywhere after the
  // first digit and before the decimal point, so "1,2,3" is 123 while ",5" and "1.000,50" are
  // refused.
  const Case cases[] = {
      {"12.50-", "-12.50"},  {" 7 ", "7"},      {"\t-3.5\r\n", "-3.5"}, {"+4", "4"},
      {"4+", "4"},           {"5 -", "-5"},     {"1,234.50", "1234.50"}, {"1,2,3", "123"},
      {"1,", "1"},           {".5", "0.5"},     {"5.", "5"},            {"-.5", "-0.5"},
      {"007", "7"},          {"0.000", "0.000"}, {"79228162514264337593543950335", "79228162514264337593543950335"},
      {"", std::nullopt},    {"  ", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt},
      {"+-5", std::nullopt}, {"-5-", std::nullopt}, {"5--", std::nullopt}, {"- 5", std::nullopt},
      {"1.000,50", std::nullopt}, {",5", std::nullopt}, {"1 000", std::nullopt}, {"12:5", std::nullopt},
      {"5^6", std::nullopt}, {"1e3", std::nullopt}, {"(5)", std::nullopt}, {"$5", std::nullopt},
      {"5.5.5", std::nullopt}, {"\u0661\u0662", std::nullopt}, {"5\u00A0", std::nullopt},
      {"79228162514264337593543950336", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Decimal> read = RuleBalancing::ReadNumber(c.text);
    EXPECT_EQ(read ? std::optional<std::string>(read->ToString()) : std::nullopt, c.value) << c.text;
  }
  const std::string grouped = "1" + std::string(4000, ',') + "5";  // group separators of any number
  EXPECT_EQ(RuleBalancing::ReadNumber(grouped)->ToString(), "15");
  // Leading zeros use up none of the decimal's digits, however many there are, and surplus
  // fraction zeros are cut to the scale a decimal can hold instead of making the read fail.
  const std::string zeros = std::string(5000, '0') + "1." + std::string(5000, '0');
  EXPECT_EQ(RuleBalancing::ReadNumber(zeros)->ToString(), "1.0000000000000000000000000000");
}

// The formula is looked up before anything is cleared, so the trigger index and the sum of 100
// survive the failure.
TEST_F(Balancing, UnknownFormulaFailsWithoutResetting) {
  for (const std::int32_t id : {11, 0, -3}) {
    const Rule rule = MakeRule(id, 2);
    Claim(rule, 3, "100");
    EXPECT_EQ(testing::FailureOf([&] { RuleBalancing::Validate(rule, set_, *model_); }),
              "Rule with id = " + std::to_string(id) + " does not exist.");
    EXPECT_EQ(rule.TriggerIndex, 3);
    EXPECT_EQ(rule.Sums.Entries()[0].Value.ToString(), "100");
  }
  const Rule rule = MakeRule(11, 2);
  Claim(rule, 3, "100");
  // A second claim at a new index first evaluates the open group, so here the failure comes out of
  // Add rather than Validate.
  EXPECT_EQ(testing::FailureOf([&] { Claim(rule, 5, "1"); }), "Rule with id = 11 does not exist.");
}

TEST_F(Balancing, SumLeavingTheDecimalRangeFails) {
  const std::string max = "79228162514264337593543950335";
  const Rule rule = MakeRule(1, 2);
  Claim(rule, 1, max);
  // The same index 1 means the same trigger occurrence, so this value is added to the sum instead
  // of closing the group. The maximum plus 1 then has no decimal representation.
  EXPECT_EQ(testing::FailureOf([&] { Claim(rule, 1, "1"); }),
            "Balancing rule with id = 1: the sum of segment " + std::to_string(clm_) +
                " element 2 leaves the decimal range.");

  const Rule formula = MakeRule(9, 3);  // key 2 + key 3
  Claim(formula, 1, "1");
  // Each sum fits by itself; only key 2 + key 3 inside the formula overflows, which is why the
  // message names the formula and no segment.
  Feed(formula, sv1_, 2, {"", max, max});
  const std::string failure = testing::FailureOf([&] { RuleBalancing::Validate(formula, set_, *model_); });
  EXPECT_EQ(failure, "Balancing rule with id = 9: its formula leaves the decimal range.");
}

// Had either extra value been counted for key 2, it would have matched the claim's 100 and no
// error would remain. The single error shows that both were ignored.
TEST_F(Balancing, OnlyKeyedValuesOfKnownSegmentsCount) {
  const Rule rule = MakeRule(1, 2);
  Claim(rule, 1, "100");
  RuleBalancing::Add(rule, 0, 2, 0, 2, "100", set_, *model_);     // no segment
  RuleBalancing::Add(rule, sv1_, 2, 0, 3, "100", set_, *model_);  // no key at SV103
  RuleBalancing::Validate(rule, set_, *model_);
  EXPECT_EQ(Reported(), std::vector<std::string>{"100"});
}

// Adding values works although the trigger's term is unknown. Key 1 stays 0 against 60, and the
// failure comes only when Validate needs that term to describe the error.
TEST_F(Balancing, RuleNamingATermTheModelLacksFailsWhenItReports) {
  Rule rule;
  rule.Id = 1;
  rule.SubRules = {SubRule{{99999, 2}}, SubRule{{sv1_, 2}}};
  rule.Init();
  Feed(rule, sv1_, 2, {"", "60"});
  EXPECT_NE(testing::FailureOf([&] { RuleBalancing::Validate(rule, set_, *model_); }), "");
}

}  // namespace
}  // namespace x12
