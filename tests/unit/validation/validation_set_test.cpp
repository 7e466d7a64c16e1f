/*
 * Exercises ValidationSet as the collector of a validation run: it holds the tree of interchanges,
 * groups and messages and the flat list of errors found along the way. The tree tests go through
 * OpenEnvelope, AddGroup and AddMessage, which rely on the CurrentEnvelope, CurrentGroup and
 * CurrentMessage pointers to decide whether a segment is in place; a misplaced one is recorded as
 * an error, a malformed one fails to the caller. The lookup and AddError tests share the small
 * model from LoopModel. The last tests cover Errors(), which sorts the records when read and has
 * to sort again after a later addition.
 */
#include "validation/validation_set.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "model/model_test_util.h"
#include "translation/errors_list.h"
#include "validation/envelope_segments.h"

namespace x12 {
namespace {

using testing::ControlSegment;
using testing::FailureOf;
using testing::IsaValues;
using testing::Join;
using testing::MakeTerm;
using testing::StarSeparators;
using testing::StSegment;

const std::string kIsa = Join("ISA", IsaValues());
// The tests depend on the last element, the version: AddGroup fails on a GS without it.
const std::string kGs = "GS*PO*SENDER*RECEIVER*20210101*1200*17*X*005010";
const std::string kSt = "ST*850*0001";

// Reads through Errors(), so the codes come in sorted order, not in the order they were recorded.
std::vector<std::int32_t> CodesOf(ValidationSet& set) {
  std::vector<std::int32_t> codes;
  for (const ErrorSet& e : set.Errors()) codes.push_back(e.Code);
  return codes;
}

// ---- Construction and the context tree

TEST(ValidationSet, StartsEmpty) {
  ValidationSet set;
  EXPECT_TRUE(set.Errors().empty());
  EXPECT_EQ(set.ErrorsCount(), 0);
  EXPECT_EQ(set.DataCount(), 0);
  EXPECT_FALSE(set.Ack().has_value());
  EXPECT_FALSE(set.StoppedAtLimit);
  EXPECT_TRUE(set.Envelopes.empty());
  EXPECT_EQ(set.CurrentEnvelope, nullptr);
  EXPECT_EQ(set.CurrentGroup, nullptr);
  EXPECT_EQ(set.CurrentMessage, nullptr);

  set.SetDataCount(12);
  // An empty acknowledgment counts as set; it is not the same as the nullopt a new set starts
  // with.
  set.SetAck("");
  EXPECT_EQ(set.DataCount(), 12);
  EXPECT_EQ(set.Ack(), std::optional<std::string>(""));
}

// Wraps the three opening calls with fixed segment texts, so that a test states little more than
// positions. The calls must run from the outside in: interchange, group, message. Closing has no
// helper; the tests set the matching Current pointer to null, as the reader of a trailer segment
// would.
class ValidationSetTree : public ::testing::Test {
 protected:
  void OpenInterchange(std::int32_t position) {
    set.OpenEnvelope(position, kIsa, ControlSegment("ISA"), StarSeparators());
  }
  // The contexts keep views into the segment texts: literals and the texts
  // above outlive them.
  bool AddGroup(std::int32_t position, std::string_view gs = kGs) {
    return set.AddGroup(position, gs, ControlSegment("GS"), StarSeparators());
  }
  bool AddMessage(std::int32_t position, std::string_view st = kSt, std::string key = "850 key") {
    return set.AddMessage(position, st, StSegment(), StarSeparators(), key);
  }
  ValidationSet set;
};

TEST_F(ValidationSetTree, OpensInterchangesInInputOrder) {
  OpenInterchange(0);
  OpenInterchange(5);
  ASSERT_EQ(set.Envelopes.size(), 2u);
  // Envelopes owns the contexts, and CurrentEnvelope is a plain pointer to the one opened last.
  EXPECT_EQ(set.CurrentEnvelope, set.Envelopes.back().get());
  EXPECT_EQ(set.Envelopes[0]->Header.Position, 0);
  EXPECT_EQ(set.Envelopes[1]->Header.Position, 5);
}

TEST_F(ValidationSetTree, AddGroupOpensAGroupInTheOpenInterchange) {
  OpenInterchange(0);
  EXPECT_TRUE(AddGroup(1));
  // Clearing the pointer is what ends a group; the context itself stays in Groups. Without this
  // line the next AddGroup would be refused with 424.
  set.CurrentGroup = nullptr;  // GE
  EXPECT_TRUE(AddGroup(3));
  const auto& groups = set.CurrentEnvelope->Groups;
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(set.CurrentGroup, groups[1].get());
  EXPECT_EQ(groups[0]->Header.Position, 1);
  EXPECT_EQ(groups[1]->Header.Position, 3);
  EXPECT_EQ(set.ErrorsCount(), 0);
}

TEST_F(ValidationSetTree, AddGroupRecords424WhenMisplaced) {
  // Before any ISA.
  EXPECT_FALSE(AddGroup(0));
  EXPECT_EQ(set.CurrentGroup, nullptr);

  // While a group is open.
  OpenInterchange(1);
  ASSERT_TRUE(AddGroup(2));
  GroupErrorContext* const open = set.CurrentGroup;
  EXPECT_FALSE(AddGroup(3));
  EXPECT_EQ(set.CurrentGroup, open);
  EXPECT_EQ(set.CurrentEnvelope->Groups.size(), 1u);

  // After the IEA, before the next ISA; the group was never closed.
  set.CurrentEnvelope = nullptr;
  // Both reasons apply at once, and still just one error is recorded for the call.
  EXPECT_FALSE(AddGroup(5));

  // In the next interchange: the unclosed group still counts as open.
  OpenInterchange(6);
  EXPECT_FALSE(AddGroup(7));
  EXPECT_TRUE(set.CurrentEnvelope->Groups.empty());

  EXPECT_EQ(CodesOf(set), (std::vector<std::int32_t>{424, 424, 424, 424}));
  std::vector<std::int32_t> indexes;
  for (const ErrorSet& e : set.Errors()) {
    indexes.push_back(e.Index);
    EXPECT_EQ(e.Message, "Invalid Interchange Content (e.g., Invalid GS segment)");
  }
  // An error index is the segment position plus one: the refused positions 0, 3, 5 and 7 give 1,
  // 4, 6 and 8. The accepted group at position 2 leaves no record.
  EXPECT_EQ(indexes, (std::vector<std::int32_t>{1, 4, 6, 8}));
}

TEST_F(ValidationSetTree, AddGroupPassesTheContextsFailureOnAndStoresNothing) {
  OpenInterchange(0);
  // The first text has an empty version element and the second lacks it altogether; both count as
  // missing. Unlike a misplaced GS, this ends in a failure for the caller and not in an error
  // record.
  EXPECT_EQ(FailureOf([&] { AddGroup(1, "GS*PO*S*R*20210101*1200*17*X*"); }), "No version found in GS.");
  EXPECT_EQ(FailureOf([&] { AddGroup(1, "GS*PO*S*R*20210101*1200*17*X"); }), "No version found in GS.");
  // The failure must leave the set as it was. Were CurrentGroup already changed, the retry at the
  // end would be refused as a second open group.
  EXPECT_EQ(set.CurrentGroup, nullptr);
  EXPECT_TRUE(set.CurrentEnvelope->Groups.empty());
  EXPECT_EQ(set.ErrorsCount(), 0);
  EXPECT_TRUE(AddGroup(2));  // and the next GS opens normally
}

TEST_F(ValidationSetTree, AddMessageOpensASetInTheOpenGroup) {
  OpenInterchange(0);
  ASSERT_TRUE(AddGroup(1));
  {
    std::string key = "850|005010|X";  // the caller's text goes away
    // The helper takes the key by value, so the string handed to the set is gone once the call
    // returns. The check on MessageKey below therefore holds only if the context keeps its own
    // copy, in contrast to the segment text, which it merely views.
    EXPECT_TRUE(AddMessage(2, kSt, key));
    key.assign(key.size(), '#');
  }
  set.CurrentMessage = nullptr;  // SE
  EXPECT_TRUE(AddMessage(4, "ST*850*0002", "850|005010|X"));
  const auto& messages = set.CurrentGroup->Messages;
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(set.CurrentMessage, messages[1].get());
  EXPECT_EQ(messages[0]->MessageKey, "850|005010|X");
  EXPECT_EQ(messages[0]->ControlNumber, "0001");
  EXPECT_EQ(messages[1]->ControlNumber, "0002");
  EXPECT_EQ(messages[1]->Header.Position, 4);
}

TEST_F(ValidationSetTree, AddMessageRecords202BeforeTheMissingGroups213) {
  // No group: 213.
  EXPECT_FALSE(AddMessage(0));
  OpenInterchange(1);
  EXPECT_FALSE(AddMessage(2));
  EXPECT_EQ(set.CurrentMessage, nullptr);

  // An open set: 202, and the open set stays open.
  ASSERT_TRUE(AddGroup(3));
  ASSERT_TRUE(AddMessage(4));
  MessageErrorContext* const open = set.CurrentMessage;
  EXPECT_FALSE(AddMessage(5));
  EXPECT_EQ(set.CurrentMessage, open);

  // An open set with no open group: still 202.
  set.CurrentGroup = nullptr;
  // Both conditions for an error hold now. Getting 202 shows that the open set is tested before
  // the missing group.
  EXPECT_FALSE(AddMessage(6));
  EXPECT_EQ(set.Envelopes[0]->Groups[0]->Messages.size(), 1u);

  // The positions rise from call to call, so the sorted list matches the order of the calls: 0, 2,
  // 5 and 6 become the indexes 1, 3, 6 and 7.
  std::vector<std::pair<std::int32_t, std::int32_t>> recorded;
  for (const ErrorSet& e : set.Errors()) recorded.emplace_back(e.Code, e.Index);
  EXPECT_EQ(recorded, (std::vector<std::pair<std::int32_t, std::int32_t>>{{213, 1}, {213, 3}, {202, 6}, {202, 7}}));
  EXPECT_EQ(set.Errors()[0].Message, "Transaction set not in functional group");
  EXPECT_EQ(set.Errors()[2].Message, "Transaction set trailer missing");
}

TEST_F(ValidationSetTree, AddMessagePassesTheContextsFailuresOnAndStoresNothing) {
  OpenInterchange(0);
  ASSERT_TRUE(AddGroup(1));
  // This text lacks both the message ID and the control number, and the control number is the one
  // reported. The message ID is complained about only once a control number is there, as in the
  // last of the four cases.
  EXPECT_EQ(FailureOf([&] { AddMessage(2, "ST**"); }), "No control number found in ST.");
  EXPECT_EQ(FailureOf([&] { AddMessage(2, "ST"); }), "No control number found in ST.");
  EXPECT_EQ(FailureOf([&] { AddMessage(2, "ST*850"); }), "No control number found in ST.");
  EXPECT_EQ(FailureOf([&] { AddMessage(2, "ST**0001"); }), "No message ID found in ST.");
  EXPECT_EQ(set.CurrentMessage, nullptr);
  EXPECT_TRUE(set.CurrentGroup->Messages.empty());
  EXPECT_EQ(set.ErrorsCount(), 0);
}

// ---- Recording errors against a model

// Loop 1000A (ordinal 100) triggered by N1 (101) holds the element 98
// (102), the composite C040 (103), an unordered group (107) with a REF
// (108) and the loop 2000 (109) triggered by HL (110). Outside any loop:
// REF (104), the one-letter N (105) and a segment without a tag (106).
FSet LoopModel() {
  // Each table is keyed by its own numbers, and a term points into the table of its type: term 101
  // is a Segment with id 10, hence N1. The fifth argument of MakeTerm is the parent ordinal, 0 for
  // a term outside any loop. Segment 13 serves two terms, 104 at the top and 108 below the
  // unordered group, so the loop has to be found through the term and not the segment.
  FSet m;
  m.Segments.Put(10, Segment{"N1", 0, 0, {}, {}, {102, 103}});
  m.Segments.Put(11, Segment{"N", 0, 0, {}, {}, {}});
  m.Segments.Put(12, Segment{"", 0, 0, {}, {}, {}});
  m.Segments.Put(13, Segment{"REF", 0, 0, {}, {}, {}});
  m.Segments.Put(14, Segment{"HL", 0, 0, {}, {}, {}});
  m.Elements.Put(20, Element{"98", 2, 3, "X12_ID"});
  m.Composites.Put(30, Composite{"C040", {}, {}});
  // The loop's group lists 101 first, the N1 that gives loop term 100 its segment tag.
  m.Groups.Put(40, Group{"1000A", {101, 107, 109}});
  m.Groups.Put(41, Group{"ALL", {108}});
  m.Groups.Put(42, Group{"2000", {110}});
  m.Terms.Put(100, MakeTerm(100, TermType::Loop, 40, 1, 0, ">1"));
  m.Terms.Put(101, MakeTerm(101, TermType::Segment, 10, 2, 100, "1"));
  m.Terms.Put(102, MakeTerm(102, TermType::Element, 20, 3, 101, "1"));
  m.Terms.Put(103, MakeTerm(103, TermType::Composite, 30, 3, 101, "1"));
  m.Terms.Put(104, MakeTerm(104, TermType::Segment, 13, 1, 0, "1"));
  m.Terms.Put(105, MakeTerm(105, TermType::Segment, 11, 1, 0, "1"));
  m.Terms.Put(106, MakeTerm(106, TermType::Segment, 12, 1, 0, "1"));
  m.Terms.Put(107, MakeTerm(107, TermType::All, 41, 2, 100, "1"));
  m.Terms.Put(108, MakeTerm(108, TermType::Segment, 13, 3, 107, "1"));
  m.Terms.Put(109, MakeTerm(109, TermType::Loop, 42, 2, 100, ">1"));
  m.Terms.Put(110, MakeTerm(110, TermType::Segment, 14, 3, 109, "1"));
  return m;
}

TEST(ValidationSetLookups, NameTheSegmentTheLoopAndTheElement) {
  const FSet model = LoopModel();
  struct Case {
    std::int32_t ordinal;
    const char* tag;
    std::optional<std::string> loopId;
  };
  const Case cases[] = {
      {100, "N1", "1000A"},  // a loop names its trigger segment, and itself as the loop
      {109, "HL", "2000"},
      {101, "N1", "1000A"},
      {110, "HL", "2000"},
      {108, "REF", "1000A"},  // through the unordered group
      {104, "REF", std::nullopt},
      {105, "N", std::nullopt},
      {106, "", std::nullopt},
  };
  // The tags come back unpadded here, a single N and an empty string. Padding to two characters
  // belongs to AddError.
  for (const Case& c : cases) {
    EXPECT_EQ(ValidationSet::GetSegmentTag(c.ordinal, model), c.tag) << c.ordinal;
    const std::optional<std::string_view> loopId = ValidationSet::GetLoopId(c.ordinal, model);
    EXPECT_EQ(loopId ? std::optional<std::string>(*loopId) : std::nullopt, c.loopId) << c.ordinal;
  }

  EXPECT_EQ(ValidationSet::GetElementTag(102, model), std::optional<std::string_view>("98"));
  EXPECT_EQ(ValidationSet::GetElementTag(103, model), std::optional<std::string_view>("C040"));
  EXPECT_EQ(ValidationSet::GetElementTag(101, model), std::nullopt);  // a segment is no element
  EXPECT_EQ(ValidationSet::GetElementTag(100, model), std::nullopt);
  // An ordinal of 0 or less stands for no element and simply yields no tag. A positive ordinal
  // that the model lacks, such as 998 in the next test, is a failure instead.
  EXPECT_EQ(ValidationSet::GetElementTag(0, model), std::nullopt);
  EXPECT_EQ(ValidationSet::GetElementTag(-5, model), std::nullopt);  // no term is read
}

TEST(ValidationSetLookups, FailuresNameWhatTheModelLacksAndAddNothing) {
  FSet model = LoopModel();
  // Both terms exist but point at definitions that do not. The 98 is a table key here; the element
  // whose tag is 98 sits under key 20.
  model.Terms.Put(111, MakeTerm(111, TermType::Segment, 99, 1, 0, "1"));
  model.Terms.Put(112, MakeTerm(112, TermType::Element, 98, 2, 101, "1"));
  ValidationSet set;
  // In this short form the third argument is the error code, not an element ordinal. The longer
  // calls below pass the element ordinal in that place.
  EXPECT_EQ(FailureOf([&] { set.AddError(999, 0, 102, model); }), "No term defined for id = 999");
  EXPECT_EQ(FailureOf([&] { set.AddError(111, 0, 102, model); }), "No segment defined for id = 99");
  EXPECT_EQ(FailureOf([&] { set.AddError(101, 0, 998, 0, -1, 0, 15, std::nullopt, model); }),
            "No term defined for id = 998");
  EXPECT_EQ(FailureOf([&] { set.AddError(101, 0, 112, 0, -1, 0, 15, std::nullopt, model); }),
            "No element defined for id = 98");
  // The model is consulted before anything is stored, so a failed call leaves no half-filled
  // record behind.
  EXPECT_EQ(set.ErrorsCount(), 0);
}

TEST(ValidationSetAddError, SegmentFormPadsTheTagAndCarriesTheLoop) {
  const FSet model = LoopModel();
  struct Case {
    std::int32_t ordinal;
    std::int32_t code;
    const char* tag;
    std::optional<std::string> loopId;
  };
  // Tags shorter than two characters are filled up with blanks: N becomes N and one blank, the
  // empty tag becomes two blanks, while HL and REF stay as they are.
  const Case cases[] = {
      {100, 104, "N1", "1000A"},  // a loop term: its trigger's tag, its own id
      {109, 103, "HL", "2000"},
      {101, 105, "N1", "1000A"},
      {104, 102, "REF", std::nullopt},
      {105, 102, "N ", std::nullopt},
      {106, 102, "  ", std::nullopt},
  };
  for (const Case& c : cases) {
    ValidationSet set;
    set.AddError(c.ordinal, 6, c.code, model);
    ASSERT_EQ(set.ErrorsCount(), 1);
    const ErrorSet& e = set.Errors()[0];
    // Position 6 is stored as index 7.
    EXPECT_EQ(e.Index, 7);
    EXPECT_EQ(e.Code, c.code);
    EXPECT_EQ(e.Message, ErrorsList::GetMessage(c.code));
    EXPECT_EQ(e.Tag, c.tag) << c.ordinal;
    EXPECT_EQ(e.LoopId, c.loopId) << c.ordinal;
    EXPECT_EQ(e.ElementIndex, 0);
    EXPECT_EQ(e.CompositeIndex, 0);
    EXPECT_EQ(e.RepetitionIndex, 0);
    EXPECT_EQ(e.ETag, "");
    EXPECT_FALSE(e.Data.has_value());
  }
}

TEST(ValidationSetAddError, ElementFormCountsFromOneAndKeepsTheSegmentsLoop) {
  const FSet model = LoopModel();
  ValidationSet set;
  // The arguments are segment ordinal, segment position, element ordinal, element position,
  // component position, repetition, code, data and model. Positions count from zero and are stored
  // plus one, so a component position of -1 becomes composite index 0, meaning the element as a
  // whole.
  set.AddError(101, 3, 102, 0, -1, 0, 15, "ABCD", model);
  // Element position 1 and component position 2 become 2 and 3, whereas the repetition 3 is not
  // shifted.
  set.AddError(101, 3, 103, 1, 2, 3, 17, std::nullopt, model);
  set.AddError(105, 8, 0, 4, -1, 0, 11, "", model);
  // Recorded last but read first among the records of its segment, because the segment form leaves
  // the element index at 0.
  set.AddError(101, 3, 107, model);
  const std::vector<ErrorSet>& errors = set.Errors();
  ASSERT_EQ(errors.size(), 4u);

  const ErrorSet& segment = errors[0];  // element index 0 sorts first
  EXPECT_EQ(segment.Code, 107);
  EXPECT_EQ(segment.ElementIndex, 0);

  const ErrorSet& simple = errors[1];
  EXPECT_EQ(simple.Index, 4);
  EXPECT_EQ(simple.Tag, "N1");
  EXPECT_EQ(simple.LoopId, std::optional<std::string>("1000A"));
  EXPECT_EQ(simple.LoopId, segment.LoopId);
  EXPECT_EQ(simple.ETag, "98");
  EXPECT_EQ(simple.ElementIndex, 1);
  EXPECT_EQ(simple.CompositeIndex, 0);
  EXPECT_EQ(simple.RepetitionIndex, 0);
  EXPECT_EQ(simple.Code, 15);
  EXPECT_EQ(simple.Message, "The length of data element is longer than the maximum");
  EXPECT_EQ(simple.Data, std::optional<std::string>("ABCD"));

  const ErrorSet& component = errors[2];
  EXPECT_EQ(component.ETag, "C040");
  EXPECT_EQ(component.ElementIndex, 2);
  EXPECT_EQ(component.CompositeIndex, 3);
  EXPECT_EQ(component.RepetitionIndex, 3);  // stored as given
  EXPECT_FALSE(component.Data.has_value());

  const ErrorSet& noElement = errors[3];
  EXPECT_EQ(noElement.Index, 9);
  EXPECT_EQ(noElement.Tag, "N ");
  EXPECT_FALSE(noElement.LoopId.has_value());
  EXPECT_EQ(noElement.ETag, "");  // ordinal 0: no element tag
  EXPECT_EQ(noElement.ElementIndex, 5);
  // Empty data is kept as a value of its own, apart from the nullopt of the component record
  // above.
  EXPECT_EQ(noElement.Data, std::optional<std::string>(""));
}

// ---- Sorting once

ErrorSet At(std::int32_t index, std::int32_t elementIndex, std::int32_t code) {
  ErrorSet e;
  e.Index = index;
  e.ElementIndex = elementIndex;
  e.Code = code;
  return e;
}

std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> KeysOf(ValidationSet& set) {
  std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> keys;
  for (const ErrorSet& e : set.Errors()) keys.emplace_back(e.Index, e.ElementIndex, e.Code);
  return keys;
}

// The three records at 3/2 carry the codes 17, 15 and 11 in falling order and must stay that way,
// which rules out the code as a further sort key.
TEST(ValidationSetErrors, SortByIndexThenElementIndexKeepingTheOrderOfEqualKeys) {
  ValidationSet set;
  set.AddError(At(9, 0, 423));  // a header error found at the end
  set.AddError(At(3, 2, 17));
  set.AddError(At(3, 0, 107));
  set.AddError(At(3, 2, 15));
  set.AddError(At(1, 0, 410));
  set.AddError(At(3, 2, 11));
  set.AddError(At(1, 0, 411));
  // Compared as unsigned, -1 would be the largest element index and end up behind the records at
  // 3/2.
  set.AddError(At(3, -1, 1));  // compared as signed numbers
  set.AddError(At(-2, 5, 2));
  using K = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
  const std::vector<K> sorted = {{-2, 5, 2}, {1, 0, 410}, {1, 0, 411}, {3, -1, 1}, {3, 0, 107},
                                 {3, 2, 17}, {3, 2, 15},  {3, 2, 11},  {9, 0, 423}};
  EXPECT_EQ(KeysOf(set), sorted);
  EXPECT_EQ(KeysOf(set), sorted);  // a second read leaves the order as it is
  EXPECT_EQ(set.ErrorsCount(), 9);
}

TEST(ValidationSetErrors, AnAdditionAfterAReadSortsAgain) {
  ValidationSet set;
  set.AddError(At(5, 0, 202));
  set.AddError(At(2, 0, 213));
  // Keeps the address of the list, not of an element: additions may move the elements, but the
  // list itself has to remain the same object.
  const std::vector<ErrorSet>* first = &set.Errors();
  EXPECT_EQ(first->front().Index, 2);

  set.AddError(At(1, 0, 424));
  set.AddError(At(5, 0, 203));  // equal keys: after the 202 added earlier
  using K = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
  EXPECT_EQ(KeysOf(set), (std::vector<K>{{1, 0, 424}, {2, 0, 213}, {5, 0, 202}, {5, 0, 203}}));
  EXPECT_EQ(&set.Errors(), first);  // sorted in place

  // The other forms clear the flag too.
  const FSet model = LoopModel();
  // Position -1 gives index 0, which puts this record ahead of all others. The next call yields
  // 1/1, behind the 424 at 1/0, and so lands in third place.
  set.AddError(104, -1, 102, model);
  set.AddError(101, 0, 102, 0, -1, 0, 15, std::nullopt, model);
  EXPECT_EQ(KeysOf(set).front(), K(0, 0, 102));
  EXPECT_EQ(std::get<0>(KeysOf(set)[2]), 1);
  EXPECT_EQ(set.Errors()[2].Code, 15);
}

TEST(ValidationSetErrors, EqualKeysComeOutInRecordingOrderWhateverTheirNumber) {
  // Enough records for the sort to take its merging path.
  ValidationSet set;
  // 7 and 3 have no common factor, so all 21 key pairs occur, each with 23 or 24 records. The code
  // grows with i and so preserves the recording order.
  for (std::int32_t i = 0; i < 500; ++i) set.AddError(At(i % 7, i % 3, 1000 + i));
  // One slot for each key pair, numbered Index * 3 + ElementIndex: 0/0 is slot 0 and 6/2 is slot
  // 20. The -1 lies below every code, so the first record of a pair passes.
  std::vector<std::int32_t> previous(21, -1);
  const std::vector<ErrorSet>& errors = set.Errors();
  for (std::size_t i = 1; i < errors.size(); ++i) {
    const ErrorSet& a = errors[i - 1];
    const ErrorSet& b = errors[i];
    // Neighbours with equal keys are allowed here; whether they kept their recording order is left
    // to the loop that follows.
    const bool ordered = a.Index < b.Index || (a.Index == b.Index && a.ElementIndex <= b.ElementIndex);
    EXPECT_TRUE(ordered) << i;
  }
  for (const ErrorSet& e : errors) {
    std::int32_t& last = previous[static_cast<std::size_t>(e.Index * 3 + e.ElementIndex)];
    EXPECT_GT(e.Code, last);
    last = e.Code;
  }
}

}  // namespace
}  // namespace x12
