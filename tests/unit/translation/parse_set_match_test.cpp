// Matching segments to terms: the fixture inputs through the reading loop,
// the candidate list, the parse errors and their limit.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "parse_test_util.h"
#include "translation/errors_list.h"

namespace x12 {
namespace {

using testing::Drive;
using testing::FixtureClient;
using testing::NewParseSet;
using testing::ReadX12Fixture;
using testing::StarSeparators;

std::vector<std::int32_t> Ordinals(const testing::DriveOutcome& outcome) {
  std::vector<std::int32_t> out;
  for (const auto& m : outcome.Matched) out.push_back(m.Ordinal);
  return out;
}

// Every fixture input matches segment by segment as its model says; the
// ordinals are those of the fixture models (envelope: ISA 1, GS 26, GE 36, IEA 40).
TEST(ParseMatchTest, FixtureInputsMatchTheirTerms) {
  const struct {
    const char* file;
    std::vector<std::int32_t> ordinals;
  } cases[] = {
      {"po850_basic.x12", {1, 26, 100, 103, 108, 114, 119, 114, 128, 136, 139, 128, 148, 151, 36, 40}},
      // PER repeats at the top (108) and inside the N1 loop (122); the N1,
      // PO1 and PID loops start again; N3 and MEA repeat inside them.
      {"po850_repeats.x12",
       {1, 26, 100, 103, 108, 108, 114, 119, 119, 122, 122, 114, 114, 119, 128, 136, 139, 139, 136, 128, 128, 136,
        148, 151, 36, 40}},
      // HL loops told apart by HL03 (20: 129, 22: 152, 23: 167), a second
      // claim in a second subscriber, a second billing provider.
      {"claim837_nested_hl.x12",
       {1,   26,  100, 104, 110, 116, 122, 129, 134, 138, 144, 147, 152, 157, 160, 167, 172, 175, 182, 186, 198,
        200, 208, 198, 200, 152, 157, 160, 175, 186, 198, 200, 129, 138, 144, 147, 152, 157, 160, 212, 36,  40}},
      // Members of the unordered groups in any order: DTM 117, loop N1 (112,
      // N3 115), REF 107; then NTE 121 after MSG 124 in the second group.
      {"unordered_any_order.x12", {1, 26, 100, 103, 117, 112, 115, 107, 112, 117, 107, 124, 121, 126, 128, 36, 40}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ParseSet set = NewParseSet(FixtureClient());
    const auto outcome = Drive(ReadX12Fixture(c.file), set);
    EXPECT_FALSE(outcome.Failure) << *outcome.Failure;
    EXPECT_TRUE(set.Errors.empty());
    EXPECT_EQ(Ordinals(outcome), c.ordinals);
    // Every segment is in the map, in order, under its own index.
    ASSERT_TRUE(set.Data);
    ASSERT_EQ(set.Data->size(), outcome.Matched.size());
    for (std::size_t i = 0; i < set.Data->size(); ++i) {
      EXPECT_EQ((*set.Data)[i].Index, static_cast<std::int32_t>(i));
      EXPECT_EQ((*set.Data)[i].Ordinal, outcome.Matched[i].Ordinal);
    }
    EXPECT_TRUE(set.Candidates().empty());  // dropped after the SE
  }
}

TEST(ParseMatchTest, TheVersionOfSt03ChoosesTheModel) {
  auto client = FixtureClient();
  ParseSet set = NewParseSet(client);
  Drive(ReadX12Fixture("claim837_nested_hl.x12"), set);
  ASSERT_EQ(client->Requests.size(), 1u);
  EXPECT_EQ(client->Requests[0], (testing::FakeModelClient::Request{"X12", "HIPAA", "005010X222A1", "837", ""}));
}

TEST(ParseMatchTest, AMatchNarrowsAndExtendsTheCandidates) {
  ParseSet set = NewParseSet(FixtureClient());
  const Separators s = StarSeparators();
  MessageContext context;
  context.Format = "X12";
  context.Version = "004010";
  context.Agency = "ASC";
  context.MessageId = "850";
  set.StartParsing(context);
  const struct {
    const char* segment;
    std::vector<std::int32_t> candidates;
  } steps[] = {
      {"ST*850*0001", {100, 103, 108, 113, 127, 147, 151}},  // matched first: nothing dropped
      {"BEG*00*SA*1**20240101", {103, 108, 113, 127, 147, 151}},
      {"N1*ST*X", {119, 122, 113, 127, 147, 151}},  // the loop's other children go in front
      {"N1*BT*Y", {119, 122, 113, 127, 147, 151}},  // the loop matches again
      {"PER*IC", {122, 113, 127, 147, 151}},
      {"CTT*1", {147, 151}},  // a loop of its trigger alone adds nothing
  };
  std::int32_t index = 10;
  for (const auto& step : steps) {
    const std::string_view seg(step.segment);
    EXPECT_TRUE(set.Parse(index++, seg, seg.substr(0, seg.find('*')), s).Matched) << step.segment;
    EXPECT_EQ(set.Candidates(), step.candidates) << step.segment;
  }
}

TEST(ParseMatchTest, OutsideASetOnlyEnvelopeSegmentsMatch) {
  ParseSet set = NewParseSet(FixtureClient());
  const Separators s = StarSeparators();
  const struct {
    const char* tag;
    ParseResult result;
    const char* recordedTag;  // of the 102 record, when not matched
  } cases[] = {
      {"ISA", {true, 1}, nullptr}, {"TA1", {true, 19}, nullptr}, {"GS", {true, 26}, nullptr},
      {"GE", {true, 36}, nullptr}, {"IEA", {true, 40}, nullptr}, {"ST", {false, 0}, "ST"},
      {"isa", {false, 0}, "isa"},  {"N", {false, 0}, "N "},      {"", {false, 0}, "  "},
      {"ABCD", {false, 0}, "ABCD"},
  };
  std::int32_t index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const std::size_t errors = set.Errors.size();
    const std::size_t mapped = set.Data ? set.Data->size() : 0;
    const std::string segment = std::string(c.tag) + "*1";
    EXPECT_EQ(set.Parse(index, segment, c.tag, s), c.result);
    if (c.result.Matched) {
      EXPECT_EQ(set.Errors.size(), errors);
      EXPECT_EQ(set.Data->back(), (SegmentOrdinal{index, c.result.Ordinal}));
    } else {
      ASSERT_EQ(set.Errors.size(), errors + 1);
      const ErrorSet& e = set.Errors.back();
      EXPECT_EQ(e.Index, index + 1);
      EXPECT_EQ(e.Code, 102);
      EXPECT_EQ(e.Tag, c.recordedTag);
      EXPECT_EQ(e.Message, ErrorsList::GetMessage(102));
      EXPECT_EQ(set.Data ? set.Data->size() : 0, mapped);
    }
    ++index;
  }
}

TEST(ParseMatchTest, UnexpectedSegmentsAre102AtTheirOwnPositionAndUnmapped) {
  ParseSet set = NewParseSet(FixtureClient());
  const auto outcome = Drive(ReadX12Fixture("po850_unexpected_segment.x12"), set);
  const struct {
    std::int32_t index;
    const char* tag;
  } expected[] = {{5, "N "}, {6, "ZZZ"}, {7, "N1"}};  // N*X, ZZZ*1, N1*XX
  ASSERT_EQ(set.Errors.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const ErrorSet& e = set.Errors[i];
    EXPECT_EQ(e.Index, expected[i].index);
    EXPECT_EQ(e.Tag, expected[i].tag);
    EXPECT_EQ(e.Code, 102);
    EXPECT_EQ(e.Message, "Segment not expected at this position");
    EXPECT_EQ(e.ElementIndex, 0);
    EXPECT_EQ(e.ETag, "");
    EXPECT_FALSE(e.LoopId);
    EXPECT_FALSE(e.Data);
  }
  // The candidates stay as they were: the PO1 after them still matches.
  EXPECT_EQ(Ordinals(outcome), (std::vector<std::int32_t>{1, 26, 100, 103, 128, 151, 36, 40}));
  std::vector<std::int32_t> indexes;
  for (const auto& d : *set.Data) indexes.push_back(d.Index);
  EXPECT_EQ(indexes, (std::vector<std::int32_t>{0, 1, 2, 3, 7, 8, 9, 10}));
}

TEST(ParseMatchTest, AControlSegmentInsideASetIs202OnTheSegmentBefore) {
  ParseSet set = NewParseSet(FixtureClient());
  const auto outcome = Drive(ReadX12Fixture("po850_missing_se.x12"), set);
  ASSERT_EQ(set.Errors.size(), 1u);
  EXPECT_EQ(set.Errors[0].Code, 202);
  EXPECT_EQ(set.Errors[0].Index, 5);  // the PO1, 1-based; the GE is segment 5 counted from 0
  EXPECT_EQ(set.Errors[0].Message, "Transaction set trailer missing");
  EXPECT_EQ(set.Errors[0].Tag, "");
  // The GE is mapped to the envelope's GE; the IEA then finds no candidates.
  EXPECT_EQ(Ordinals(outcome), (std::vector<std::int32_t>{1, 26, 100, 103, 128, 36, 40}));
  EXPECT_EQ((*set.Data)[5], (SegmentOrdinal{5, 36}));
  EXPECT_TRUE(set.Candidates().empty());
}

TEST(ParseMatchTest, AnStInsideASetIs430ThenTheNewSetStarts) {
  ParseSet set = NewParseSet(FixtureClient());
  const auto outcome = Drive(ReadX12Fixture("po850_st_without_se.x12"), set);
  ASSERT_EQ(set.Errors.size(), 1u);
  EXPECT_EQ(set.Errors[0].Code, 430);
  EXPECT_EQ(set.Errors[0].Index, 6);
  EXPECT_EQ(Ordinals(outcome), (std::vector<std::int32_t>{1, 26, 100, 103, 128, 100, 103, 128, 151, 36, 40}));
}

TEST(ParseMatchTest, TheErrorListStopsOneAboveItsLimit) {
  const struct {
    std::int32_t maxErrors;
    std::size_t kept;
  } cases[] = {{10000, 10001}, {2, 3}, {0, 1}, {-1, 0}, {INT32_MIN, 0}};
  const Separators s = StarSeparators();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxErrors);
    ParseSet set = NewParseSet(FixtureClient(), c.maxErrors);
    MessageContext context;
    context.Format = "X12";
    context.Version = "004010";
    context.Agency = "ASC";
    context.MessageId = "850";
    set.StartParsing(context);
    std::int32_t index = 0;
    EXPECT_TRUE(set.Parse(index++, "ST*850*1", "ST", s).Matched);
    for (int i = 0; i < 10005; ++i) EXPECT_FALSE(set.Parse(index++, "ZZZ*1", "ZZZ", s).Matched);
    EXPECT_EQ(set.Errors.size(), c.kept);
    EXPECT_EQ(set.Data->size(), 1u);  // unexpected segments are never mapped
    // Matching segments still are, and a control segment still ends the set.
    EXPECT_EQ(set.Parse(index, "PO1*1*1", "PO1", s), (ParseResult{true, 128}));
    EXPECT_EQ(set.Data->back(), (SegmentOrdinal{index++, 128}));
    EXPECT_EQ(set.Parse(index, "GE*1*1", "GE", s), (ParseResult{true, 36}));
    EXPECT_EQ(set.Data->back(), (SegmentOrdinal{index++, 36}));
    EXPECT_TRUE(set.Candidates().empty());
    set.AddError(index, 430);
    set.AddError(index, "failure", 501);
    EXPECT_EQ(set.Errors.size(), c.kept);
  }
}

