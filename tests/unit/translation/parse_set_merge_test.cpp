// Merging message models into a reader's model: what wins, where the
// ordinals of later models go, and that hostile ordinals wrap.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "model/fset_context.h"
#include "parse_test_util.h"

namespace x12 {
namespace {

using testing::StarSeparators;

// Turns a null model into an exception, so a test can hand the result straight to MergeFormat or
// dereference it, and unreadable JSON fails that one test instead of crashing the run.
std::unique_ptr<FSet> Bind(std::string_view json) {
  auto model = FSetContext::FSet(json);
  if (!model) throw std::runtime_error("null model");
  return model;
}

// First model: a loop LA (AAA, BBB); AAA is identified by codes of 3001.
// Its term 1 collides with the envelope's ISA.
constexpr std::string_view kModelA = R"({
  "Codes":{"3001":{"C":",X,"}},
  "Elements":{"3001":{"Tag":"A1","Min":1,"Max":2,"T":"X12_AN"}},
  "Segments":{"1001":{"Tag":"ST","S":[]},"1002":{"Tag":"AAA","FC":3001,"S":[104]},"1003":{"Tag":"BBB","S":[]}},
  "Groups":{"2001":{"Tag":"LA","S":[102,103]}},
  "Messages":{"A_OWN":{"S":[100,101]}},
  "Terms":{"1":{"Id":1001,"T":5,"O":1,"D":"NotTheIsa"},
           "100":{"Id":1001,"T":5,"O":100,"D":"A_ST"},
           "101":{"Id":2001,"T":6,"O":101,"D":"A_Loop"},
           "102":{"Id":1002,"T":5,"O":102,"PId":101,"D":"A_AAA"},
           "103":{"Id":1003,"T":5,"O":103,"PId":101,"D":"A_BBB"},
           "104":{"Id":3001,"T":2,"O":104,"PId":102,"D":"A_AAA01"}},
  "Rules":[{"Id":1,"SubRules":[{"Elements":[103,2]},{"Elements":[102,1]}]}],
  "OrdinalIndex":900})";

// Second model, numbered from 100 like the first: a loop LB (CCC, then
// segment 1002 that it calls ZZZ but the first model already defines as
// AAA), two messages, a composite, and its own code list for 3001.
constexpr std::string_view kModelB = R"({
  "Codes":{"3001":{"C":",Y,"},"3002":{"C":",Z,"}},
  "Elements":{"3001":{"Tag":"B1","T":"X12_AN"},"3002":{"Tag":"B2","T":"X12_AN"}},
  "Composites":{"4001":{"Tag":"C1","S":[106]}},
  "Segments":{"1001":{"Tag":"XX","S":[]},"1002":{"Tag":"ZZZ","S":[]},"1004":{"Tag":"CCC","FC":3002,"S":[105,107]}},
  "Groups":{"2002":{"Tag":"LB","S":[102,103]}},
  "Messages":{"B_OWN":{"S":[100,101]},"B_SECOND":{"S":[103]}},
  "Terms":{"100":{"Id":1001,"T":5,"O":100,"D":"B_ST"},
           "101":{"Id":2002,"T":6,"O":101,"D":"B_Loop"},
           "102":{"Id":1004,"T":5,"O":102,"PId":101,"D":"B_CCC"},
           "103":{"Id":1002,"T":5,"O":103,"PId":101,"D":"B_AAA"},
           "105":{"Id":3002,"T":2,"O":105,"PId":102,"D":"B_CCC01"},
           "106":{"Id":3002,"T":2,"O":106,"PId":107,"D":"B_C101"},
           "107":{"Id":4001,"T":4,"O":107,"PId":102,"D":"B_CCC02"}},
  "Rules":[{"Id":2,"SubRules":[{"Elements":[102,1]},{"Elements":[103,1,2]}]}],
  "OrdinalIndex":700})";

// The order matters: A goes in first and leaves OrdinalIndex at 900, which becomes the amount
// added to B's ordinals. B's term 102 is therefore found at 1002 in the tests that use this set.
ParseSet MergedAB() {
  ParseSet set = testing::NewParseSet(nullptr);
  set.MergeFormat(Bind(kModelA), "A_REQ");
  set.MergeFormat(Bind(kModelB), "B_REQ");
  return set;
}

