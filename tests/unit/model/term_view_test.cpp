// The facts the reader, the JSON writer and the validator share of a
// segment term: the lookups they stand for, and none where one fails.
#include "model/term_view.h"

#include <gtest/gtest.h>

#include <string>

#include "model/int32_text.h"

#include "model_test_util.h"

namespace x12 {
namespace {

using testing::LoadFixture;
using testing::OrdinalOf;

// Pointers are compared, not contents, so the facts have to refer to the model's own terms and
// definitions rather than to copies. A parent id of 0 means no parent, and the fact is then null;
// the same holds one step up for the grandparent. The last check asks for the same ordinal again
// and expects the same address.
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

// Term 10 is the sound one: segment 1 defines it, its parent 20 is a loop of group 2, and that
// group lists 10 first, so it is the trigger and its loop id is L1. Every other segment term
// breaks exactly one lookup, and one failure is enough for Of to give null. Ordinals 77 and -5
// have no term at all.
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
  // The view has already answered null for term 13. After Touch it must look again and not repeat
  // that answer: 13 leads to loop 21, and that to group 3, which now has a member and the name
  // FULL.
  m.Touch();
  const SegmentTermFacts* mended = view.Of(m, 13);
  ASSERT_NE(mended, nullptr);
  EXPECT_EQ(mended->LoopId, "FULL");
}

// The element facts stand for the validator's lookups by ordinal and id,
// with the code list indexed and the repeat read once.
TEST(TermView, ElementFactsGiveWhatTheLookupsGive) {
  // A view not told to keep elements still gives the segment's facts, but marks the elements as
  // unknown.
  const auto m = LoadFixture("claim837.json");
  TermView plain;
  const SegmentTermFacts* without = plain.Of(*m, OrdinalOf(*m, "CLM_ClaimInformation"));
  ASSERT_NE(without, nullptr);
  EXPECT_FALSE(without->ElementsKnown);

  TermView view;
  // Called before the first Of, so that every segment learnt by this view has its elements too.
  view.KeepElements();
  std::size_t composites = 0, lists = 0;
  for (const auto& entry : m->Terms) {
    if (entry.Value.T != TermType::Segment) continue;
    const SegmentTermFacts* facts = view.Of(*m, entry.Key);
    ASSERT_NE(facts, nullptr);
    ASSERT_TRUE(facts->ElementsKnown);
    const Segment& definition = *facts->Definition;
    ASSERT_EQ(facts->Elements.size(), definition.S.size());
    EXPECT_EQ(facts->Rules != nullptr, !definition.Rules.empty());
    // Facts and definition run in parallel: Elements[i] belongs to the ordinal S[i].
    for (std::size_t i = 0; i < definition.S.size(); ++i) {
      SCOPED_TRACE(definition.Tag + " " + std::to_string(i));
      const ElementTermFacts& child = facts->Elements[i];
      const Term& term = m->GetTerm(definition.S[i]);
      EXPECT_EQ(child.Ordinal, definition.S[i]);
      EXPECT_EQ(child.Term, &term);
      EXPECT_EQ(child.Repeat, ReadInt32(term.R));
      EXPECT_EQ(child.Element, m->Elements.Find(term.Id));
      if (child.Element != nullptr) {
        EXPECT_EQ(child.Check, ValueCheckOf(child.Element->T, m->GetCodeSet(term.Id)));
        EXPECT_EQ(child.Length, LengthRuleOf(child.Element->T));
        EXPECT_EQ(child.DatePeriod, child.Element->Tag == "1251");
      }
      // Only a check against a code list needs the index, and that index must be built over the
      // very list GetCodeSet returns.
      if (child.Check == ValueCheck::Identifier) {
        ASSERT_NE(child.Codes, nullptr);
        EXPECT_EQ(child.Codes->List(), m->GetCodeSet(term.Id));
        ++lists;
      }
      // Quiet from here: this child and every later one optional simple elements.
      bool quiet = true;
      // The expected value is worked out afresh from i to the end. For an optional, a mandatory
      // and again an optional element it is false, false, true; a composite spoils it for itself
      // and for all places before it.
      for (std::size_t j = i; j < definition.S.size(); ++j) {
        const Term& later = m->GetTerm(definition.S[j]);
        quiet = quiet && later.T == TermType::Element && later.U != u'M';
      }
      EXPECT_EQ(child.QuietFromHere, quiet);
      if (term.T != TermType::Composite) continue;
      ++composites;
      const Composite& composite = m->GetComposite(term.Id);
      EXPECT_EQ(child.Composite, &composite);
      // Rules are null when the composite has none, just as for the segment above.
      EXPECT_EQ(child.Rules != nullptr, !composite.Rules.empty());
      ASSERT_EQ(child.Components.size(), composite.S.size());
      for (std::size_t j = 0; j < composite.S.size(); ++j) {
        EXPECT_EQ(child.Components[j].Term, &m->GetTerm(composite.S[j]));
        // Components are filled one level deep; a component has no components of its own.
        EXPECT_TRUE(child.Components[j].Components.empty());
      }
    }
  }
  // Without a composite and a code list in the fixture the checks above would pass without having
  // compared anything.
  EXPECT_GT(composites, 0u);
  EXPECT_GT(lists, 0u);
}

// Where a lookup fails the fact is none, so that the validator's own lookup
// fails where it must; a malformed syntax rule leaves the rules unparsed.
TEST(TermView, ElementFactsAreNoneWhereALookupFails) {
  FSet m;
  // The first rule is well formed, the second is not. One bad rule is enough to leave Rules null
  // for the whole segment.
  m.Segments.Put(1, Segment{"AA", 0, 0, {"P0102", "bad"}, {}, {30, 31, 32, 33}});
  m.Elements.Put(5, Element{"E5", 1, 3, "X12_AN"});
  m.Composites.Put(6, Composite{"C6", {}, {34}});
  m.Terms.Put(10, testing::MakeTerm(10, TermType::Segment, 1, 1, 0, "1"));
  m.Terms.Put(30, testing::MakeTerm(30, TermType::Element, 5, 2, 10, ">1"));
  m.Terms.Put(31, testing::MakeTerm(31, TermType::Element, 9, 2, 10, "2"));    // no element 9
  m.Terms.Put(32, testing::MakeTerm(32, TermType::Composite, 6, 2, 10, "1"));  // its component 34 is missing
  m.Terms.Put(33, testing::MakeTerm(33, TermType::Composite, 8, 2, 10, "1"));  // no composite 8
  TermView view;
  view.KeepElements();
  const SegmentTermFacts* facts = view.Of(m, 10);
  // A failure among the elements does not cost the segment its facts, and all four children keep
  // their places.
  ASSERT_NE(facts, nullptr);
  ASSERT_EQ(facts->Elements.size(), 4u);
  EXPECT_EQ(facts->Rules, nullptr);
  // The repeat text ">1" is not a plain number, so there is no repeat count.
  EXPECT_FALSE(facts->Elements[0].Repeat);
  EXPECT_EQ(facts->Elements[1].Element, nullptr);
  // The repeat comes from the term itself, so it is known even though element 9 is missing.
  EXPECT_EQ(facts->Elements[1].Repeat, 2);
  // The missing component keeps its slot with a null term, so positions still match the
  // composite's list.
  ASSERT_EQ(facts->Elements[2].Components.size(), 1u);
  EXPECT_EQ(facts->Elements[2].Components[0].Term, nullptr);
  EXPECT_EQ(facts->Elements[3].Composite, nullptr);
  EXPECT_TRUE(facts->Elements[3].Components.empty());
}

}  // namespace
}  // namespace x12
