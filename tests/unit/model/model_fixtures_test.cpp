// The shared model fixtures bind and keep the invariants that merging and
// matching rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "model/envelope_model.h"
#include "model/fset.h"
#include "model/fset_context.h"
#include "model_test_util.h"

namespace x12 {
namespace {

struct FixtureCase {
  const char* file;
  const char* key;
};

const FixtureCase kFixtures[] = {
    {"po850.json", "850_004010ASCX12"},
    {"claim837.json", "837_005010X222A1HIPAAX12"},
    {"unordered.json", "840_004010ASCX12"},
    {"occurrence.json", "900_004010"},
};

// Looks up the parent's definition by its Id, in the table that fits its kind, and searches the
// child ordinals in S. Loop and All terms share the table behind GetLoop. An element has no child
// list, so naming one as a parent gives false.
bool ListsChild(const FSet& m, const Term& parent, std::int32_t child) {
  const std::vector<std::int32_t>* s = nullptr;
  switch (parent.T) {
    case TermType::Composite: s = &m.GetComposite(parent.Id).S; break;
    case TermType::Segment: s = &m.GetSegment(parent.Id).S; break;
    case TermType::Loop:
    case TermType::All: s = &m.GetLoop(parent.Id).S; break;
    default: return false;
  }
  return std::find(s->begin(), s->end(), child) != s->end();
}

TEST(ModelFixturesTest, KeepTheModelInvariants) {
  const auto envelope = FSetContext::FSet(kEnvelopeModel);
  // Collected once so that every fixture can be checked for element ids that the envelope model
  // already uses.
  std::set<std::int32_t> envelopeElements;
  for (const auto& e : envelope->Elements) envelopeElements.insert(e.Key);

  for (const auto& f : kFixtures) {
    SCOPED_TRACE(f.file);
    const auto m = testing::LoadFixture(f.file);
    ASSERT_EQ(m->Messages.size(), 1u);
    EXPECT_EQ(m->Messages.Entries()[0].Key, f.key);
    // Fatal checks come first here, because the next line dereferences S.
    ASSERT_TRUE(m->GetMessage(f.key).S);
    EXPECT_FALSE(m->GetMessage(f.key).S->empty());

    std::int32_t highest = 0;
    for (const auto& e : m->Terms) {
      const Term& t = e.Value;
      // A term repeats its own table key in O, and the two have to agree.
      EXPECT_EQ(t.O, e.Key);
      EXPECT_GT(e.Key, 42) << "clashes with the envelope's ordinals";
      highest = std::max(highest, e.Key);
      // A PId of 0 means no parent. Otherwise the link must hold both ways: the parent named here
      // has to list this ordinal among its children.
      if (t.PId != 0) {
        EXPECT_TRUE(ListsChild(*m, m->GetTerm(t.PId), e.Key)) << e.Key;
      }
      switch (t.T) {
        case TermType::Element: m->GetElement(t.Id); break;
        case TermType::Composite: m->GetComposite(t.Id); break;
        case TermType::Segment: m->GetSegment(t.Id); break;
        // A loop has to begin with a segment; an All group is only looked up, with no demand on
        // its first member.
        case TermType::Loop:
          EXPECT_EQ(m->GetTerm(m->GetLoop(t.Id).S.front()).T, TermType::Segment) << e.Key;
          break;
        case TermType::All: m->GetLoop(t.Id); break;
        default: ADD_FAILURE() << "kind " << static_cast<int>(t.T);
      }
    }
    // OrdinalIndex lies beyond every ordinal in use, not on the last one.
    EXPECT_GT(m->OrdinalIndex, highest);
    // Ids 1 to 5 belong to the envelope's segments, so a fixture must stay outside that range.
    for (const auto& e : m->Segments) EXPECT_TRUE(e.Key < 1 || e.Key > 5) << "envelope segment id " << e.Key;
    for (const auto& e : m->Elements) EXPECT_EQ(envelopeElements.count(e.Key), 0u) << "envelope element id";
    // Code lists are keyed by element id, so each needs an element to belong to.
    for (const auto& e : m->Codes) EXPECT_TRUE(m->Elements.Contains(e.Key));
    for (const Rule& r : m->Rules) {
      // TriggerOrdinal is read after Init, which runs on a copy because the rule is const here.
      Rule copy = r;
      copy.Init();
      EXPECT_EQ(m->GetTerm(copy.TriggerOrdinal).T, TermType::Segment);
    }
  }
}

TEST(ModelFixturesTest, ShowWhatTheyAreFor) {
  const auto po = testing::LoadFixture("po850.json");
  EXPECT_EQ(po->GetMessage("850_004010ASCX12").Model, "PurchaseOrder");
  EXPECT_EQ(po->GetTerm(testing::OrdinalOf(*po, "CommunicationNumber_4")).R, "3");
  EXPECT_EQ(po->GetTerm(testing::OrdinalOf(*po, "CompositeUnitOfMeasure_4")).T, TermType::Composite);
  // The path runs from the JSON name to the ordinal, to the term, and through the term's Id to the
  // shared segment definition that carries the rules.
  EXPECT_EQ(po->GetSegment(po->GetTerm(testing::OrdinalOf(*po, "N1_Name")).Id).Rules,
            (std::vector<std::string>{"R0203", "P0304"}));
  ASSERT_EQ(po->Rules.size(), 1u);
  // The list opens with the ordinal of the CTT segment term, followed by 2.
  EXPECT_EQ(po->Rules[0].SubRules[0].Elements,
            (std::vector<std::int32_t>{testing::OrdinalOf(*po, "CTT_TransactionTotals"), 2}));

  const auto claim = testing::LoadFixture("claim837.json");
  EXPECT_EQ(claim->GetSegment(claim->GetTerm(testing::OrdinalOf(*claim, "LX_ServiceLineNumber")).Id).SeqC, "0,0");
  EXPECT_EQ(claim->GetComposite(claim->GetTerm(testing::OrdinalOf(*claim, "HealthCareCodeInformation_1")).Id).Rules,
            (std::vector<std::string>{"P0304"}));

  const auto unordered = testing::LoadFixture("unordered.json");
  EXPECT_EQ(unordered->GetTerm(testing::OrdinalOf(*unordered, "Unordered_Details")).T, TermType::All);
  // The repeat is stored as text; SegmentHelper::GetMax reads ">1" as the largest 32-bit number.
  EXPECT_EQ(unordered->GetTerm(testing::OrdinalOf(*unordered, "Unordered_Details")).R, ">1");
}

}  // namespace
}  // namespace x12