TEST(ParseMatchTest, ErrorsAreRecordedAtTheNextPosition) {
  ParseSet set = NewParseSet(FixtureClient());
  set.AddError(4, 430);
  set.AddError(6, "Segment ordinal 3 is duplicate.", 501);
  set.AddError(INT32_MAX, 431);  // wraps rather than overflow
  ASSERT_EQ(set.Errors.size(), 3u);
  EXPECT_EQ(set.Errors[0].Index, 5);
  EXPECT_EQ(set.Errors[0].Message, "ST segment is misplaced");
  EXPECT_EQ(set.Errors[1].Index, 7);
  EXPECT_EQ(set.Errors[1].Code, 501);
  EXPECT_EQ(set.Errors[1].Message, "Segment ordinal 3 is duplicate.");
  EXPECT_EQ(set.Errors[1].Tag, "");
  EXPECT_FALSE(set.Errors[1].LoopId);
  EXPECT_EQ(set.Errors[2].Index, INT32_MIN);
  // The by-code form takes no segment or element code.
  EXPECT_EQ(testing::FailureOf([&] { set.AddError(1, 102); }), "Can't be error code for segment or element");
}

TEST(ParseMatchTest, AnIndexIsMappedOnce) {
  ParseSet set;
  EXPECT_FALSE(set.Data);
  set.AddToMap(3, 7);
  ASSERT_TRUE(set.Data);
  EXPECT_GE(set.Data->capacity(), 512u);
  EXPECT_EQ(testing::FailureOf([&] { set.AddToMap(3, 8); }), "Segment ordinal 8 is duplicate.");
  set.AddToMap(1, 9);  // out of order but new
  EXPECT_EQ(testing::FailureOf([&] { set.AddToMap(1, 10); }), "Segment ordinal 10 is duplicate.");
  EXPECT_EQ(testing::FailureOf([&] { set.AddToMap(3, -4); }), "Segment ordinal -4 is duplicate.");
  // Above all before, then again, then between.
  set.AddToMap(5, 11);
  EXPECT_EQ(testing::FailureOf([&] { set.AddToMap(5, 12); }), "Segment ordinal 12 is duplicate.");
  set.AddToMap(4, 13);
  set.AddToMap(6, 14);
  EXPECT_EQ(testing::FailureOf([&] { set.AddToMap(4, 15); }), "Segment ordinal 15 is duplicate.");
  EXPECT_EQ(*set.Data, (std::vector<SegmentOrdinal>{{3, 7}, {1, 9}, {5, 11}, {4, 13}, {6, 14}}));
}

TEST(ParseMatchTest, LookupFailuresPropagateAndChangeNothing) {
  ParseSet set = NewParseSet(FixtureClient());
  set.SetCandidates({999});
  EXPECT_EQ(testing::FailureOf([&] { set.Parse(0, "N1*ST", "N1", StarSeparators()); }),
            "No term defined for id = 999");
  EXPECT_EQ(set.Candidates(), (std::vector<std::int32_t>{999}));
  EXPECT_FALSE(set.Data);
  EXPECT_TRUE(set.Errors.empty());
  set.Format.reset();
  EXPECT_THROW(set.Parse(0, "ISA*1", "ISA", StarSeparators()), ArgumentError);
}

}  // namespace
}  // namespace x12