TEST(MergeFormatTest, TheFirstModelKeepsItsOrdinalsAndReplacesTheIndex) {
  ParseSet set = testing::NewParseSet(nullptr);
  set.MergeFormat(Bind(kModelA), "A_REQ");
  const FSet& m = *set.Format;
  // The first model's index is taken as it stands, not added to the envelope's, and its ordinals
  // are not raised.
  EXPECT_EQ(m.OrdinalIndex, 900);
  // The message is filed under the key passed to MergeFormat; the name it had in its own JSON is
  // dropped.
  EXPECT_EQ(m.GetMessage("A_REQ").S, (std::vector<std::int32_t>{100, 101}));
  EXPECT_FALSE(m.Messages.Contains(std::string_view("A_OWN")));
  EXPECT_EQ(m.GetTerm(102).PId, 101);
  EXPECT_EQ(m.GetLoop(2001).S, (std::vector<std::int32_t>{102, 103}));
  // The envelope's entries win over the model's.
  EXPECT_FALSE(m.GetTerm(1).D.has_value());
  EXPECT_EQ(m.GetSegment(m.GetTerm(1).Id).Tag, "ISA");
  std::int32_t ordinal = 0;
  EXPECT_TRUE(m.TryGetFromControls("GS", ordinal));
  ASSERT_EQ(m.Rules.size(), 1u);
  // The trigger comes from the first sub-rule as listed, [103,2]: ordinal 103, position 2. The
  // second sub-rule's lower ordinal 102 plays no part in the choice.
  EXPECT_EQ(m.Rules[0].TriggerOrdinal, 103);  // set up by the merge
  EXPECT_EQ(m.Rules[0].TriggerPosition, 2);
}

TEST(MergeFormatTest, ALaterModelIsRaisedPastTheEarlierOnes) {
  const ParseSet set = MergedAB();
  const FSet& m = *set.Format;
  // 900 from A plus 700 from B. A further model would be raised by this sum.
  EXPECT_EQ(m.OrdinalIndex, 1600);

  // Keys are B's own ordinals plus 900. A parent is raised with them, so 101 becomes 1001, but a
  // term without a PId keeps 0; raising it to 900 would give a top-level term a parent that does
  // not exist.
  struct TermCase {
    std::int32_t key;
    const char* name;
    std::int32_t parent;
  } terms[] = {{1000, "B_ST", 0},       {1001, "B_Loop", 0},      {1002, "B_CCC", 1001}, {1003, "B_AAA", 1001},
               {1005, "B_CCC01", 1002}, {1006, "B_C101", 1007}, {1007, "B_CCC02", 1002}};
  for (const auto& t : terms) {
    SCOPED_TRACE(t.name);
    const Term& term = m.GetTerm(t.key);
    EXPECT_EQ(term.D, t.name);
    // The ordinal stored inside the term has to move together with its key, or a lookup by key
    // would return a term claiming another place.
    EXPECT_EQ(term.O, t.key);
    EXPECT_EQ(term.PId, t.parent);
  }
  EXPECT_EQ(m.GetTerm(100).D, "A_ST");  // the first model's terms stay where they were
  EXPECT_EQ(m.GetTerm(104).D, "A_AAA01");
  // The envelope's terms, the first model's but its term 1, all of the second's.
  EXPECT_EQ(m.Terms.size(), FSet::CreateInstance("X12")->Terms.size() + 5 + 7);

  // Definition ids such as 2002 keep their value; what moves is the list of term ordinals inside,
  // so that [102,103] still points at B's own terms. Segment 1004 shows the same with [105,107].
  EXPECT_EQ(m.GetLoop(2002).S, (std::vector<std::int32_t>{1002, 1003}));
  EXPECT_EQ(m.GetComposite(4001).S, (std::vector<std::int32_t>{1006}));
  EXPECT_EQ(m.GetSegment(1004).S, (std::vector<std::int32_t>{1005, 1007}));
  EXPECT_EQ(m.GetLoop(2001).S, (std::vector<std::int32_t>{102, 103}));

  // Existing definitions win; their child lists are not raised.
  EXPECT_EQ(m.GetSegment(1001).Tag, "ST");
  // Term 1003 came from B but refers to segment 1002, so it now resolves to A's AAA, with A's code
  // list and A's child 104.
  EXPECT_EQ(m.GetSegment(1002).Tag, "AAA");
  EXPECT_EQ(m.GetSegment(1002).S, (std::vector<std::int32_t>{104}));
  EXPECT_EQ(m.GetCodeSet(3001), ",X,");
  EXPECT_EQ(m.GetCodeSet(3002), ",Z,");
  EXPECT_EQ(m.GetElement(3001).Tag, "A1");

  // Only the first message, under the requested key.
  EXPECT_EQ(m.GetMessage("B_REQ").S, (std::vector<std::int32_t>{1000, 1001}));
  EXPECT_FALSE(m.Messages.Contains(std::string_view("B_OWN")));
  EXPECT_FALSE(m.Messages.Contains(std::string_view("B_SECOND")));
  EXPECT_EQ(m.Messages.size(), 2u);

  // The second model's rule names the raised segment terms.
  ASSERT_EQ(m.Rules.size(), 2u);
  EXPECT_EQ(m.Rules[0].SubRules[0].Elements, (std::vector<std::int32_t>{103, 2}));
  // Just the leading entry of a sub-rule is an ordinal; those after it are positions. [103,1,2]
  // thus becomes [1003,1,2], and adding 900 to the whole list would ruin the positions.
  EXPECT_EQ(m.Rules[1].SubRules[0].Elements, (std::vector<std::int32_t>{1002, 1}));
  EXPECT_EQ(m.Rules[1].SubRules[1].Elements, (std::vector<std::int32_t>{1003, 1, 2}));
  EXPECT_EQ(m.Rules[1].TriggerOrdinal, 1002);
  // The sums are keyed by the raised ordinal and a position, so the last position of [1003,1,2]
  // must be found under 1003.
  EXPECT_TRUE(m.Rules[1].Sums.Contains(RuleKey{1003, 2}));
}

