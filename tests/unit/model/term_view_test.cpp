// The facts the reader, the JSON writer and the validator share of a
// segment term: the lookups they stand for, and none where one fails.
#include "model/term_view.h"

#include <gtest/gtest.h>

#include <string>

#include "model_test_util.h"

namespace x12 {
namespace {

using testing::LoadFixture;
using testing::OrdinalOf;

TEST(TermView, GivesWhatTheLookupsGive) {
  const auto m = LoadFixture("claim837.json");
  TermView view;
  for (const char* name : {"ST_TransactionSetHeader", "HL_BillingProviderHierarchicalLevel",
                           "HL_SubscriberHierarchicalLevel", "SBR_SubscriberInformation", "LX_ServiceLineNumber"}) {
    SCOPED_TRACE(name);
    const std::int32_t ordinal = OrdinalOf(*m, name);
    const SegmentTermFacts* facts = view.Of(*m, ordinal);
    ASSERT_NE(facts, nullptr);
    const Term& term = m->GetTerm(ordinal);
    EXPECT_EQ(facts->Term, &term);
    EXPECT_EQ(facts->Parent, term.PId > 0 ? &m->GetTerm(term.PId) : nullptr);
    EXPECT_EQ(facts->Grandparent, facts->Parent && facts->Parent->PId > 0 ? &m->GetTerm(facts->Parent->PId) : nullptr);
    EXPECT_EQ(facts->Definition, &m->GetSegment(term.Id));
    EXPECT_EQ(facts->LoopId, m->GetParentLoopId(ordinal));
    EXPECT_EQ(facts->Trigger, m->IsTrigger(term));
    EXPECT_EQ(view.Of(*m, ordinal), facts);  // learnt once
  }
}

TEST(TermView, NoFactsWhereALookupFails) {
  FSet m;
  m.Segments.Put(1, Segment{"AA", 0, 0, {}, {}, {}});
  m.Groups.Put(2, Group{"L1", {10}});
  m.Groups.Put(3, Group{"EMPTY", {}});
  m.Terms.Put(10, testing::MakeTerm(10, TermType::Segment, 1, 2, 20, "1"));   // in loop L1
  m.Terms.Put(20, testing::MakeTerm(20, TermType::Loop, 2, 1, 0, "1"));
  m.Terms.Put(11, testing::MakeTerm(11, TermType::Segment, 9, 1, 0, "1"));   // no definition 9
  m.Terms.Put(12, testing::MakeTerm(12, TermType::Segment, 1, 1, 99, "1"));  // no parent 99
  m.Terms.Put(13, testing::MakeTerm(13, TermType::Segment, 1, 2, 21, "1"));  // in an empty loop
  m.Terms.Put(21, testing::MakeTerm(21, TermType::Loop, 3, 1, 0, "1"));
  TermView view;
  const SegmentTermFacts* trigger = view.Of(m, 10);
  ASSERT_NE(trigger, nullptr);
  EXPECT_TRUE(trigger->Trigger);
  EXPECT_EQ(trigger->LoopId, "L1");
  for (const std::int32_t broken : {11, 12, 13, 77, -5}) EXPECT_EQ(view.Of(m, broken), nullptr) << broken;

  // A changed model is learnt again.
  m.Groups.Put(3, Group{"FULL", {13}});
  m.Touch();
  const SegmentTermFacts* mended = view.Of(m, 13);
  ASSERT_NE(mended, nullptr);
  EXPECT_EQ(mended->LoopId, "FULL");
}

}  // namespace
}  // namespace x12
