/*
 * Checks the lookups an FSet makes over its tables of terms, groups and segments: the HL above a
 * term, the ordinals where terms begin, the enclosing loop with its first segment, and messages by
 * key. The tables name terms and turn them into ordinals through OrdinalOf, so the tests do not
 * depend on the numbers inside the JSON fixtures. One test builds a tiny model by hand instead, so
 * that it can break one link at a time. Failures are compared by their full text, which FailureOf
 * returns.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/fset.h"
#include "model_test_util.h"

namespace x12 {
namespace {

using testing::FailureOf;
using testing::LoadFixture;
using testing::OrdinalOf;

// The lookup goes from a segment to its own loop, then one loop further out, and gives that loop's
// first segment if it is an HL. It does not search beyond that: LX stops at the loop that starts
// with CLM and gives -1, although an HL loop lies further out.
TEST(HLParentTest, FollowsNestedHLLoops) {
  const auto m = LoadFixture("claim837.json");
  struct Case {
    const char* term;
    const char* parent;  // nullptr: -1
  } cases[] = {
      {"HL_PatientHierarchicalLevel", "HL_SubscriberHierarchicalLevel"},
      {"HL_SubscriberHierarchicalLevel", "HL_BillingProviderHierarchicalLevel"},
      {"HL_BillingProviderHierarchicalLevel", nullptr},  // its loop sits at the top of the message
      {"LX_ServiceLineNumber", nullptr},                 // the enclosing loop starts with CLM
      {"CLM_ClaimInformation", "HL_SubscriberHierarchicalLevel"},
      {"SBR_SubscriberInformation", "HL_BillingProviderHierarchicalLevel"},  // any segment of 2000B
      {"HierarchicalIdNumber_1", nullptr},               // an element
      {"Loop_2000B", nullptr},                           // a loop
      {"ST_TransactionSetHeader", nullptr},
  };
  for (const auto& c : cases) {
    const Term& t = m->GetTerm(OrdinalOf(*m, c.term));
    EXPECT_EQ(m->GetHLParent(t), c.parent ? OrdinalOf(*m, c.parent) : -1) << c.term;
  }
}

// Loop 100 holds segment 101 and loop 102, which holds segment 103. Each query asks for the HL
// above 103, so the walk is 103, 102, 100, group 10, then that group's first member.
TEST(HLParentTest, OuterLoopMustStartWithHL) {
  FSet m;
  m.Segments.Put(1, Segment{"NM1", 0, 0, {}, {}, {}});
  m.Segments.Put(2, Segment{"HL", 0, 0, {}, {}, {}});
  auto term = [](std::int32_t o, TermType t, std::int32_t id, std::int32_t parent) {
    Term x;
    x.O = o;
    x.T = t;
    x.Id = id;
    x.PId = parent;
    return x;
  };
  // The outer loop has parent 0, which stands for no enclosing term. A loop's Id is its key in
  // Groups, a segment's Id its key in Segments.
  m.Terms.Put(100, term(100, TermType::Loop, 10, 0));
  m.Terms.Put(101, term(101, TermType::Segment, 1, 100));
  m.Terms.Put(102, term(102, TermType::Loop, 11, 100));
  m.Terms.Put(103, term(103, TermType::Segment, 2, 102));
  m.Groups.Put(10, Group{"A", {101, 102}});
  m.Groups.Put(11, Group{"B", {103}});
  EXPECT_EQ(m.GetHLParent(m.GetTerm(103)), -1);
  m.Terms.Find(101)->Id = 2;  // now A starts with an HL
  EXPECT_EQ(m.GetHLParent(m.GetTerm(103)), 101);
  // From here the chain breaks one link later each time: an empty group, a member without a term,
  // then a term without a segment. Each break must be mended before the next can show.
  m.Groups.Find(10)->S.clear();
  EXPECT_EQ(FailureOf([&] { m.GetHLParent(m.GetTerm(103)); }), "Group is empty for id = 10");
  m.Groups.Find(10)->S = {105};
  EXPECT_EQ(FailureOf([&] { m.GetHLParent(m.GetTerm(103)); }), "No term defined for id = 105");
  m.Terms.Put(105, term(105, TermType::Segment, 9, 100));
  EXPECT_EQ(FailureOf([&] { m.GetHLParent(m.GetTerm(103)); }), "No segment defined for id = 9");
}

// A segment begins at itself and a loop at its first segment. The REF and the N1 loop belong to an
// unordered group, yet both stand in the flat result, so a group is opened in place.
TEST(SearchOrdinalsTest, GivesWhereEachTermBegins) {
  const auto m = LoadFixture("unordered.json");
  const Message& message = m->GetMessage("840_004010ASCX12");
  std::vector<std::int32_t> expected;
  for (const char* name : {"ST_TransactionSetHeader", "BQT_BeginningSegmentForRequestForQuote", "REF_Reference",
                           "N1_Name", "DTM_DateTimeReference", "NTE_Note", "MSG_MessageText",
                           "CTT_TransactionTotals", "SE_TransactionSetTrailer"})
    expected.push_back(OrdinalOf(*m, name));
  EXPECT_EQ(m->GetSearchOrdinals(*message.S), expected);

  const std::int32_t loop = OrdinalOf(*m, "Loop_N1");
  const std::int32_t n1 = OrdinalOf(*m, "N1_Name");
  // Duplicates are kept and the order stays: two loops and their own trigger give the same ordinal
  // three times.
  EXPECT_EQ(m->GetSearchOrdinals(std::vector<std::int32_t>{loop, loop, n1}), (std::vector<std::int32_t>{n1, n1, n1}));
  // An element cannot begin anything in a message, so it is refused. The loop before it is valid,
  // and the failure names the element.
  const std::int32_t element = OrdinalOf(*m, "EntityIdentifierCode_1");
  EXPECT_EQ(FailureOf([&] { m->GetSearchOrdinals(std::vector<std::int32_t>{loop, element}); }),
            "Invalid term in All with id = " + std::to_string(element));
}

// Three questions about the loop directly around a term: its id, whether the term is its first
// segment, and the ordinal of that first segment. N3_Address lies in the loop without starting it,
// so it gets the id and the ordinal but is no trigger.
TEST(LoopLookupTest, ParentLoopIdTriggerAndSequence) {
  const auto m = LoadFixture("unordered.json");
  struct Case {
    const char* term;
    std::optional<std::string> loopId;
    bool trigger;
    const char* seq;  // nullptr: -1
  } cases[] = {
      {"Loop_N1", "N1", false, nullptr},  // a loop names itself; its parent is a group
      {"N1_Name", "N1", true, "N1_Name"},
      {"N3_Address", "N1", false, "N1_Name"},
      {"EntityIdentifierCode_1", std::nullopt, false, nullptr},  // its parent is a segment
      {"REF_Reference", std::nullopt, false, nullptr},           // its parent is an unordered group
      {"Unordered_Details", std::nullopt, false, nullptr},
      {"ST_TransactionSetHeader", std::nullopt, false, nullptr},
  };
  for (const auto& c : cases) {
    const std::int32_t o = OrdinalOf(*m, c.term);
    const auto id = m->GetParentLoopId(o);
    // The id is turned into a std::string first, so that both sides of the comparison are the same
    // optional type.
    EXPECT_EQ(id ? std::optional<std::string>(std::string(*id)) : std::nullopt, c.loopId) << c.term;
    EXPECT_EQ(m->IsTrigger(m->GetTerm(o)), c.trigger) << c.term;
    EXPECT_EQ(m->GetSeqOrdinal(o), c.seq ? OrdinalOf(*m, c.seq) : -1) << c.term;
  }
}

// Each of these lookups needs the first member of the loop's group, so emptying that one group
// must make them all fail with the same text.
TEST(LoopLookupTest, AnEmptyGroupFailsEveryWalkThroughIt) {
  auto m = LoadFixture("po850.json");
  const std::int32_t loop = OrdinalOf(*m, "Loop_N1");
  const std::int32_t child = OrdinalOf(*m, "N3_AddressInformation");
  const std::int32_t group = m->GetTerm(loop).Id;
  m->Groups.Find(group)->S.clear();
  const std::string message = "Group is empty for id = " + std::to_string(group);
  EXPECT_EQ(FailureOf([&] { m->GetParentLoopId(loop); }), message);
  EXPECT_EQ(FailureOf([&] { m->GetParentLoopId(child); }), message);
  EXPECT_EQ(FailureOf([&] { m->IsTrigger(m->GetTerm(child)); }), message);
  EXPECT_EQ(FailureOf([&] { m->GetSeqOrdinal(child); }), message);
  EXPECT_EQ(FailureOf([&] { m->GetSearchOrdinals(std::vector<std::int32_t>{loop}); }), message);
  EXPECT_EQ(FailureOf([&] { m->TryMatch("N1*ST", "N1", loop, testing::StarSeparators()); }), message);
  // With the whole table gone the entry is missing rather than empty, which is reported
  // differently.
  m->Groups = {};
  EXPECT_EQ(FailureOf([&] { m->GetParentLoopId(loop); }), "No group defined for id = " + std::to_string(group));
}

// Keys are compared with case, so the lower-case spelling is not found. A message without a model
// name leaves Model unset.
TEST(LoopLookupTest, MessagesAreFoundByKey) {
  const auto po = LoadFixture("po850.json");
  const auto unordered = LoadFixture("unordered.json");
  EXPECT_EQ(po->GetMessage("850_004010ASCX12").Model, "PurchaseOrder");
  EXPECT_FALSE(unordered->GetMessage("840_004010ASCX12").Model.has_value());
  EXPECT_EQ(FailureOf([&] { po->GetMessage("850_004010ascx12"); }), "No message defined for id = 850_004010ascx12");
}

}  // namespace
}  // namespace x12