TEST(MergeFormatTest, MatchingUsesTheDefinitionsThatWon) {
  ParseSet set = MergedAB();
  set.SetCandidates({1000, 1001});
  const Separators s = StarSeparators();
  // The steps share one ParseSet, so their order counts. A match leaves the matched candidate and
  // those after it in the list, which is why loop 1001 can be entered again by the last CCC after
  // AAA has matched inside it.
  const struct {
    const char* segment;
    ParseResult result;
  } steps[] = {
      {"ST*B", {true, 1000}},
      {"CCC*Z", {true, 1002}},   // the raised loop's trigger
      {"ZZZ*1", {false, 0}},     // the second model's name for 1002 lost
      {"AAA*Y", {false, 0}},     // the second model's codes for 3001 lost
      {"AAA*X", {true, 1003}},
      {"CCC*Z", {true, 1002}},
  };
  std::int32_t index = 0;
  for (const auto& step : steps) {
    const std::string_view seg(step.segment);
    EXPECT_EQ(set.Parse(index++, seg, seg.substr(0, seg.find('*')), s), step.result) << step.segment;
  }
  // The two unmatched steps record one error apiece and do not stop the segments after them from
  // matching.
  EXPECT_EQ(set.Errors.size(), 2u);
}

TEST(MergeFormatTest, EachFurtherModelAddsItsIndex) {
  // A and B leave the index at 1600. That value, before the third model's 50 is added, is the
  // offset: 100 becomes 1700, and the index ends at 1650.
  ParseSet set = MergedAB();
  set.MergeFormat(Bind(R"({"Messages":{"C":{"S":[100]}},"Terms":{"100":{"Id":1003,"T":5,"O":100}},"OrdinalIndex":50})"),
                  "C_REQ");
  EXPECT_EQ(set.Format->OrdinalIndex, 1650);
  EXPECT_EQ(set.Format->GetMessage("C_REQ").S, (std::vector<std::int32_t>{1700}));
  EXPECT_EQ(set.Format->GetTerm(1700).O, 1700);
}

TEST(MergeFormatTest, AKeyAlreadyMergedKeepsItsMessage) {
  ParseSet set = testing::NewParseSet(nullptr);
  set.MergeFormat(Bind(kModelA), "K");
  // The key is already taken, so B's message list is discarded, yet its terms are still raised by
  // 900 and added.
  set.MergeFormat(Bind(kModelB), "K");
  EXPECT_EQ(set.Format->GetMessage("K").S, (std::vector<std::int32_t>{100, 101}));
  EXPECT_EQ(set.Format->Messages.size(), 1u);
  EXPECT_EQ(set.Format->GetTerm(1002).D, "B_CCC");  // the rest still merges
}

