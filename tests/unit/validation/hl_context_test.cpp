/*
 * Feeds HL segments to HlContextList and checks the parents it links and the errors it reports on
 * IDs, parent IDs and child codes. HlSet wraps the list for most tests: Add picks a model term
 * from the text and appends the HL, and Validate or Errors runs the checks into a fresh
 * ValidationSet. An HL is linked to the latest earlier HL of its model parent, so segments must be
 * added in document order. The list keeps views, so the texts must stay in place as long as it is
 * used.
 */
#include "validation/hl_context.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/model_test_util.h"
#include "validation/validation_set.h"

namespace x12 {
namespace {

// The HLs of one set as the validator hands them over: each HL gets the
// term that its HL03 selects in the nested claim model (20 > 22 > 23), or,
// in a flat structure, the billing-provider term for all of them, whose
// model names no HL parent.
class HlSet {
 public:
  // With nested set, HL03 picks the term and the model supplies structural parents. Without it,
  // parents can be found by ID alone.
  explicit HlSet(bool nested) : model_(testing::LoadFixture("claim837.json")), nested_(nested) {}

  void Add(const std::string& text) {
    // The text is stored first and the level is cut from the stored copy. The argument is often a
    // temporary, and views into it would dangle after the call.
    const std::string_view level = Level(texts_.emplace_back(text));
    const char* name = "HL_BillingProviderHierarchicalLevel";
    if (nested_ && level == "22") name = "HL_SubscriberHierarchicalLevel";
    if (nested_ && level == "23") name = "HL_PatientHierarchicalLevel";
    const Term& term = model_->GetTerm(testing::OrdinalOf(*model_, name));
    // The size is read before the HL is added, so the first HL gets position 10 and the second 11.
    // Starting away from 0 keeps a position from passing for a list index.
    list_.Add(texts_.back(), model_->GetSegment(term.Id), term, kFirstPosition + static_cast<std::int32_t>(list_.size()),
              U'*', model_->GetHLParent(term));
  }

  // (HL number in the set, code, element index) of every error, in order.
  std::vector<std::vector<std::int32_t>> Validate(bool skipHlSeq) {
    ValidationSet set;
    list_.Validate(skipHlSeq, set, *model_);
    std::vector<std::vector<std::int32_t>> found;
    // An error's Index is the position plus one. The first HL sits at 10 and reports 11, which
    // becomes HL number 1 here.
    for (const ErrorSet& e : set.Errors()) found.push_back({e.Index - kFirstPosition, e.Code, e.ElementIndex});
    return found;
  }

  // Gives the full records where a test looks at more than code and element. They are returned by
  // value because the set is local.
  std::vector<ErrorSet> Errors(bool skipHlSeq = false) {
    ValidationSet set;
    list_.Validate(skipHlSeq, set, *model_);
    return set.Errors();
  }

  HlContextList& List() { return list_; }
  const FSet& Model() const { return *model_; }

  static constexpr std::int32_t kFirstPosition = 10;

 private:
  // Drops the text up to the third separator and returns what precedes the next: "HL*2*1*22*0"
  // shrinks to "22*0" and gives "22". A text with fewer than three separators gives an empty
  // level, so Add falls back to the provider term.
  static std::string_view Level(std::string_view text) {
    for (int i = 0; i < 3; ++i) {
      const auto star = text.find('*');
      if (star == std::string_view::npos) return {};
      text.remove_prefix(star + 1);
    }
    return text.substr(0, text.find('*'));
  }

