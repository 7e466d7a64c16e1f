// The parse state matches segment and loop candidates through what it
// learnt of them (the definition, the follow-ups, an index of the code
// lists) instead of asking FSet::TryMatch. Its answers, the candidate list
// it leaves and its failures must be TryMatch's, for any segment; and what
// it learnt must follow the model through a merge.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "parse_test_util.h"

namespace x12 {
namespace {

using namespace testing;

Term MakeTerm(std::int32_t ordinal, TermType kind, std::int32_t id, std::int32_t level, std::int32_t parent) {
  return testing::MakeTerm(ordinal, kind, id, level, parent, ">1", "T" + std::to_string(ordinal));
}

// Identifying code lists of every sort: lower case, a code holding non-ASCII
// letters that upper-case to ASCII, codes longer than a packed key, an empty
// list, a list naming no code entry, HL identified by its third element,
// and a tag longer than three characters.
std::unique_ptr<FSet> Model() {
  auto m = FSet::CreateInstance("X12");
  m->Codes.Put(1, Code{",41,40,85,IL,pr,\xC4\xB1" "D,LONGCODE99,00,01,", std::nullopt});
  m->Codes.Put(2, Code{",1,2,", std::nullopt});
  m->Codes.Put(3, Code{",20,22,23,", std::nullopt});
  m->Codes.Put(4, Code{"", std::nullopt});
  m->Codes.Put(5, Code{",D8,RD8,", std::nullopt});
  m->Segments.Put(1001, Segment{"NM1", 1, 2, {}, {}, {}});
  m->Segments.Put(1002, Segment{"HL", 3, 2, {}, {}, {}});
  m->Segments.Put(1003, Segment{"REF", 4, 9, {}, {}, {}});  // 9 names no code list
  m->Segments.Put(1004, Segment{"DTP", 0, 5, {}, {}, {}});
  m->Segments.Put(1005, Segment{"N3", 0, 0, {}, {}, {}});
  m->Segments.Put(1006, Segment{"LONGTAG", 1, 0, {}, {}, {}});
  m->Groups.Put(2001, Group{"L1", {111, 112, 113}});
  m->Groups.Put(2002, Group{"L2", {121}});
  m->Groups.Put(2003, Group{"G1", {131, 120, 132}});
  const Term terms[] = {
      MakeTerm(101, TermType::Segment, 1001, 1, 0), MakeTerm(102, TermType::Segment, 1002, 1, 0),
      MakeTerm(103, TermType::Segment, 1003, 1, 0), MakeTerm(104, TermType::Segment, 1004, 1, 0),
      MakeTerm(105, TermType::Segment, 1005, 1, 0), MakeTerm(106, TermType::Segment, 1006, 1, 0),
      MakeTerm(110, TermType::Loop, 2001, 1, 0),    MakeTerm(111, TermType::Segment, 1002, 2, 110),
      MakeTerm(112, TermType::Segment, 1001, 2, 110), MakeTerm(113, TermType::Segment, 1004, 2, 110),
      MakeTerm(120, TermType::Loop, 2002, 2, 130),  MakeTerm(121, TermType::Segment, 1003, 3, 120),
      MakeTerm(130, TermType::All, 2003, 1, 0),     MakeTerm(131, TermType::Segment, 1005, 2, 130),
      MakeTerm(132, TermType::Segment, 1001, 2, 130),
  };
  for (const Term& t : terms) m->Terms.Put(t.O, t);
  m->Messages.Put("K", Message{"X12", "1", std::nullopt, "X", std::vector<std::int32_t>{101, 110, 130}});
  m->OrdinalIndex = 1000;
  return m;
}

// The candidates tried in order: every kind, some of them twice.
const std::vector<std::int32_t> kCandidates = {130, 110, 102, 101, 104, 103, 105, 106, 112, 120, 131, 101};

// A few of them in any order, so that each is tried first at times.
std::vector<std::int32_t> RandomCandidates(std::mt19937& random) {
  std::vector<std::int32_t> out;
  const std::size_t count = 1 + random() % 6;
  for (std::size_t i = 0; i < count; ++i) out.push_back(kCandidates[random() % kCandidates.size()]);
  return out;
}

// What the parse state must do, asked of TryMatch candidate by candidate.
struct Expected {
  ParseResult result;
  std::vector<std::int32_t> candidates;
};

Expected Reference(const FSet& model, std::vector<std::int32_t> candidates, std::string_view segment,
                   std::string_view tag, const Separators& separators) {
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const MatchResult match = model.TryMatch(segment, tag, candidates[i], separators);
    if (!match.Matched) continue;
    std::vector<std::int32_t> next(match.First.begin(), match.First.end());
    next.insert(next.end(), match.Second.begin(), match.Second.end());
    next.insert(next.end(), candidates.begin() + static_cast<std::ptrdiff_t>(i), candidates.end());
    return {{true, match.Ordinal}, next};
  }
  return {{}, candidates};
}

std::string RandomSegment(std::mt19937& random) {
  static const char* const kTags[] = {"NM1", "HL", "REF", "DTP", "N3", "LONGTAG", "nm1", "XX", "NM", "LONGTAX"};
  static const char* const kValues[] = {"41", "il", "Il", "PR", "pr", "\xC4\xB1" "d", "ID", "00,01", "01,4",
                                        "1",  "2",  "3",  "20", "22", "99",                "D8", "rd8", "LONGCODE99",
                                        "longcode99", "LONGCODE9", "",  "", ":", "41:X", "X:41", ",", "\xC3\xA9",
                                        "LONGCODE", "LONGCODE:9", "LONGCODE9:1", "LONGCODE99:1", "41:LONGCODE99"};
  std::string text = kTags[random() % std::size(kTags)];
  const int elements = static_cast<int>(random() % 5);
  for (int e = 0; e < elements; ++e) text += std::string("*") + kValues[random() % std::size(kValues)];
  return text;
}

TEST(ParsePlanTest, AnswersAndLeavesTheCandidatesAsTryMatchDoes) {
  const Separators separators = StarSeparators();
  ParseSet set = NewParseSet(FixtureClient());
  set.Format = Model();
  const FSet& model = *set.Format;
  std::mt19937 random(99);
  for (std::int32_t index = 0; index < 20000; ++index) {
    const std::string segment = RandomSegment(random);
    const std::string_view tag = std::string_view(segment).substr(0, segment.find('*'));
    const std::vector<std::int32_t> candidates = index % 2 == 0 ? kCandidates : RandomCandidates(random);
    const Expected expected = Reference(model, candidates, segment, tag, separators);
    set.SetCandidates(candidates);
    const ParseResult result = set.Parse(index, segment, tag, separators);
    ASSERT_EQ(result, expected.result) << segment;
    if (result.Matched) {
      ASSERT_EQ(set.Candidates(), expected.candidates) << segment;
    }
  }
}

// With the segment's cut given, a state answers from what it matched before
// in the same list. Walking on from each match (and now and then from a
// list set from outside), every answer and every list left must still be
// TryMatch's.
TEST(ParsePlanTest, AnswersFromBeforeAreTryMatchAnswers) {
  const Separators separators = StarSeparators();
  ParseSet set = NewParseSet(FixtureClient());
  set.Format = Model();
  const FSet& model = *set.Format;
  std::mt19937 random(7);
  std::vector<std::int32_t> candidates = kCandidates;
  set.SetCandidates(candidates);
  SegmentCut cut;
  for (std::int32_t index = 0; index < 40000; ++index) {
    if (random() % 16 == 0) {
      candidates = random() % 2 == 0 ? kCandidates : RandomCandidates(random);
      set.SetCandidates(candidates);
    }
    const std::string segment = RandomSegment(random);
    const std::string_view tag = std::string_view(segment).substr(0, segment.find('*'));
    const Expected expected = Reference(model, candidates, segment, tag, separators);
    CutSegment(segment, '*', SegmentCut::kMaxCuts, cut);
    const ParseResult result = set.Parse(index, segment, tag, separators, &cut);
    ASSERT_EQ(result, expected.result) << segment;
    if (result.Matched) {
      ASSERT_EQ(set.Candidates(), expected.candidates) << segment;
      candidates = expected.candidates;
    }
  }
}

// The text of any failure f raises, or "" when none.
template <class F>
std::string AnyFailureOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(ParsePlanTest, FailsAsTryMatchFailsWithoutAComponentSeparator) {
  Separators separators = StarSeparators();
  separators.ComponentDataElement.reset();
  ParseSet set = NewParseSet(FixtureClient());
  set.Format = Model();
  for (const char* segment : {"NM1*41", "HL*1**20", "DTP*X*D8"}) {
    const std::string text = segment;
    const std::string tag = text.substr(0, text.find('*'));
    const std::string expected = AnyFailureOf([&] { Reference(*set.Format, kCandidates, text, tag, separators); });
    ASSERT_FALSE(expected.empty());
    for (const bool withCut : {false, true}) {
      // Twice each, so that the second could be answered from the first.
      for (int round = 0; round < 2; ++round) {
        set.SetCandidates(kCandidates);
        SegmentCut cut;
        CutSegment(text, '*', SegmentCut::kMaxCuts, cut);
        EXPECT_EQ(AnyFailureOf([&] { set.Parse(0, text, tag, separators, withCut ? &cut : nullptr); }), expected)
            << segment;
        set.Data.reset();
      }
    }
  }
}

// The plans point into the model; a merge moves its tables and renews its
// revision, and the parse state must learn it again.
TEST(ParsePlanTest, WhatWasLearntFollowsAMerge) {
  const Separators separators = StarSeparators();
  ParseSet set = NewParseSet(FixtureClient());
  set.MergeFormat(Model(), "K1");
  ParseSet fresh = NewParseSet(FixtureClient());
  fresh.MergeFormat(Model(), "K1");
  fresh.MergeFormat(Model(), "K2");
  std::mt19937 random(5);
  for (std::int32_t index = 0; index < 4000; ++index) {
    if (index == 2000) set.MergeFormat(Model(), "K2");  // the second copy lands at ordinals + 1000
    const std::string segment = RandomSegment(random);
    const std::string_view tag = std::string_view(segment).substr(0, segment.find('*'));
    // Candidates of the first model and, once merged, of the second.
    std::vector<std::int32_t> candidates = kCandidates;
    if (index >= 2000)
      for (const std::int32_t c : kCandidates) candidates.push_back(c + 1000);
    set.SetCandidates(candidates);
    fresh.SetCandidates(candidates);
    ASSERT_EQ(set.Parse(index, segment, tag, separators), fresh.Parse(index, segment, tag, separators)) << segment;
    ASSERT_EQ(set.Candidates(), fresh.Candidates()) << segment;
  }
}

}  // namespace
}  // namespace x12
