/*
 * Checks how a segment's text is matched against a model, first by its identifying codes alone and
 * then as a candidate position in the structure. The MatchModel fixture builds a small FSet by
 * hand, linking terms through their Id to segments and groups and segments to code lists. IsMatch
 * tests use the segment definitions directly, while TryMatch tests start from a term ordinal and
 * also check which ordinals may follow. The closing test repeats the matching on two models loaded
 * from JSON fixtures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/failures.h"
#include "model/fset.h"
#include "model_test_util.h"

namespace x12 {
namespace {

using testing::FailureOf;
using testing::StarSeparators;

// Shortens the shared helper for terms whose remaining arguments do not matter here. The qualified
// name in the body is needed, as an unqualified call would find this function.
Term MakeTerm(std::int32_t ordinal, TermType kind, std::int32_t id, std::int32_t parent = 0) {
  return testing::MakeTerm(ordinal, kind, id, 0, parent, "1");
}

// Segment definitions with identifying code lists, and a small structure:
// a segment, two loops and an unordered group holding a loop.
class MatchModel : public ::testing::Test {
 protected:
  // Runs before each test on a fresh fixture object, so a test cannot see changes another one made
  // to the model.
  void SetUp() override {
    m.Codes.Put(10, Code{",00,01,AA,", {}});
    m.Codes.Put(11, Code{",SA,", {}});
    m.Codes.Put(12, Code{"", {}});
    m.Codes.Put(20, Code{",20,22,", {}});
    m.Codes.Put(21, Code{",1,2,", {}});
    // The two numbers after the tag are FC and SC, keys into Codes. BEG therefore takes 00, 01 or
    // AA as its first value and SA as its second.
    m.Segments.Put(1, Segment{"BEG", 10, 11, {}, {}, {}});
    m.Segments.Put(2, Segment{"HL", 20, 21, {}, {}, {}});
    // FC and SC of 0 name no code list, so a segment with this tag is accepted whatever its values
    // are.
    m.Segments.Put(3, Segment{"NM1", 0, 0, {}, {}, {}});
    m.Segments.Put(4, Segment{"REF", 12, 0, {}, {}, {}});
    m.Segments.Put(5, Segment{"DTM", 13, 0, {}, {}, {}});  // element 13 has no code list
    for (auto [id, tag] : {std::pair{6, "N1"}, {7, "N3"}, {8, "PER"}, {9, "LX"}, {14, "B1"}, {15, "B2"}})
      m.Segments.Put(id, Segment{tag, 0, 0, {}, {}, {}});

    m.Terms.Put(100, MakeTerm(100, TermType::Segment, 1));
    // Term 101 points to group 50 by its Id. The first entry of that group's list, 102, is the
    // trigger that starts the loop, and 103 and 104 can only follow it.
    m.Terms.Put(101, MakeTerm(101, TermType::Loop, 50));
    m.Terms.Put(102, MakeTerm(102, TermType::Segment, 6, 101));
    m.Terms.Put(103, MakeTerm(103, TermType::Segment, 7, 101));
    m.Terms.Put(104, MakeTerm(104, TermType::Segment, 8, 101));
    m.Groups.Put(50, Group{"N1", {102, 103, 104}});
    m.Terms.Put(110, MakeTerm(110, TermType::Loop, 51));
    m.Terms.Put(111, MakeTerm(111, TermType::Segment, 9, 110));
    m.Groups.Put(51, Group{"LX", {111}});
    // An unordered group with four kinds of member: a plain segment, a loop, an element that
    // cannot match a segment, and a segment placed after that element to show that the search goes
    // on.
    m.Terms.Put(120, MakeTerm(120, TermType::All, 52));
    m.Terms.Put(121, MakeTerm(121, TermType::Segment, 4, 120));
    m.Terms.Put(122, MakeTerm(122, TermType::Loop, 53, 120));
    m.Terms.Put(123, MakeTerm(123, TermType::Segment, 14, 122));
    m.Terms.Put(124, MakeTerm(124, TermType::Segment, 15, 122));
    m.Terms.Put(125, MakeTerm(125, TermType::Element, 10, 120));
    m.Terms.Put(126, MakeTerm(126, TermType::Segment, 5, 120));
    m.Groups.Put(52, Group{"G", {121, 122, 125, 126}});
    m.Groups.Put(53, Group{"B", {123, 124}});
    m.Terms.Put(130, MakeTerm(130, TermType::Element, 10));
    m.Terms.Put(131, MakeTerm(131, TermType::Composite, 1));
    m.Terms.Put(132, MakeTerm(132, TermType::Segment, 1));
    // Apart from this kind the term equals term 100, which does match, so a failed match on 132 is
    // due to the kind alone.
    m.Terms.Find(132)->T = static_cast<TermType>(3);  // a kind no model should carry
    // From here on the references are broken on purpose: segment 77 and group 78 do not exist,
    // group 54 is empty, and group 55 lists the undefined term 999.
    m.Terms.Put(140, MakeTerm(140, TermType::Segment, 77));
    m.Terms.Put(141, MakeTerm(141, TermType::Loop, 78));
    m.Terms.Put(142, MakeTerm(142, TermType::Loop, 54));
    m.Groups.Put(54, Group{"E", {}});
    m.Terms.Put(143, MakeTerm(143, TermType::All, 55));
    m.Groups.Put(55, Group{"H", {999}});
  }
  FSet m;
};

struct IsMatchCase {
  // A key into Segments, not a term ordinal; IsMatch works on the definition and knows nothing of
  // the structure.
  std::int32_t segment;
  const char* text;
  bool match;
};

TEST_F(MatchModel, IsMatchReadsTheIdentifyingValues) {
  // Empty or absent values never cause a refusal; a present one must be in its list, ignoring case
  // and anything after the component separator. For HL the positions differ: FC's list applies to
  // the third value and SC's to the second. So HL*1**23 fails on 23, while HL*20 passes because
  // its only value is not checked.
  const IsMatchCase cases[] = {
      {1, "BEG", true},  // no elements: no code list is searched
      {1, "BEG*", true},
      {1, "BEG*00", true},
      {1, "BEG*01:X", true},
      {1, "BEG*:00", true},  // the first value is empty
      {1, "BEG*02", false},
      {1, "BEG*aa", true},
      {1, "BEG*00,01", false},  // a run of two codes is not a code
      {1, "BEG*00*SA", true},
      {1, "BEG*00*sa:1", true},
      {1, "BEG*00*NE", false},
      {1, "BEG**NE", false},
      {1, "BEG*02*SA", false},
      {1, "BEG*00*SA*ZZ*ZZ", true},
      {1, "BEGX", true},  // no separator: no values
      {2, "HL*1**20", true},
      {2, "HL*1**22*1", true},
      {2, "HL*1*2*20:X", true},
      {2, "HL*1**X*1", false},
      {2, "HL*1**23", false},
      {2, "HL*1*2", true},   // no HL03: only the second value is searched
      {2, "HL*1*3", false},  // ... and it is not in SC's list
      {2, "HL*20", true},    // HL01 is not the identifying value
      {2, "HL", true},
      {2, "HL*1", true},
      {3, "NM1*ZZ*ANYTHING", true},
      {4, "REF*XX", true},  // FC's list is empty
      {5, "DTM*XX", true},  // FC names an element without a list
  };
  const Separators s = StarSeparators();
  for (const auto& c : cases) EXPECT_EQ(m.IsMatch(c.text, m.GetSegment(c.segment), s), c.match) << c.text;
}

TEST_F(MatchModel, IsMatchHandlesNonAsciiSeparators) {
  Separators s;
  // Both separators take several bytes in UTF-8, two for this one and three for the arrow, so
  // cutting the text must skip the whole sequence and not a single byte.
  s.DataElement = U'\u00A6';
  s.ComponentDataElement = U'\u2192';
  s.Segment = U'~';
  // Some literals are split after the separator because a hex escape takes in all hex digits that
  // follow; "\xA6" joined to "01" would be read as one oversized escape.
  const IsMatchCase cases[] = {
      {1, "BEG\xC2\xA6" "01\xE2\x86\x92X\xC2\xA6SA", true},
      {1, "BEG\xC2\xA6" "02", false},
      {1, "BEG\xC2\xA6" "00\xE2\x86\x92\xC2\xA6NE", false},
      {1, "BEG\xC2\xA6\xE2\x86\x92" "00", true},
      {2, "HL\xC2\xA6" "1\xC2\xA6\xC2\xA6" "22", true},
      {2, "HL\xC2\xA6" "1\xC2\xA6\xC2\xA6" "21", false},
      {1, "BEG*02", true},  // '*' is no separator here
  };
  for (const auto& c : cases) EXPECT_EQ(m.IsMatch(c.text, m.GetSegment(c.segment), s), c.match) << c.text;
}

// The component separator is demanded only when a value has to be compared with a code list. BEG
// alone has no values and NM1 has no lists, so both still match without it.
TEST_F(MatchModel, IsMatchNeedsAComponentSeparatorOnlyToCutValues) {
  Separators s = StarSeparators();
  s.ComponentDataElement.reset();
  try {
    m.IsMatch("BEG*00", m.GetSegment(1), s);
    FAIL() << "no failure";
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.Name(), "separators");
  }
  EXPECT_TRUE(m.IsMatch("BEG", m.GetSegment(1), s));
  EXPECT_TRUE(m.IsMatch("NM1*ZZ", m.GetSegment(3), s));
}

// On a failed match the expected ordinal is the candidate itself and both follow-up lists are
// empty.
struct TryMatchCase {
  std::int32_t candidate;
  const char* text;
  const char* tag;
  bool matched;
  std::int32_t ordinal;
  std::vector<std::int32_t> first, second;
};

TEST_F(MatchModel, TryMatchGivesTheFollowUps) {
  // B1 against 120 shows both lists: it triggers loop 122 through term 123, so first holds the
  // rest of that loop, 124, and second the whole unordered group. REF is a direct member, so the
  // group, REF included, is already first. Tags are compared by exact case, unlike codes, which is
  // why beg fails. B2 fails since 124 does not start its loop.
  const TryMatchCase cases[] = {
      {100, "BEG*00", "BEG", true, 100, {}, {}},
      {100, "BEG*02", "BEG", false, 100, {}, {}},
      {100, "beg*00", "beg", false, 100, {}, {}},
      {100, "NM1*00", "NM1", false, 100, {}, {}},
      {101, "N1*ST", "N1", true, 102, {103, 104}, {}},
      {101, "N3*X", "N3", false, 101, {}, {}},  // only the trigger starts a loop
      {110, "LX*1", "LX", true, 111, {}, {}},   // a loop of only its trigger
      {120, "REF*XX", "REF", true, 121, {121, 122, 125, 126}, {}},
      {120, "B1", "B1", true, 123, {124}, {121, 122, 125, 126}},
      {120, "DTM*X", "DTM", true, 126, {121, 122, 125, 126}, {}},  // the element member is passed over
      {120, "B2", "B2", false, 120, {}, {}},
      {120, "ZZ", "ZZ", false, 120, {}, {}},
      {130, "BEG*00", "BEG", false, 130, {}, {}},
      {131, "BEG*00", "BEG", false, 131, {}, {}},
      {132, "BEG*00", "BEG", false, 132, {}, {}},
  };
  const Separators s = StarSeparators();
  for (const auto& c : cases) {
    const MatchResult r = m.TryMatch(c.text, c.tag, c.candidate, s);
    EXPECT_EQ(r.Matched, c.matched) << c.candidate << " " << c.text;
    EXPECT_EQ(r.Ordinal, c.ordinal) << c.candidate << " " << c.text;
    // The result holds views, so they are copied into vectors to be compared and printed.
    EXPECT_EQ(std::vector<std::int32_t>(r.First.begin(), r.First.end()), c.first) << c.candidate << " " << c.text;
    EXPECT_EQ(std::vector<std::int32_t>(r.Second.begin(), r.Second.end()), c.second) << c.candidate << " " << c.text;
    EXPECT_EQ(r.FollowUpCount(), c.first.size() + c.second.size());
  }
}

// Comparing addresses proves that nothing is copied. A result is therefore usable only while the
// model lives and its member lists stay unchanged.
TEST_F(MatchModel, FollowUpsAreViewsOfTheModel) {
  const Separators s = StarSeparators();
  const MatchResult loop = m.TryMatch("N1*ST", "N1", 101, s);
  // One past the start, because the trigger has just been consumed by the match. The unordered
  // group below starts at its first entry, as its members stay available.
  EXPECT_EQ(loop.First.data(), m.GetLoop(50).S.data() + 1);
  const MatchResult member = m.TryMatch("B1", "B1", 120, s);
  EXPECT_EQ(member.First.data(), m.GetLoop(53).S.data() + 1);
  EXPECT_EQ(member.Second.data(), m.GetLoop(52).S.data());
}

TEST_F(MatchModel, TryMatchFailsWhereTheModelIsBroken) {
  const Separators s = StarSeparators();
  // The tag X belongs to no segment, so these failures come from following the references and not
  // from a tag that matched. Term 999 is reached directly in the first row and as a member of
  // group 55 in the last.
  struct Case {
    std::int32_t candidate;
    const char* message;
  } cases[] = {
      {999, "No term defined for id = 999"},
      {140, "No segment defined for id = 77"},
      {141, "No group defined for id = 78"},
      {142, "Group is empty for id = 54"},
      {143, "No term defined for id = 999"},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureOf([&] { m.TryMatch("X*1", "X", c.candidate, s); }), c.message);
}

TEST(FixtureMatchTest, LoopsAreRecognisedByTheirCodes) {
  const auto po = testing::LoadFixture("po850.json");
  const auto claim = testing::LoadFixture("claim837.json");
  const Separators s = StarSeparators();
  // The rows hold plain pointers into po and claim, so both models must outlive the table. Several
  // texts are tried on more than one candidate: HL*2*1*22*0 is refused by Loop_2000A and taken by
  // Loop_2000B, as the code in the third value decides.
  struct Case {
    const FSet* model;
    const char* candidate;
    const char* text;
    const char* matchedName;  // nullptr: no match
  } cases[] = {
      {po.get(), "Loop_N1", "N1*ST*Ship To*92*0001", "N1_Name"},
      {po.get(), "Loop_N1", "N1*vn", "N1_Name"},
      {po.get(), "Loop_N1", "N1*ZZ*Other", nullptr},
      {po.get(), "Loop_PID", "PID*F****Blue", "PID_ProductItemDescription"},
      {po.get(), "Loop_PID", "PID*X", nullptr},
      {claim.get(), "Loop_2000A", "HL*1**20*1", "HL_BillingProviderHierarchicalLevel"},
      {claim.get(), "Loop_2000A", "HL*2*1*22*0", nullptr},
      {claim.get(), "Loop_2000B", "HL*2*1*22*0", "HL_SubscriberHierarchicalLevel"},
      {claim.get(), "Loop_2000C", "HL*3*2*23*0", "HL_PatientHierarchicalLevel"},
      {claim.get(), "Loop_2010AA", "NM1*85*2*Clinic", "NM1_BillingProviderName"},
      {claim.get(), "Loop_2010AA", "NM1*IL*1*Doe", nullptr},
      {claim.get(), "DTP_Date", "DTP*431*D8*20240101", "DTP_Date"},
      {claim.get(), "DTP_Date", "DTP*431*XX*20240101", nullptr},
      {claim.get(), "DTP_Date", "DTP*472*D8*20240101", nullptr},
      {claim.get(), "DTP_DateServiceDate", "DTP*472*RD8*20240101-20240102", "DTP_DateServiceDate"},
  };
  for (const auto& c : cases) {
    // The tag is the text before the first asterisk, such as N1 from N1*vn. A text without one
    // would be used whole, because find then returns npos.
    const MatchResult r = c.model->TryMatch(c.text, std::string_view(c.text).substr(0, std::string_view(c.text).find('*')),
                                            testing::OrdinalOf(*c.model, c.candidate), s);
    EXPECT_EQ(r.Matched, c.matchedName != nullptr) << c.text;
    // Rows that expect no match have a null name, which must not be passed to the lookup.
    if (c.matchedName) {
      EXPECT_EQ(r.Ordinal, testing::OrdinalOf(*c.model, c.matchedName)) << c.text;
    }
  }
}

}  // namespace
}  // namespace x12
