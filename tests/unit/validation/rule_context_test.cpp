/*
 * Checks how RuleContext parses rule strings such as P0304, collects the values of one segment or
 * one composite occurrence, and turns broken conditions into coded errors. The walk helpers cut a
 * text at its delimiter, Record a value for each position some rule names, and call Validate last,
 * because it judges only what has been recorded. Describe then flattens the ValidationSet into one
 * string, so most tests are tables of rule, text and expected errors. A small model built by hand
 * supplies the tags, loop id and element references. The later tests build contexts directly to
 * reach parse failures, unrecorded positions and ordinals the model does not have.
 */
#include "validation/rule_context.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/delimiter.h"
#include "model/model_test_util.h"
#include "validation/validation_set.h"

namespace x12 {
namespace {

using testing::FailureOf;

// NM1 (term 101) in loop 2010AA: six simple elements, then a composite
// C040 of four components.
constexpr std::int32_t kSegment = 101;
constexpr std::int32_t kFirstElement = 102;  // positions 1 to 6: terms 102 to 107
constexpr std::int32_t kComposite = 108;     // position 7
constexpr std::int32_t kFirstComponent = 109;  // components 1 to 4: terms 109 to 112

Term MakeTerm(std::int32_t ordinal, TermType kind, std::int32_t id, std::int32_t parent) {
  return testing::MakeTerm(ordinal, kind, id, 0, parent, "1");
}

// Term ordinals and definition ids are separate number ranges: a term carries the id under which
// its definition is stored. Element 4, for instance, is term 105, whose id 204 leads to the
// element tagged 1036. Tests that check a tag or loop id depend on this chain.
FSet MakeModel() {
  FSet m;
  const char* elementTags[] = {"98", "1065", "1035", "1036", "1037", "1038"};
  const char* componentTags[] = {"128", "127", "C1", "C2"};
  Segment nm1{"NM1", 0, 0, {}, {}, {}};
  Composite c040{"C040", {}, {}};
  m.Terms.Put(100, MakeTerm(100, TermType::Loop, 10, 0));
  m.Terms.Put(kSegment, MakeTerm(kSegment, TermType::Segment, 1, 100));
  for (std::int32_t i = 0; i < 6; ++i) {
    m.Elements.Put(201 + i, Element{elementTags[i], 1, 10, "AN"});
    m.Terms.Put(kFirstElement + i, MakeTerm(kFirstElement + i, TermType::Element, 201 + i, kSegment));
    nm1.S.push_back(kFirstElement + i);
  }
  m.Terms.Put(kComposite, MakeTerm(kComposite, TermType::Composite, 301, kSegment));
  // Added after the six simple elements, which is what makes the composite position 7.
  nm1.S.push_back(kComposite);
  for (std::int32_t j = 0; j < 4; ++j) {
    m.Elements.Put(211 + j, Element{componentTags[j], 1, 10, "AN"});
    m.Terms.Put(kFirstComponent + j, MakeTerm(kFirstComponent + j, TermType::Element, 211 + j, kComposite));
    c040.S.push_back(kFirstComponent + j);
  }
  m.Segments.Put(1, nm1);
  m.Composites.Put(301, c040);
  m.Groups.Put(10, Group{"2010AA", {kSegment}});
  return m;
}

// Built on first use and then shared by the tests, so it is handed out as const; a test that needs
// another model has to make its own.
const FSet& Model() {
  static const FSet model = MakeModel();
  return model;
}

// The errors as "code element.component.repetition 'data'", in result order.
std::string Describe(ValidationSet& set) {
  std::string out;
  for (const ErrorSet& e : set.Errors()) {
    if (!out.empty()) out += "; ";
    out += std::to_string(e.Code) + " " + std::to_string(e.ElementIndex) + "." + std::to_string(e.CompositeIndex) +
           "." + std::to_string(e.RepetitionIndex) + " '" + e.Data.value_or("<none>") + "'";
  }
  return out;
}

// What the validator does for one segment: a context, every element
// position it names recorded (those beyond the text with an empty value),
// then Validate.
void WalkSegment(const std::vector<std::string>& rules, std::string_view segment, ValidationSet& set,
                 std::int32_t position = 0) {
  RuleContext context(&rules, kSegment, position);
  const Delimiter star(U'*');
  PieceCursor pieces(segment, star);
  std::string_view piece;
  pieces.Next(piece);  // the tag
  // Walks the seven positions the model defines, whatever the length of the text: a short segment
  // is filled up with empty values, and text after the seventh is never read.
  for (std::int32_t i = 0; i < 7; ++i) {
    std::string_view value;  // stays empty past the end of the text
    pieces.Next(value);
    // The record holds the position as rules write it, counted from 1, and the element index
    // counted from 0, which errors report plus 1. For i = 6 the ordinal is 102 + 6 = 108, the
    // composite's own term.
    if (context.HasPosition(i + 1)) context.Record({i + 1, i, 0, 0, kFirstElement + i, value});
  }
  context.Validate(set, Model());
}

std::string SegmentErrors(const std::vector<std::string>& rules, std::string_view segment) {
  ValidationSet set;
  WalkSegment(rules, segment, set);
  return Describe(set);
}

// The same for one occurrence of the composite at position 7.
void WalkComposite(const std::vector<std::string>& rules, std::string_view occurrence, std::int32_t repetition,
                   ValidationSet& set) {
  RuleContext context(&rules, kSegment, 0);
  const Delimiter colon(U':');
  PieceCursor pieces(occurrence, colon);
  for (std::int32_t j = 0; j < 4; ++j) {
    std::string_view value;  // stays empty past the end of the text
    pieces.Next(value);
    // Within a composite the rule position is the component number. The element index stays 6,
    // reported as 7, and the repetition is passed on unchanged.
    if (context.HasPosition(j + 1)) context.Record({j + 1, 6, j, repetition, kFirstComponent + j, value});
  }
  context.Validate(set, Model());
}

std::string CompositeErrors(const std::vector<std::string>& rules, std::string_view occurrence,
                            std::int32_t repetition) {
  ValidationSet set;
  WalkComposite(rules, occurrence, repetition, set);
  return Describe(set);
}

// The errors are in the form Describe writes; an empty string means the rule holds.
struct SegmentCase {
  const char* rule;
  const char* segment;
  const char* errors;
};

void ExpectSegmentCases(std::initializer_list<SegmentCase> cases) {
  for (const auto& c : cases) EXPECT_EQ(SegmentErrors({c.rule}, c.segment), c.errors) << c.rule << " on " << c.segment;
}

// Once one listed element is present, each absent one is reported under code 44. Present means any
// text at all, even a blank or a lone separator; only an empty value is absent.
TEST(RuleContextLetters, Paired) {
  ExpectSegmentCases({
      {"P0304", "NM1*a*b*c", "44 4.1.0 ''"},      // the segment ends before element 4
      {"P0304", "NM1*a*b**d", "44 3.1.0 ''"},
      {"P0304", "NM1*a*b", ""},                   // all absent
      {"P0304", "NM1*a*b*c*d", ""},
      {"P0304", "NM1*a*b* ", "44 4.1.0 ''"},      // blanks are present
      {"P0307", "NM1*a*b*****:", "44 3.1.0 ''"},  // a lone component separator is present
      {"P0307", "NM1*a*b**d*e*f*A:B", "44 3.1.0 ''"},
      {"P030403", "NM1*a*b**d", "44 3.1.0 ''; 44 3.1.0 ''"},  // written twice, counted twice
  });
}

// The first position is the condition: when it is present, each absent position after it gets its
// own error 45. C0303 can never fail, since the element that sets the condition also meets it.
TEST(RuleContextLetters, Conditional) {
  ExpectSegmentCases({
      {"C0304", "NM1*a*b*c", "45 4.1.0 ''"},
      {"C0304", "NM1*a*b**d", ""},  // first absent: nothing, whatever the others hold
      {"C0304", "NM1*a*b", ""},
      {"C030405", "NM1*a*b*c**e", "45 4.1.0 ''"},
      {"C030405", "NM1*a*b*c", "45 4.1.0 ''; 45 5.1.0 ''"},
      {"C0304", "NM1*a*b*^", "45 4.1.0 ''"},  // a lone repetition separator is present
      {"C0303", "NM1*a*b*c", ""},
  });
}

// Unlike C, one present element among the others satisfies the rule. When none is present, all the
// others are reported and the first position is not.
TEST(RuleContextLetters, ConditionalAny) {
  ExpectSegmentCases({
      {"L030405", "NM1*a*b*c", "46 4.1.0 ''; 46 5.1.0 ''"},
      {"L030405", "NM1*a*b*c**e", ""},  // one other present is enough
      {"L030405", "NM1*a*b**d*e", ""},  // first absent
      {"L030405", "NM1*a*b* ", "46 4.1.0 ''; 46 5.1.0 ''"},
      {"L030405", "NM1*a*b", ""},
      {"L0303", "NM1*a*b*c", ""},  // the same element stands for the others
  });
}

// Present elements are counted in written order and each one from the second on is reported with
// its value. With c, d and e present, d and e are reported; with only d and e, just e.
TEST(RuleContextLetters, Exclusion) {
  ExpectSegmentCases({
      {"E030405", "NM1*a*b*c*d*e", "47 4.1.0 'd'; 47 5.1.0 'e'"},
      {"E030405", "NM1*a*b**d*e", "47 5.1.0 'e'"},
      {"E0304", "NM1*a*b*c", ""},
      {"E0304", "NM1*a*b", ""},
      {"E0303", "NM1*a*b*c", "47 3.1.0 'c'"},  // once, as the second present one
      {"E0307", "NM1*a*b*c****:", "47 7.1.0 ':'"},
      {"E0304", "NM1*a*b* * ", "47 4.1.0 ' '"},
  });
}

// Fails only when every listed position is absent, and then reports each of them. A single blank
// in element 4 is enough to satisfy R0304.
TEST(RuleContextLetters, RequiredAny) {
  ExpectSegmentCases({
      {"R0304", "NM1*a*b", "48 3.1.0 ''; 48 4.1.0 ''"},
      {"R0304", "NM1*a*b**", "48 3.1.0 ''; 48 4.1.0 ''"},
      {"R0304", "NM1*a*b** ", ""},
      {"R0304", "NM1*a*b*c", ""},
      {"R0307", "NM1*a*b*****^", ""},
  });
}

// The first position is reported, with its value, when it is present and the second equals one of
// the codes exactly. The second element only decides whether the rule applies and is never
// reported.
TEST(RuleContextLetters, ExclusionIf) {
  ExpectSegmentCases({
      {"F0102_X_Y", "NM1*a*Y", "49 1.1.0 'a'"},
      {"F0102_X_Y", "NM1*a*X", "49 1.1.0 'a'"},
      {"F0102_X_Y", "NM1* *X", "49 1.1.0 ' '"},
      {"F0102_X_Y", "NM1**Y", ""},     // first absent
      {"F0102_X_Y", "NM1*a*y", ""},    // case counts
      {"F0102_X_Y", "NM1*a*XY", ""},   // whole value only
      {"F0102_X_Y", "NM1*a* X", ""},   // nothing trimmed
      {"F0102_X_Y", "NM1*a", ""},      // an absent second matches no code
      {"F0102_X_", "NM1*a", "49 1.1.0 'a'"},  // the empty code does
      {"F0102__X", "NM1*a", "49 1.1.0 'a'"},
      {"F0102_X_", "NM1*a* ", ""},
  });
}

// The mirror image of F: the second element matches a code and the first is absent. S0201 reverses
// the positions, so element 1 is compared and element 2 reported. The last two cases differ only
// in the case of one non-ASCII letter, which does not match either.
TEST(RuleContextLetters, RequiredIf) {
  ExpectSegmentCases({
      {"S0102_X_Y", "NM1**X", "50 1.1.0 ''"},
      {"S0102_X_Y", "NM1**Y", "50 1.1.0 ''"},
      {"S0102_X_Y", "NM1*a*X", ""},
      {"S0102_X_Y", "NM1* *X", ""},   // blanks are present
      {"S0102_X_Y", "NM1**x", ""},    // case counts
      {"S0102_X_Y", "NM1**Z", ""},
      {"S0102_", "NM1", "50 1.1.0 ''"},  // the empty code matches an absent second
      {"S0102_", "NM1**Z", ""},
      {"S0102_A:B", "NM1**A:B", "50 1.1.0 ''"},  // a code is text, separators and all
      {"S0201_\xC3\xA9", "NM1*\xC3\xA9", "50 2.1.0 ''"},
      {"S0201_\xC3\xA9", "NM1*\xC3\x89", ""},
  });
}

TEST(RuleContextLetters, NeverSent) {
  ExpectSegmentCases({
      {"N03", "NM1*a*b*c", "23 3.1.0 'c'"},
      {"N03", "NM1*a*b* ", "23 3.1.0 ' '"},
      {"N07", "NM1*a******:", "23 7.1.0 ':'"},
      {"N03", "NM1*a*b", ""},
      {"N0304", "NM1*a*b**d", ""},  // only the first position is examined
  });
}

// Such a letter needs well-formed position pairs like any other, but Validate skips the rule
// without looking up a position. The literal is split after \xA9 because the digits that follow
// would otherwise be read as part of the hex escape.
TEST(RuleContextLetters, OtherLettersAreParsedAndIgnored) {
  ExpectSegmentCases({
      {"p0304", "NM1*a*b*c", ""},
      {"X0304", "NM1*a*b*c", ""},
      {"f0102", "NM1*a*X", ""},  // lower case needs no codes
      {"s01", "NM1", ""},
      {"\xC3\xA9" "0102", "NM1*a", ""},
      {"Q0099", "NM1*a", ""},  // a position outside the segment never fails it
  });
}

TEST(RuleContext, ErrorsFollowRuleOrderThenWrittenOrder) {
  // Errors of one element keep the order they were added in.
  EXPECT_EQ(SegmentErrors({"E0304", "N04"}, "NM1*a*b*c*d"), "47 4.1.0 'd'; 23 4.1.0 'd'");
  EXPECT_EQ(SegmentErrors({"N04", "E0304"}, "NM1*a*b*c*d"), "23 4.1.0 'd'; 47 4.1.0 'd'");
  // Within a composite every error has the composite's element index.
  EXPECT_EQ(CompositeErrors({"R0402"}, "", 0), "48 7.4.0 ''; 48 7.2.0 ''");
  // Swapping the positions in the rule swaps the errors, so the component number plays no part in
  // the order of the results.
  EXPECT_EQ(CompositeErrors({"R0204"}, "", 0), "48 7.2.0 ''; 48 7.4.0 ''");
}

// P0301 on ":B:C" shows the numbering: component 3 is present and component 1 absent, so
// repetition 2 gives 7.1.2. P0401 on ":B" passes because components 1 and 4 are both absent,
// whatever component 2 holds.
TEST(RuleContext, CompositeRulesCarryElementComponentAndRepetition) {
  struct Case {
    const char* rule;
    const char* occurrence;
    std::int32_t repetition;
    const char* errors;
  } cases[] = {
      {"P0102", "A", 0, "44 7.2.0 ''"},
      {"P0102", "A:B", 0, ""},
      {"P0301", ":B:C", 2, "44 7.1.2 ''"},
      {"P0401", ":B", 1, ""},
      {"C0103", "A: :", 3, "45 7.3.3 ''"},
      {"L010203", "A", 1, "46 7.2.1 ''; 46 7.3.1 ''"},
      {"E0102", "A:B", 1, "47 7.2.1 'B'"},
      {"E0104", "A:::D:E", 0, "47 7.4.0 'D'"},  // a surplus component is not the rule's business
      {"R0203", "A", 0, "48 7.2.0 ''; 48 7.3.0 ''"},
      {"F0102_X", "A:X", 2, "49 7.1.2 'A'"},
      {"S0201_X", "X", 1, "50 7.2.1 ''"},
      {"N02", "A:B", 4, "23 7.2.4 'B'"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompositeErrors({c.rule}, c.occurrence, c.repetition), c.errors) << c.rule << " on " << c.occurrence;
}

TEST(RuleContext, EachRepetitionOfACompositeIsJudgedByItself) {
  const std::vector<std::string> rules = {"P0102"};
  ValidationSet set;
  const Delimiter caret(U'^');
  PieceCursor repetitions("A^:B^A:B", caret);
  std::string_view occurrence;
  // Each occurrence gets its own context but shares the set. The first lacks component 2 and the
  // second component 1; judged together, the two would have completed each other and hidden both
  // errors.
  for (std::int32_t n = 1; repetitions.Next(occurrence); ++n) WalkComposite(rules, occurrence, n, set);
  EXPECT_EQ(Describe(set), "44 7.2.1 ''; 44 7.1.2 ''");
}

TEST(RuleContext, ErrorRecordNamesSegmentLoopAndElement) {
  ValidationSet set;
  // This error is added first, yet it is read back as errors[1] below: the set orders by segment
  // index, and this one is at 5 while the composite's is at 1.
  WalkSegment({"P0304"}, "NM1*a*b*c", set, 4);
  WalkComposite({"N02"}, "A:B", 0, set);
  const auto& errors = set.Errors();
  ASSERT_EQ(errors.size(), 2u);
  const ErrorSet& paired = errors[1];
  EXPECT_EQ(paired.Index, 5);
  EXPECT_EQ(paired.Tag, "NM1");
  EXPECT_EQ(paired.LoopId, "2010AA");
  EXPECT_EQ(paired.ETag, "1036");
  EXPECT_EQ(paired.Code, 44);
  EXPECT_EQ(paired.Message, "Paired data element missing");
  EXPECT_EQ(paired.ElementIndex, 4);
  EXPECT_EQ(paired.CompositeIndex, 1);
  EXPECT_EQ(paired.RepetitionIndex, 0);
  EXPECT_EQ(paired.Data, "");  // empty text, not none
  const ErrorSet& never = errors[0];
  EXPECT_EQ(never.Index, 1);
  // Component 2 is term 110, whose id 212 leads to the tag 127. The reference is that of the
  // component, not of the composite around it.
  EXPECT_EQ(never.ETag, "127");
  EXPECT_EQ(never.Message, "This element must never be sent");
  EXPECT_EQ(never.Data, "B");
}

TEST(RuleContext, MessagesOfEveryLetter) {
  struct Case {
    const char* rule;
    const char* segment;
    const char* message;
  } cases[] = {
      {"P0102", "NM1*a", "Paired data element missing"},
      {"C0102", "NM1*a", "Conditional data element missing"},
      {"L0102", "NM1*a", "ConditionalAny data element missing"},
      {"E0102", "NM1*a*b", "Exclusion condition violated"},
      {"R0102", "NM1", "RequiredAny data element missing"},
      {"F0102_b", "NM1*a*b", "Situational exclusion condition violated"},
      {"S0102_b", "NM1**b", "Situational required data element missing"},
      {"N01", "NM1*a", "This element must never be sent"},
  };
  for (const auto& c : cases) {
    ValidationSet set;
    WalkSegment({c.rule}, c.segment, set);
    ASSERT_FALSE(set.Errors().empty()) << c.rule;
    // Only the first error is looked at, since R0102 on a bare tag reports both of its positions.
    EXPECT_EQ(set.Errors().front().Message, c.message) << c.rule;
  }
}

// After the letter, every two characters are read as one integer, so "P 1+2" holds 1 and 2, and
// "P-9 0" holds -9 and 0. An underscore ends the positions and each further one separates codes,
// which makes "F0102__A" the codes "" and "A". ToError writes positions back with at least two
// digits and leaves the codes out.
TEST(RuleContextParsing, ReadsLetterPositionsAndCodes) {
  struct Case {
    const char* rule;
    std::vector<std::int32_t> positions;
    // No underscore means no code list at all, which is different from a trailing underscore,
    // which gives a list holding one empty code.
    std::optional<std::vector<std::string_view>> codes;
    const char* text;  // ToError
  } cases[] = {
      {"P0304", {3, 4}, std::nullopt, "P0304"},
      {"S0102_X_Y", {1, 2}, std::vector<std::string_view>{"X", "Y"}, "S0102"},
      {"F0102_", {1, 2}, std::vector<std::string_view>{""}, "F0102"},
      {"F0102__A", {1, 2}, std::vector<std::string_view>{"", "A"}, "F0102"},
      {"S0102_A_", {1, 2}, std::vector<std::string_view>{"A", ""}, "S0102"},
      {"P0102_", {1, 2}, std::vector<std::string_view>{""}, "P0102"},
      {"P 1+2", {1, 2}, std::nullopt, "P0102"},  // read as integers: blanks and a sign
      {"P1 2\t", {1, 2}, std::nullopt, "P0102"},
      {"P-9 0", {-9, 0}, std::nullopt, "P-900"},
      {"R99 7", {99, 7}, std::nullopt, "R9907"},
      {"E030303", {3, 3, 3}, std::nullopt, "E030303"},
      {"\xC3\xA9" "01", {1}, std::nullopt, "\xC3\xA9" "01"},
  };
  for (const auto& c : cases) {
    // Kept in a named local because the context is given its address, so the strings must outlive
    // the context and the views read from it.
    const std::vector<std::string> rules = {c.rule};
    const RuleContext context(&rules, kSegment, 0);
    ASSERT_EQ(context.Rules().size(), 1u) << c.rule;
    const ConditionalRule& rule = context.Rules()[0];
    std::vector<std::int32_t> positions;
    for (const std::int32_t p : rule.Positions) positions.push_back(p);
    EXPECT_EQ(positions, c.positions) << c.rule;
    ASSERT_EQ(rule.Codes.has_value(), c.codes.has_value()) << c.rule;
    if (c.codes) {
      std::vector<std::string_view> codes;
      for (const std::string_view code : *rule.Codes) codes.push_back(code);
      EXPECT_EQ(codes, *c.codes) << c.rule;
      EXPECT_EQ(rule.Codes->size(), c.codes->size()) << c.rule;
    }
    EXPECT_EQ(rule.ToError(), c.text) << c.rule;
    for (const std::int32_t p : c.positions) EXPECT_TRUE(context.HasPosition(p)) << c.rule << " " << p;
  }
  const std::vector<std::string> rules = {"P0304", "C0506"};
  const RuleContext context(&rules, kSegment, 0);
  EXPECT_EQ(context.Rules()[0].Letter, u'P');
  EXPECT_EQ(context.Rules()[1].Letter, u'C');
  // Two characters can express -9 to 99, so -10, 100 and 1000 can never be named by a rule. Asking
  // for them must answer false, not fail.
  for (const std::int32_t p : {-10, 0, 1, 2, 7, 100, 1000}) EXPECT_FALSE(context.HasPosition(p)) << p;
}

TEST(RuleContextParsing, MalformedStringsFailWithTheWholeString) {
  // 100001 digits are an odd number, so the last pair is incomplete. The failure must still repeat
  // the entire string.
  const std::string longOdd = "P" + std::string(100001, '1');
  const std::string cases[] = {
      "",
      "_",
      "P",
      "P1",
      "P_01",
      "_0102",
      "P012",
      "P0A",
      "PAB03",
      "P0-",
      "P+-",
      "P  ",
      "P+ ",
      "P01 ",
      "P0\xC3\xA9",           // a non-ASCII character in a pair
      "P\xF0\x9F\x98\x80" "0",  // a letter beyond the BMP: its low surrogate lands in a pair
      "P\xF0\x9F\x98\x80" "01",
      "\xF0\x9F\x98\x80" "01",
      "P01\xFF",
      "F0102",
      "S0102",
      "F01_X",
      "S010203_X",
      "F01020304_X",
      longOdd,
  };
  for (const std::string& rule : cases) {
    // The valid rule in front shows that a later bad string fails the whole construction, and that
    // the message quotes the bad one.
    const std::vector<std::string> rules = {"P0102", rule};
    EXPECT_EQ(FailureOf([&] { RuleContext context(&rules, kSegment, 0); }), "Invalid validation rule " + rule);
    EXPECT_THROW(RuleContext(&rules, kSegment, 0), std::runtime_error);
  }
}

TEST(RuleContextParsing, LongRuleStringsNeedNoStorageOfTheirOwn) {
  // 5000 positions cycling over elements 1 to 6.
  std::string rule = "P";
  for (int i = 0; i < 5000; ++i) rule += "0" + std::to_string(i % 6 + 1);
  ValidationSet set;
  WalkSegment({rule}, "NM1*a*b*c*d*e*f", set);
  EXPECT_EQ(set.ErrorsCount(), 0);
  WalkSegment({rule}, "NM1*a*b*c*d*e", set);
  // Element 6 is now absent, and it comes up once in each full round of six: 5000 / 6 = 833 times,
  // each its own error. The first walk added none, so the shared set still started from zero.
  EXPECT_EQ(set.ErrorsCount(), 5000 / 6);
  EXPECT_EQ(set.Errors().front().ElementIndex, 6);
}

TEST(RuleContextParsing, ManyRulesAndPositionsBeyondTheInlineRoom) {
  // More rules and distinct positions than a context holds inside itself.
  std::vector<std::string> rules;
  // Rule p names position p and -1, which makes 41 distinct positions over the 40 rules. Numbers
  // below 10 get a leading zero because a position takes exactly two characters.
  for (int p = 1; p <= 40; ++p) rules.push_back("R" + std::string(p < 10 ? "0" : "") + std::to_string(p) + "-1");
  RuleContext context(&rules, kSegment, 0);
  ASSERT_EQ(context.Rules().size(), 40u);
  for (std::int32_t p = 1; p <= 40; ++p) {
    ASSERT_TRUE(context.HasPosition(p));
    context.Record({p, p - 1, 0, 0, kFirstElement, p % 2 == 0 ? "x" : ""});
  }
  context.Record({-1, 0, 0, 0, kFirstElement, ""});
  const RuleContext copy = context;
  // The copy has to give the same result as the original, so both run the same checks. The 20 odd
  // positions are empty, as is -1, so each of their rules reports two errors, 40 in all.
  for (const RuleContext* c : {static_cast<const RuleContext*>(&context), &copy}) {
    ValidationSet set;
    c->Validate(set, Model());
    ASSERT_EQ(set.ErrorsCount(), 40);  // each odd position and -1
    EXPECT_EQ(set.Errors()[0].ElementIndex, 1);
    EXPECT_EQ(set.Errors()[1].ElementIndex, 1);  // -1 was recorded as element 0
    EXPECT_EQ(set.Errors().back().ElementIndex, 39);
  }
}

// Nothing is recorded here, yet the message is about the rule and not about an unrecorded
// position, so the number of positions is checked before any lookup. The text is rebuilt by
// ToError, which is why "L+5_A" appears as L05.
TEST(RuleContextEvaluation, OnePositionFailsWithTheRuleText) {
  struct Case {
    const char* rule;
    const char* message;
  } cases[] = {
      {"P01", "Invalid validation rule P01"},
      {"C 1", "Invalid validation rule C01"},  // the parsed rule, not its string
      {"L+5_A", "Invalid validation rule L05"},
      {"E-1", "Invalid validation rule E-1"},
      {"R99", "Invalid validation rule R99"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> rules = {c.rule};
    RuleContext context(&rules, kSegment, 0);  // parsing accepts it
    ValidationSet set;
    EXPECT_EQ(FailureOf([&] { context.Validate(set, Model()); }), c.message);
    EXPECT_THROW(context.Validate(set, Model()), std::runtime_error);
  }
}

TEST(RuleContextEvaluation, SituationalRulesCheckCodesAndPositions) {
  // Parsing rules these out; a rule made by hand still fails.
  const std::vector<std::string> rules = {"P0102"};
  RuleContext context(&rules, kSegment, 0);
  context.Record({1, 0, 0, 0, kFirstElement, "a"});
  context.Record({2, 1, 0, 0, kFirstElement + 1, ""});
  ValidationSet set;
  ConditionalRule noCodes{RulePositions("0102"), std::nullopt, u'F'};
  ConditionalRule three{RulePositions("010201"), RuleCodes(""), u'S'};
  EXPECT_EQ(FailureOf([&] { context.ValidateExclusionIf(noCodes, set, Model()); }), "Invalid validation rule F0102");
  EXPECT_EQ(FailureOf([&] { context.ValidateRequiredIf(three, set, Model()); }), "Invalid validation rule S010201");
  const ConditionalRule fine{RulePositions("0102"), RuleCodes(""), u'F'};
  // Element 1 is present and the empty element 2 matches the empty code, so the rule is violated.
  // This is the only error in the set, which shows that the two failing calls before it added
  // nothing.
  context.ValidateExclusionIf(fine, set, Model());
  EXPECT_EQ(Describe(set), "49 1.1.0 'a'");
}

TEST(RuleContextEvaluation, UnrecordedPositionsFailTheRule) {
  struct Case {
    const char* rule;
    bool fails;
  } cases[] = {
      {"P0001", true},  // no element 0
      {"P0199", true},  // the segment has 7
      {"C0199", true},
      {"C0399", true},  // looked up even when the first element is absent
      {"C9901", true},
      {"L0399", true},
      {"E0199", true},
      {"R0199", true},
      {"F0199_A", true},
      {"S9901_A", true},
      {"N00", true},
      {"N0100", false},  // only the first position is used
      {"P-101", true},
      {"X0099", false},  // no meaning, never evaluated
  };
  for (const auto& c : cases) {
    ValidationSet set;
    if (c.fails) {
      // rfind with start 0 can match only at the beginning, so this tests for a prefix; the rest
      // of the message varies with the position and the rule.
      EXPECT_EQ(FailureOf([&] { WalkSegment({c.rule}, "NM1*a*b", set); }).rfind("No element recorded at position ", 0),
                0u)
          << c.rule;
    } else {
      EXPECT_NO_THROW(WalkSegment({c.rule}, "NM1*a*b", set)) << c.rule;
    }
  }
  // The failure comes before anything of that rule is reported; earlier
  // rules' errors stay.
  ValidationSet set;
  // N01 is evaluated first and reports element 1. P0299 then fails on position 99 without
  // reporting its present element 2 or anything else.
  EXPECT_EQ(FailureOf([&] { WalkSegment({"N01", "P0299"}, "NM1*a", set); }),
            "No element recorded at position 99 for validation rule P0299");
  EXPECT_EQ(Describe(set), "23 1.1.0 'a'");
}

TEST(RuleContextEvaluation, ModelLookupFailuresPassOut) {
  const std::vector<std::string> rules = {"P0102", "N02"};
  // A segment ordinal the model lacks.
  {
    // The unknown segment ordinal is accepted by the constructor and by Record; it is Validate
    // that throws, and nothing is left in the set.
    RuleContext context(&rules, 999, 0);
    context.Record({1, 0, 0, 0, kFirstElement, "a"});
    context.Record({2, 1, 0, 0, kFirstElement + 1, ""});
    ValidationSet set;
    EXPECT_THROW(context.Validate(set, Model()), std::runtime_error);
    EXPECT_EQ(set.ErrorsCount(), 0);
  }
  // An element ordinal the model lacks, met only when an error names it.
  {
    RuleContext context(&rules, kSegment, 0);
    context.Record({1, 0, 0, 0, 888, "a"});
    context.Record({2, 1, 0, 0, 889, "b"});
    ValidationSet set;
    // P finds nothing; N reports element 2.
    EXPECT_NE(FailureOf([&] { context.Validate(set, Model()); }).find("889"), std::string::npos);
    EXPECT_THROW(context.Validate(set, Model()), std::runtime_error);
  }
}

// A second Record for the same position is ignored, and so is one for a position that no rule
// names, even one as far out as 1000. Find returns null for those, and the error carries the first
// value.
TEST(RuleContext, RecordingKeepsTheFirstValueOfNamedPositionsOnly) {
  const std::vector<std::string> rules = {"N02"};
  RuleContext context(&rules, kSegment, 0);
  context.Record({2, 1, 0, 0, kFirstElement + 1, "first"});
  context.Record({2, 1, 0, 0, kFirstElement + 1, "second"});
  context.Record({3, 2, 0, 0, kFirstElement + 2, "c"});
  context.Record({1000, 2, 0, 0, kFirstElement + 2, "c"});
  ASSERT_NE(context.Find(2), nullptr);
  EXPECT_EQ(context.Find(2)->Value, "first");
  EXPECT_EQ(context.Find(3), nullptr);
  EXPECT_EQ(context.Find(1000), nullptr);
  ValidationSet set;
  context.Validate(set, Model());
  EXPECT_EQ(Describe(set), "23 2.1.0 'first'");
}

TEST(RuleContext, WithoutRulesNothingIsNamedOrEvaluated) {
  RuleContext context(nullptr, 999, 0);  // not even the segment is looked up
  for (const std::int32_t p : {0, 1, 2, 99}) EXPECT_FALSE(context.HasPosition(p));
  context.Record({1, 0, 0, 0, kFirstElement, "a"});
  EXPECT_EQ(context.Find(1), nullptr);
  ValidationSet set;
  // Any lookup in this empty model would fail, so a quiet Validate shows that none was made.
  const FSet empty;
  EXPECT_NO_THROW(context.Validate(set, empty));
  EXPECT_EQ(set.ErrorsCount(), 0);

  // An empty list of rules has to behave like a null pointer.
  const std::vector<std::string> none;
  RuleContext noStrings(&none, 999, 0);
  EXPECT_NO_THROW(noStrings.Validate(set, empty));
}

}  // namespace
}  // namespace x12