TEST(MergeFormatTest, HostileOrdinalsWrapAsThirtyTwoBitNumbers) {
  ParseSet set = testing::NewParseSet(nullptr);
  // This index lies 47 below INT32_MAX, so adding the second model's 100 to it already passes the
  // 32-bit limit.
  set.MergeFormat(Bind(R"({"Messages":{"W1":{"S":[100]}},"Terms":{"100":{"Id":1001,"T":5,"O":100}},
                          "OrdinalIndex":2147483600})"),
                  "W1");
  set.MergeFormat(Bind(R"({
      "Composites":{"4001":{"S":[-2147483648,2147483647]}},
      "Groups":{"2005":{"Tag":"LW","S":[100,2147483647,-2147483648]}},
      "Messages":{"W2":{"S":[100,-5]}},
      "Terms":{"100":{"Id":1001,"T":5,"O":100,"PId":2147483647},
               "-5":{"Id":2005,"T":6,"O":-5,"PId":-7},
               "2147483647":{"Id":2005,"T":6,"O":2147483647}},
      "Rules":[{"Id":1,"SubRules":[{"Elements":[2147483647,1]}]}],
      "OrdinalIndex":100})"),
                  "W2");
  const FSet& m = *set.Format;
  const std::int32_t offset = 2147483600;
  // Taking the ordinal as 64 bits keeps the sum itself from overflowing; the casts then reduce it
  // to 32 bits. For 100 the sum is 2147483700, less 4294967296 gives -2147483596.
  const auto wrapped = [&](std::int64_t ordinal) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ordinal + offset));
  };
  EXPECT_EQ(wrapped(100), -2147483596);
  EXPECT_EQ(m.GetTerm(wrapped(100)).O, wrapped(100));
  EXPECT_EQ(m.GetTerm(wrapped(100)).PId, wrapped(INT32_MAX));
  EXPECT_EQ(m.GetTerm(wrapped(-5)).O, 2147483595);
  EXPECT_EQ(m.GetTerm(wrapped(-5)).PId, -7);  // no parent: not raised
  // 2147483647 + 2147483600 is 4294967247, which is 49 short of 2^32 and so wraps to -49.
  // INT32_MIN with the same offset gives -48.
  EXPECT_EQ(m.GetTerm(wrapped(INT32_MAX)).O, -49);
  EXPECT_EQ(m.GetLoop(2005).S, (std::vector<std::int32_t>{wrapped(100), -49, -48}));
  EXPECT_EQ(m.GetComposite(4001).S, (std::vector<std::int32_t>{-48, -49}));
  EXPECT_EQ(m.GetMessage("W2").S, (std::vector<std::int32_t>{wrapped(100), 2147483595}));
  EXPECT_EQ(m.Rules.at(0).TriggerOrdinal, -49);
  // The index wraps by the same arithmetic, since the second model's OrdinalIndex is also 100.
  EXPECT_EQ(m.OrdinalIndex, wrapped(100));
  // Keys spread over the whole range do not size the term index.
  EXPECT_LT(m.Terms.DirectCapacity(), 4096u);
}

TEST(MergeFormatTest, ANegativeIndexRaisesNothingButStillAdds) {
  ParseSet set = testing::NewParseSet(nullptr);
  // With the index at -10 the next model is merged with no offset, so its ordinals can collide
  // with those already present. The sum still counts the negative value: -10 + 700 = 690.
  set.MergeFormat(Bind(R"({"Messages":{"N":{"S":[100]}},"Terms":{"100":{"Id":1001,"T":5,"O":100}},"OrdinalIndex":-10})"),
                  "N1");
  set.MergeFormat(Bind(kModelB), "N2");
  EXPECT_EQ(set.Format->OrdinalIndex, 690);
  // B's message still lists 100, but that ordinal now leads to the first model's term.
  EXPECT_EQ(set.Format->GetMessage("N2").S, (std::vector<std::int32_t>{100, 101}));  // the first model's 100 won
  EXPECT_EQ(set.Format->GetTerm(102).D, "B_CCC");
}

TEST(MergeFormatTest, ABrokenRuleLeavesTheModelAsItWas) {
  ParseSet set = testing::NewParseSet(nullptr);
  set.MergeFormat(Bind(kModelA), "A_REQ");
  // Counted before the failing merge, so the checks below can tell whether the new model's term
  // slipped in before the rule was rejected.
  const std::size_t terms = set.Format->Terms.size();
  EXPECT_EQ(testing::FailureOf([&] {
              set.MergeFormat(Bind(R"({"Messages":{"R":{"S":[100]}},"Terms":{"100":{"Id":1001,"T":5,"O":100}},
                                      "Rules":[{"Id":3,"SubRules":[]}],"OrdinalIndex":5})"),
                              "R_REQ");
            }),
            "Balancing rule with id = 3 has no sub-rules.");
  EXPECT_EQ(set.Format->Terms.size(), terms);
  EXPECT_FALSE(set.Format->Messages.Contains(std::string_view("R_REQ")));
  // Still 900, not 905: the index is not advanced by a merge that throws.
  EXPECT_EQ(set.Format->OrdinalIndex, 900);
  EXPECT_EQ(set.Format->Rules.size(), 1u);
}