  std::unique_ptr<FSet> model_;
  bool nested_;
  // A deque, because appending to it leaves the stored strings where they are. A growing vector
  // would move them and break the views.
  std::deque<std::string> texts_;  // the views of the list point into these
  HlContextList list_;
};

struct HlCase {
  const char* name;
  bool nested;  // structural parents from the model's nested HL loops
  std::vector<std::string> segments;
  std::vector<std::vector<std::int32_t>> errors;          // skip_hl_seq off
  std::vector<std::vector<std::int32_t>> errorsSkipping;  // skip_hl_seq on
};

TEST(HlContextList, EachFaultOfTheHierarchyOnItsElement) {
  using E = std::vector<std::vector<std::int32_t>>;
  // An HL has children if another HL names its ID. In the case for 40, HL 2 names 3, so HL 1 keeps
  // child code 1 without a child and gets 36 too. Only the numbering errors 35, 42 and 43 vanish
  // when skipping. Numbering is measured from the previous HL: after a wrong first ID 2, the ID 3
  // is in sequence. After "A" even a numeric ID gets 42, as there is nothing to count from.
  const HlCase cases[] = {
      {"clean nested pair", true, {"HL*1**20*1", "HL*2*1*22*0"}, {}, {}},
      {"clean flat pair", false, {"HL*1**20*1", "HL*2*1*20*0"}, {}, {}},
      {"clean three levels, a second subscriber and provider", true,
       {"HL*1**20*1", "HL*2*1*22*1", "HL*3*2*23*0", "HL*4*1*22*0", "HL*5**20*1", "HL*6*5*22*0"}, {}, {}},
      {"40 parent ID against the structural parent", true, {"HL*1**20*1", "HL*2*3*22*0"},
       E{{1, 36, 4}, {2, 40, 2}}, E{{1, 36, 4}, {2, 40, 2}}},
      {"35 first ID not 1", true, {"HL*2**20*1", "HL*3*2*22*0"}, E{{1, 35, 1}}, {}},
      {"35 first ID not 1, flat", false, {"HL*2**20*0"}, E{{1, 35, 1}}, {}},
      {"43 not sequential", true, {"HL*1**20*1", "HL*3*1*22*0"}, E{{2, 43, 1}}, {}},
      {"43 not sequential, flat", false, {"HL*1**20*1", "HL*3*1*20*0"}, E{{2, 43, 1}}, {}},
      {"42 not numeric", true, {"HL*1**20*1", "HL*A*1*22*0"}, E{{2, 42, 1}}, {}},
      {"42 previous not numeric", true, {"HL*1**20*1", "HL*A*1*22*1", "HL*3*A*23*0"},
       E{{2, 42, 1}, {3, 42, 1}}, {}},
      {"36 child code 1 without children", false, {"HL*1**20*1"}, E{{1, 36, 4}}, E{{1, 36, 4}}},
      {"33 two candidates without structural parent", false, {"HL*1**20*1", "HL*1**20*1", "HL*2*1*20*0"},
       E{{2, 38, 2}, {3, 33, 2}}, E{{2, 38, 2}, {3, 33, 2}}},
      {"the structural parent wins over duplicate IDs", true, {"HL*1**20*1", "HL*1**20*1", "HL*2*1*22*0"}, {},
       {}},
      {"41 parent child code 0", true, {"HL*1**20*0", "HL*2*1*22*0"}, E{{2, 41, 4}}, E{{2, 41, 4}}},
      {"41 parent child code 0, flat", false, {"HL*1**20*0", "HL*2*1*20*0"}, E{{2, 41, 4}}, E{{2, 41, 4}}},
      {"41 before 36 and the numbering", true, {"HL*1**20*2", "HL*5*1*22*1"}, E{{2, 41, 4}}, E{{2, 41, 4}}},
      {"38 no parent by ID, flat", false, {"HL*1**20*1", "HL*2*5*20*0"}, E{{1, 36, 4}, {2, 38, 2}},
       E{{1, 36, 4}, {2, 38, 2}}},
      {"38 also without parent ID, flat", false, {"HL*1**20*0", "HL*2**20*0"}, E{{2, 38, 2}}, E{{2, 38, 2}}},
      {"34 parent ID matching nothing, nested", true, {"HL*1**20*1", "HL*2*1*22*0", "HL*3*9*20*0"},
       E{{3, 34, 2}}, E{{3, 34, 2}}},
      {"no parent, no parent ID, nested: no numbering test", true, {"HL*1**20*1", "HL*2*1*22*0", "HL*7**20*0"},
       {}, {}},
      {"36 no parent and no parent ID, nested", true, {"HL*1**20*1", "HL*2*1*22*0", "HL*3**20*1"},
       E{{3, 36, 4}}, E{{3, 36, 4}}},
      {"34 first HL with a parent ID", true, {"HL*1*7*20*0"}, E{{1, 34, 2}}, E{{1, 34, 2}}},
      {"37 first HL naming itself", false, {"HL*1*1*20*0"}, E{{1, 37, 2}}, E{{1, 37, 2}}},
      {"39 structural parent, no parent ID", true, {"HL*1**20*1", "HL*2**22*0"}, E{{1, 36, 4}, {2, 39, 2}},
       E{{1, 36, 4}, {2, 39, 2}}},
  };
  for (const HlCase& c : cases) {
    for (const bool skip : {false, true}) {
      // A new set for each run, so that nothing from the first validation can influence the
      // second.
      HlSet set(c.nested);
      for (const std::string& s : c.segments) set.Add(s);
      EXPECT_EQ(set.Validate(skip), skip ? c.errorsSkipping : c.errors) << c.name << (skip ? ", skipping" : "");
    }
  }
}

TEST(HlContextList, ErrorRecordNamesTheElementWithItsText) {
  HlSet set(true);
  set.Add("HL*1**20*1");
  // The structural parent is HL 1 but the text names 3, which gives 40. It comes second because HL
  // 1, now without a child, is reported first with 36.
  set.Add("HL*2*3*22*0");
  const std::vector<ErrorSet> errors = set.Errors();
  ASSERT_EQ(errors.size(), 2u);
  const ErrorSet& e = errors[1];
  // The second HL is at position 11, so its Index is 12.
  EXPECT_EQ(e.Index, HlSet::kFirstPosition + 2);
  EXPECT_EQ(e.Tag, "HL");
  EXPECT_EQ(e.Code, 40);
  EXPECT_EQ(e.Message, "Parent and child IDs don't match");
  EXPECT_EQ(e.ElementIndex, 2);
  EXPECT_EQ(e.CompositeIndex, 1);
  EXPECT_EQ(e.RepetitionIndex, 1);
  EXPECT_EQ(e.ETag, "734");
  EXPECT_EQ(e.LoopId, "2000B");
  EXPECT_EQ(e.Data, "3");  // the parent ID as sent, not a model number

  EXPECT_EQ(errors[0].Code, 36);
  EXPECT_EQ(errors[0].ETag, "736");
  EXPECT_EQ(errors[0].Data, "1");
  EXPECT_EQ(errors[0].LoopId, "2000A");
}

TEST(HlContextList, ErrorOnAnAbsentElementHasEmptyDataAndNoReference) {
  HlSet set(true);
  set.Add("HL*1**20*0");
  set.Add("HL*2*1*22");  // HL04 absent
  const std::vector<ErrorSet> errors = set.Errors();
  ASSERT_EQ(errors.size(), 1u);
  // The cause is the "0" in the parent's HL04, but the error is recorded on the child's own HL04.
  // That element is absent, so reference and data are empty and the parent's "0" does not appear.
  EXPECT_EQ(errors[0].Code, 41);
  EXPECT_EQ(errors[0].ElementIndex, 4);
  EXPECT_EQ(errors[0].ETag, "");
  EXPECT_EQ(errors[0].Data, "");

  HlSet first(false);
  first.Add("HL");  // no element at all: its empty parent ID names its own empty ID
  const std::vector<ErrorSet> bare = first.Errors();
  ASSERT_EQ(bare.size(), 1u);
  EXPECT_EQ(bare[0].Code, 37);
  EXPECT_EQ(bare[0].ETag, "");
  EXPECT_EQ(bare[0].Data, "");
}

TEST(HlContextList, ConstructionKeepsViewsOrdinalsAndTheLastModelParent) {
  HlSet set(true);
  for (const char* s : {"HL*1**20*1", "HL*2*1*22*1", "HL*3*2*23*0", "HL*4**20*1", "HL*5*4*22*0"}) set.Add(s);
  const HlContextList& list = set.List();
  ASSERT_EQ(list.size(), 5u);
  EXPECT_FALSE(list[0].Parent.has_value());
  // Parent is an index into the list, not an HL number: HL 2 points to entry 0.
  EXPECT_EQ(list[1].Parent, 0u);
  EXPECT_EQ(list[2].Parent, 1u);
  EXPECT_FALSE(list[3].Parent.has_value());
  EXPECT_EQ(list[4].Parent, 3u);  // the latest provider, not the first
  EXPECT_EQ(list[1].Id, "2");
  EXPECT_EQ(list[1].ParentId, "1");
  EXPECT_EQ(list[1].ChildCode, "1");
  EXPECT_EQ(list[1].Position, HlSet::kFirstPosition + 1);
  const FSet& model = set.Model();
  const Segment& b = model.GetSegment(model.GetTerm(testing::OrdinalOf(model, "HL_SubscriberHierarchicalLevel")).Id);
  // The ordinals come from the definition by element place: S[0] for HL01, S[1] for HL02 and S[3]
  // for HL04.
  EXPECT_EQ(list[1].IdOrdinal, b.S[0]);
  EXPECT_EQ(list[1].ParentIdOrdinal, b.S[1]);
  EXPECT_EQ(list[1].ChildCodeOrdinal, b.S[3]);
  EXPECT_TRUE(list.IsHipaa());

  // Clear must also forget the last HL seen for each model parent. Otherwise the subscriber added
  // next would be linked to an entry that is gone.
  set.List().Clear();
  EXPECT_EQ(set.List().size(), 0u);
  EXPECT_FALSE(set.List().IsHipaa());
  set.Add("HL*1**22*0");  // a subscriber whose provider was in the cleared set
  EXPECT_FALSE(set.List()[0].Parent.has_value());
}

TEST(HlContextList, PiecesTheTextDoesNotReachStayEmpty) {
  HlSet set(false);
  set.Add("HL*1");
  const HlContext& hl = set.List()[0];
  EXPECT_EQ(hl.Id, "1");
  EXPECT_NE(hl.IdOrdinal, 0);
  EXPECT_TRUE(hl.ParentId.empty());
  // The definition has an HL02, but the text does not reach it, so the ordinal stays 0. The
  // ordinal thus tells whether the element was present.
  EXPECT_EQ(hl.ParentIdOrdinal, 0);
  EXPECT_EQ(hl.ChildCodeOrdinal, 0);
}

// Blanks around the number and leading zeros are accepted, so " 7 " is 7 and "0012" is 12.
// 2147483648 is one above the 32-bit maximum and gives no value instead of a wrapped one.
TEST(HlContextList, GetIdIntReadsSignedIntegersOnly) {
  struct Case {
    const char* id;
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {{"1", 1}, {"0012", 12}, {" 7 ", 7}, {"-3", -3}, {"", std::nullopt},
                        {"A", std::nullopt}, {"1.0", std::nullopt}, {"2147483648", std::nullopt}};
  for (const Case& c : cases) {
    HlContext hl;
    hl.Id = c.id;
    EXPECT_EQ(hl.GetIdInt(), c.value) << c.id;
  }
}

// The third ID is what 2147483647 + 1 would become if it wrapped in 32 bits. Computed that way it
// would pass as the next number; it must get 43 like the jump from 1 to 2147483647.
TEST(HlContextList, NumberingAtTheTopOfTheIntegerRangeDoesNotWrap) {
  HlSet set(false);
  set.Add("HL*1**20*1");
  set.Add("HL*2147483647*1*20*1");
  set.Add("HL*-2147483648*2147483647*20*0");
  EXPECT_EQ(set.Validate(false), (std::vector<std::vector<std::int32_t>>{{2, 43, 1}, {3, 43, 1}}));
}

TEST(HlContextList, TextReachingAnElementTheDefinitionLacksFails) {
  const auto model = testing::LoadFixture("claim837.json");
  const Term& term = model->GetTerm(testing::OrdinalOf(*model, "HL_BillingProviderHierarchicalLevel"));
  // A copy, so that shortening it leaves the loaded model unchanged.
  Segment shortDefinition = model->GetSegment(term.Id);
  shortDefinition.S.resize(2);
  HlContextList list;
  // HL03 is cut but never read: two elements suffice for it.
  EXPECT_NO_THROW(list.Add("HL*1**20", shortDefinition, term, 0, U'*', -1));
  // The text reaches HL04, but the definition ends after two elements. The failure must come
  // before the HL is appended, which the size check below confirms.
  EXPECT_THROW(list.Add("HL*2*1*20*0", shortDefinition, term, 1, U'*', -1), std::out_of_range);
  EXPECT_EQ(list.size(), 1u);  // nothing half-added
  shortDefinition.S.clear();
  EXPECT_NO_THROW(list.Add("HL", shortDefinition, term, 2, U'*', -1));
  // "HL" has no element and needs no definition entry. The separator in "HL*" opens an empty first
  // element, which does need one.
  EXPECT_THROW(list.Add("HL*", shortDefinition, term, 3, U'*', -1), std::out_of_range);
}

TEST(HlContextList, MultiByteSeparatorCutsTheText) {
  const auto model = testing::LoadFixture("claim837.json");
  const Term& term = model->GetTerm(testing::OrdinalOf(*model, "HL_BillingProviderHierarchicalLevel"));
  // The two separators in a row leave HL02 empty, so the parent ID is present but has no text.
  const std::string text = "HL\u00A71\u00A7\u00A720\u00A71";
  HlContextList list;
  list.Add(text, model->GetSegment(term.Id), term, 0, U'\u00A7', -1);
  EXPECT_EQ(list[0].Id, "1");
  EXPECT_EQ(list[0].ParentId, "");
  EXPECT_EQ(list[0].ChildCode, "1");
}

// A model of depth levels of loops nested one in the other, each triggered
// by an HL: every HL's model parent is the HL of the level above.
std::unique_ptr<FSet> DeepHlModel(int depth, std::vector<std::int32_t>& hlOrdinals) {
  // Each level takes six ordinals in a row: the loop, its HL and four elements. Level 0 gets 100,
  // 101 and 102 to 105, and level 1 starts at 106. The ordinals of the HLs are returned in
  // hlOrdinals, outermost first.
  auto model = std::make_unique<FSet>();
  model->Elements.Put(1, Element{"628", 1, 12, "X12_AN"});
  const std::int32_t segmentId = 10;
  std::int32_t ordinal = 100;
  std::int32_t parentLoop = 0;
  std::vector<std::int32_t> elements;
  for (int level = 0; level < depth; ++level) {
    const std::int32_t loop = ordinal++;
    const std::int32_t hl = ordinal++;
    model->Terms.Put(loop, testing::MakeTerm(loop, TermType::Loop, 1000 + level, 2 * level, parentLoop, ">1"));
    model->Terms.Put(hl, testing::MakeTerm(hl, TermType::Segment, segmentId, 2 * level + 1, loop, "1"));
    for (int e = 0; e < 4; ++e) {
      const std::int32_t element = ordinal++;
      model->Terms.Put(element, testing::MakeTerm(element, TermType::Element, 1, 2 * level + 2, hl, "1"));
      // All levels share one HL segment definition, so the element ordinals of level 0 serve for
      // the whole model.
      if (level == 0) elements.push_back(element);
    }
    model->Groups.Put(1000 + level, Group{"L" + std::to_string(level), {hl}});
    // Hangs this loop into the group of the level above, which the previous pass has already
    // stored.
    if (level > 0) model->Groups.Find(1000 + level - 1)->S.push_back(loop);
    hlOrdinals.push_back(hl);
    parentLoop = loop;
  }
  model->Segments.Put(segmentId, Segment{"HL", 0, 0, {}, std::nullopt, elements});
  return model;
}

TEST(HlContextList, DeeplyNestedHlLoopsChainTheirParents) {
  constexpr int kDepth = 2000;
  std::vector<std::int32_t> ordinals;
  const auto model = DeepHlModel(kDepth, ordinals);
  std::vector<std::string> texts;
  // All texts are built before the first Add, since a vector that grew later could move the
  // strings the list points into. HL i names i - 1 as its parent; the first has none, and the last
  // has child code 0.
  for (int i = 1; i <= kDepth; ++i)
    texts.push_back("HL*" + std::to_string(i) + "*" + (i == 1 ? "" : std::to_string(i - 1)) + "*L*" +
                    (i == kDepth ? "0" : "1"));
  HlContextList list;
  for (int i = 0; i < kDepth; ++i) {
    const Term& term = model->GetTerm(ordinals[i]);
    list.Add(texts[i], model->GetSegment(term.Id), term, i, U'*', model->GetHLParent(term));
  }
  // Ends the test at the first broken link instead of printing up to 1999 of them.
  for (int i = 1; i < kDepth; ++i) ASSERT_EQ(list[i].Parent, static_cast<std::size_t>(i - 1)) << i;
  ValidationSet set;
  list.Validate(false, set, *model);
  EXPECT_EQ(set.ErrorsCount(), 0);
}

// Checks stay linear: a quadratic pass over these sets would not finish.
TEST(HlContextList, HundredThousandHlsInOneSet) {
  constexpr int kCount = 100000;
  const auto model = testing::LoadFixture("claim837.json");
  const Term& term = model->GetTerm(testing::OrdinalOf(*model, "HL_BillingProviderHierarchicalLevel"));
  const Segment& definition = model->GetSegment(term.Id);

  std::vector<std::string> star{"HL*1**20*1"};  // one parent of all, found by ID
  for (int i = 2; i <= kCount; ++i) star.push_back("HL*" + std::to_string(i) + "*1*20*0");
  HlContextList list;
  // With -1 as model parent there is no structural link, so 99,999 lookups by ID have to find HL
  // 1.
  for (int i = 0; i < kCount; ++i) list.Add(star[i], definition, term, i, U'*', -1);
  ValidationSet clean;
  list.Validate(false, clean, *model);
  EXPECT_EQ(clean.ErrorsCount(), 0);

  // Drops the views into the first texts before the list is filled again from position 0.
  list.Clear();
  const std::vector<std::string> same(kCount, "HL*1**20*0");  // every later HL a duplicate without parent
  for (int i = 0; i < kCount; ++i) list.Add(same[i], definition, term, i, U'*', -1);
  ValidationSet duplicates;
  list.Validate(false, duplicates, *model);
  // The first HL is valid without a parent. The other 99,999 name none and get 38 each.
  ASSERT_EQ(duplicates.ErrorsCount(), kCount - 1);
  EXPECT_EQ(duplicates.Errors().back().Code, 38);
}

}  // namespace
}  // namespace x12