TEST(MergeFormatTest, WithoutAModelTheLoadedOneBecomesIt) {
  // A default-built set has no envelope model to merge into, so the loaded model is adopted whole:
  // the key goes unused, both messages keep their own names, and term 102 is not raised.
  ParseSet set;
  set.MergeFormat(Bind(kModelB), "ignored");
  ASSERT_TRUE(set.Format);
  EXPECT_TRUE(set.Format->Messages.Contains(std::string_view("B_OWN")));
  EXPECT_TRUE(set.Format->Messages.Contains(std::string_view("B_SECOND")));
  EXPECT_EQ(set.Format->GetTerm(102).D, "B_CCC");
  EXPECT_EQ(set.Format->OrdinalIndex, 700);
}

TEST(OffsetSeqTest, AddsToEveryEntryWrapping) {
  const struct {
    std::vector<std::int32_t> in;
    std::int32_t offset;
    std::vector<std::int32_t> out;
  } cases[] = {
      {{}, 5, {}},
      {{1, 2, 3}, 10, {11, 12, 13}},
      {{1, 2}, 0, {1, 2}},
      {{INT32_MAX, 0}, 1, {INT32_MIN, 1}},
      {{-1, INT32_MIN}, INT32_MIN, {INT32_MAX, 0}},
      {{5}, -7, {-2}},
  };
  // Copied by value because OffsetSeq changes the list in place and the table is const. In the
  // fifth case -1 + INT32_MIN wraps to INT32_MAX, and INT32_MIN + INT32_MIN wraps to 0.
  for (auto c : cases) {
    ParseSet::OffsetSeq(c.in, c.offset);
    EXPECT_EQ(c.in, c.out);
  }
}

// Two fixture models in one input: the 837 lands past the 850.
TEST(MergeFormatTest, TwoFixtureModelsInOneInput) {
  ParseSet set = testing::NewParseSet(testing::FixtureClient());
  const auto outcome = testing::Drive(testing::ReadX12Fixture("po850_then_claim837.x12"), set);
  EXPECT_TRUE(set.Errors.empty());
  // Fresh copies of both models give the ordinals from before the merge, so the expected values
  // are worked out by name instead of being written in as numbers.
  const auto claim = testing::LoadFixture("claim837.json");
  const auto po = testing::LoadFixture("po850.json");
  // The 850 is merged first, so its index is the offset for the 837's ordinals.
  const std::int32_t offset = po->OrdinalIndex;
  const FSet& m = *set.Format;
  EXPECT_EQ(m.OrdinalIndex, po->OrdinalIndex + claim->OrdinalIndex);
  const char* claimNames[] = {"ST_TransactionSetHeader",   "BHT_BeginningOfHierarchicalTransaction",
                              "NM1_SubmitterName",         "NM1_ReceiverName",
                              "HL_BillingProviderHierarchicalLevel", "NM1_BillingProviderName",
                              "N3_BillingProviderAddress", "N4_BillingProviderCityStateZipCode",
                              "SE_TransactionSetTrailer"};
  // ISA, GS, ST, BEG, PO1, SE, GE, GS: the 837 set follows.
  ASSERT_EQ(outcome.Matched.size(), 8u + std::size(claimNames) + 2);
  // The names stand in input order, so entry i must be the match at 8 + i. Checking both the
  // ordinal and the name in the merged model shows that the term was moved and can still be looked
  // up there.
  for (std::size_t i = 0; i < std::size(claimNames); ++i) {
    SCOPED_TRACE(claimNames[i]);
    EXPECT_EQ(outcome.Matched[8 + i].Ordinal, testing::OrdinalOf(*claim, claimNames[i]) + offset);
    EXPECT_EQ(testing::NameOf(m, outcome.Matched[8 + i].Ordinal), claimNames[i]);
  }
  // PO1 is the fifth segment and belongs to the first model, so no offset is added.
  EXPECT_EQ(outcome.Matched[4].Ordinal, testing::OrdinalOf(*po, "PO1_BaselineItemData"));
  ASSERT_EQ(m.Rules.size(), 2u);
  // Rules keep merge order, so index 1 is the 837's rule, whose trigger must be raised like its
  // terms.
  EXPECT_EQ(m.Rules[1].TriggerOrdinal, testing::OrdinalOf(*claim, "CLM_ClaimInformation") + offset);
}

}  // namespace
}  // namespace x12
