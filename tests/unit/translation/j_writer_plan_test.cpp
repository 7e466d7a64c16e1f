// The writer learns each segment term and definition once and writes clean
// segments from that plan. It keeps nothing of ordinals beyond its tables
// and writes those through the general path; so one model numbered both
// ways must give the same bytes for any segments, split or not, and with
// the reader's cuts, which let a segment met again be replayed. And what it
// learnt must follow the model when a merge changes it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "j_writer_test_util.h"
#include "translation/parse_set.h"
#include "translation/segment_cut.h"

namespace x12 {
namespace {

using namespace testing;

// Ordinals from here on are beyond what the writer keeps plans for.
constexpr std::int32_t kFar = 1 << 20;

struct Shape {
  std::int32_t ordinal;
  TermType kind;
  std::int32_t id;
  std::int32_t level;
  std::int32_t parent;
  const char* repeat;
  const char* name;
};

// Every kind of member: plain and repeating elements, a composite with a
// repeating component, a repeating composite, a composite of plain
// components, names that need escapes or span more than three blocks of 16
// bytes. And
// structure around them: a repeating loop with a nested loop, an unordered
// group (or, where the writer learns its transitions, a loop in its place),
// segments that repeat and segments that do not.
std::unique_ptr<FSet> Model(std::int32_t base, TermType group = TermType::All) {
  auto m = FSet::CreateInstance("X12");
  const auto o = [base](std::int32_t ordinal) { return ordinal + base; };
  const auto ordinals = [&](std::vector<std::int32_t> list) {
    for (auto& x : list) x = o(x);
    return list;
  };
  m->Segments.Put(1001, Segment{"HDR", 0, 0, {}, {}, ordinals({201, 205})});
  m->Segments.Put(1002, Segment{"LP", 0, 0, {}, {}, ordinals({201, 202})});
  m->Segments.Put(1003, Segment{"SEG", 0, 0, {}, {}, ordinals({201, 202, 203, 204, 205, 206})});
  m->Segments.Put(1004, Segment{"AAA", 0, 0, {}, {}, ordinals({206, 207, 201})});
  m->Segments.Put(1005, Segment{"CMP", 0, 0, {}, {}, ordinals({201, 208, 206, 208})});
  m->Composites.Put(3001, Composite{"C1", {}, ordinals({301, 302})});
  m->Composites.Put(3002, Composite{"C2", {}, ordinals({303, 304})});
  m->Composites.Put(3003, Composite{"C3", {}, ordinals({305, 306, 307})});
  m->Groups.Put(2001, Group{"L1", ordinals({111, 112, 119, 113})});
  m->Groups.Put(2002, Group{"L2", ordinals({114, 115})});
  m->Groups.Put(2003, Group{"G1", ordinals({116, 117})});
  m->Messages.Put("K", Message{"X12", "1", std::nullopt, "X", ordinals({100, 110, 118})});
  m->OrdinalIndex = 1000;
  const Shape shapes[] = {
      {100, TermType::Segment, 1001, 0, 0, "1", "HDR_Header"},
      {110, TermType::Loop, 2001, 0, 0, ">1", "L1_Loop"},
      {111, TermType::Segment, 1002, 1, 110, "1", "LP_Trigger"},
      {112, TermType::Segment, 1003, 1, 110, ">1", "SEG_Repeating"},
      {119, TermType::Segment, 1005, 1, 110, ">1", "CMP_Composed"},
      {113, TermType::Loop, 2002, 1, 110, "5", "L2_Inner"},
      {114, TermType::Segment, 1002, 2, 113, "1", "LP_Inner"},
      {115, TermType::Segment, 1003, 2, 113, "1", "SEG_Once"},
      {118, group, 2003, 0, 0, ">1", "G1_Group"},
      {116, TermType::Segment, 1004, 1, 118, "1", "AAA_Member"},
      {117, TermType::Segment, 1003, 1, 118, "2", "SEG_Member"},
      {201, TermType::Element, 1, 1, 0, "1", "Plain_1"},
      {202, TermType::Element, 1, 1, 0, ">1", "Repeats_2"},
      {203, TermType::Composite, 3001, 1, 0, "1", "Composite_3"},
      {204, TermType::Composite, 3002, 1, 0, "2", "Composites_4"},
      {205, TermType::Element, 1, 1, 0, "1", "N\xC3\xA4me & \"Co\"_5"},
      {206, TermType::Element, 1, 1, 0, "1", "Last_6"},
      {207, TermType::Element, 1, 1, 0, "1", "AnElementWhoseNameIsLongerThanThreeBlocksOfSixteenBytes_2"},
      {208, TermType::Composite, 3003, 1, 0, "1", "Plain_2"},
      {305, TermType::Element, 1, 2, 0, "1", "X_1"},
      {306, TermType::Element, 1, 2, 0, "1", "AComponentWhoseNameIsLongerThanThreeBlocksOfSixteen_2"},
      {307, TermType::Element, 1, 2, 0, "1", "Z_3"},
      {301, TermType::Element, 1, 2, 0, "1", "Part_1"},
      {302, TermType::Element, 1, 2, 0, "3", "Parts_2"},
      {303, TermType::Element, 1, 2, 0, "1", "A_1"},
      {304, TermType::Element, 1, 2, 0, ">1", "B_2"},
  };
  for (const Shape& s : shapes) {
    Term t;
    t.O = o(s.ordinal);
    t.T = s.kind;
    t.Id = s.id;
    t.L = s.level;
    t.PId = s.parent > 0 ? o(s.parent) : 0;
    t.R = ModelText(std::string_view(s.repeat));  // literals
    t.D = ModelText(std::string_view(s.name));
    m->Terms.Put(t.O, t);
  }
  return m;
}

const std::int32_t kSegmentTerms[] = {100, 111, 112, 114, 115, 116, 117, 119};

std::string RandomValue(std::mt19937& random) {
  static const char* const kPieces[] = {"A", "BC", "123", "X Y", "ABCDEFGHIJKLMNOPQ", ":", ":", "^", "^", "::",
                                        "&", "\"", "\xC3\xA9", "\t", "\xC3", "<", "\\"};
  std::string value;
  const int pieces = static_cast<int>(random() % 5);
  for (int i = 0; i < pieces; ++i) {
    // Mostly clean text, so that most segments take the planned path.
    const std::size_t pick = random() % 10 < 8 ? random() % 8 : random() % std::size(kPieces);
    value += kPieces[pick];
  }
  return value;
}

struct Step {
  std::string text;
  std::int32_t ordinal;
};

std::vector<Step> RandomSegments(std::mt19937& random, int count) {
  static const char* const kTags[] = {"HDR", "LP", "SEG", "LP", "SEG", "AAA", "SEG", "CMP"};
  std::vector<Step> steps;
  for (int n = 0; n < count; ++n) {
    const std::size_t which = random() % std::size(kSegmentTerms);
    std::string text = kTags[which];
    const int elements = static_cast<int>(random() % 10);  // beyond the definition's six at times
    for (int e = 0; e < elements; ++e) text += "*" + RandomValue(random);
    if (random() % 20 == 0) text = "\r\n" + text + "\n";
    if (random() % 50 == 0) text = "\r\n";  // nothing left once trimmed
    steps.push_back({text, kSegmentTerms[which]});
  }
  return steps;
}

// The segment cut at its data element separators, as the reader hands it over.
struct Cut {
  explicit Cut(std::string_view text) { CutSegment(text, '*', SegmentCut::kMaxCuts, cut); }
  SegmentCut cut;
};

// cuts: each segment comes with its cut, as from the reader, so that a
// segment met again where it was met before is replayed.
void WriteAll(JWriter& writer, const FSet& model, std::int32_t base, const std::vector<Step>& steps, bool cuts,
              Outcome* run = nullptr) {
  for (const Step& step : steps) {
    const std::int32_t ordinal = step.ordinal + base;
    const Cut cut(step.text);
    writer.WriteX12(step.text, ordinal, model, model.GetParentLoopId(ordinal), std::nullopt,
                    cuts ? &cut.cut : nullptr);
    if (run != nullptr) run->results.emplace_back(writer.Result());
  }
}

Outcome Write(const FSet& model, std::int32_t base, const std::vector<Step>& steps,
              const std::optional<Splitter>& splitter, bool cuts = false) {
  JWriter writer(StarSeparators(), splitter);
  writer.WriteStartArray();
  Outcome run;
  WriteAll(writer, model, base, steps, cuts, &run);
  writer.End();
  run.document = std::string(writer.Result());
  return run;
}

TEST(JWriterPlanTest, PlannedAndGeneralPathsWriteTheSameBytes) {
  const std::optional<Splitter> splitters[] = {std::nullopt, Splitter("LP", 1), Splitter("LP", 2),
                                               Splitter("LP", 1, "L1"), Splitter("SEG", 1)};
  std::mt19937 random(2024);
  for (int round = 0; round < 600; ++round) {
    const TermType group = round % 2 == 0 ? TermType::All : TermType::Loop;
    const auto near = Model(0, group), far = Model(kFar, group);
    const std::vector<Step> steps = RandomSegments(random, 1 + static_cast<int>(random() % 40));
    for (const auto& splitter : splitters) {
      SCOPED_TRACE("round " + std::to_string(round) + (splitter ? " split at " + *splitter->SegmentId : ""));
      const Outcome planned = Write(*near, 0, steps, splitter);
      const Outcome general = Write(*far, kFar, steps, splitter);
      ASSERT_EQ(planned.results, general.results);
      ASSERT_EQ(planned.document, general.document);
      const Outcome replayed = Write(*near, 0, steps, splitter, true);
      ASSERT_EQ(replayed.results, general.results);
      ASSERT_EQ(replayed.document, general.document);
      ASSERT_TRUE(IsValidJson(planned.document)) << planned.document;
    }
  }
}

// Counting adds up what writing writes, and writing into memory of exactly
// that size gives the same bytes: plain segments are summed and written in
// one reservation, composites of simple components summed, the rest written.
TEST(JWriterPlanTest, CountingAndWritingInPlaceAgreeWithKeeping) {
  std::mt19937 random(77);
  for (int round = 0; round < 600; ++round) {
    SCOPED_TRACE(round);
    const auto model = Model(0, round % 2 == 0 ? TermType::All : TermType::Loop);
    const std::vector<Step> steps = RandomSegments(random, 1 + static_cast<int>(random() % 40));
    const std::string kept = Write(*model, 0, steps, std::nullopt).document;

    for (const bool cuts : {false, true}) {
      const auto run = [&](JWriter& writer) {
        writer.WriteStartArray();
        WriteAll(writer, *model, 0, steps, cuts);
        writer.End();
      };
      JWriter counted(StarSeparators());
      counted.CountOnly();
      run(counted);
      ASSERT_EQ(counted.ResultSize(), kept.size());

      std::string memory(kept.size(), '\0');
      JWriter inPlace(StarSeparators());
      inPlace.WriteInto(memory.data(), memory.size());
      run(inPlace);
      ASSERT_EQ(memory, kept);
      ASSERT_EQ(std::string(inPlace.Result()), kept);
    }
  }
}

TEST(JWriterPlanTest, PlannedMembersAreWrittenInFull) {
  const auto model = Model(0);
  const Outcome run = Write(*model, 0,
                            {{"SEG*A*B^^C*D:E^F:G*H:I^J::K^*X*Y*Z", 112}, {"SEG**^*:*^", 112}, {"SEG", 112}},
                            std::nullopt);
  EXPECT_EQ(run.document,
            R"([{"SegmentDelimiter":"~","DataElementDelimiter":"*","Groups":[{"Transactions":[{)"
            R"("SEG_Repeating":[{"Plain_1":"A","Repeats_2":["B","C"],)"
            R"("Composite_3":{"Part_1":"D","Parts_2":["E","F"]},)"
            R"("Composites_4":[{"A_1":"H","B_2":["I"]},{"A_1":"J"}],)"
            R"("N\u00E4me \u0026 \u0022Co\u0022_5":"X","Last_6":"Y"},)"
            R"({"Repeats_2":[],"Composite_3":{},"Composites_4":[]},{}],"Model":null}]}]}])");
}

// A merge into the model the writer is writing from renews its revision;
// the writer learns the model again instead of using what the merge moved.
TEST(JWriterPlanTest, WhatWasLearntFollowsAMerge) {
  auto fresh = Model(0);
  ParseSet set;
  set.Format = FSet::CreateInstance("X12");
  set.MergeFormat(Model(0), "K1");
  FSet& model = *set.Format;
  const std::vector<Step> before = {{"HDR*A*B", 100}, {"LP*1*2^3", 111}, {"SEG*X*Y*:Z", 112}};
  const std::vector<Step> after = {{"SEG*Q", 112}, {"LP*4", 111}, {"AAA*1*2*3*4*5*6", 116}};

  JWriter writer(StarSeparators());
  writer.WriteStartArray();
  WriteAll(writer, model, 0, before, true);
  const std::uint64_t revision = model.Revision();
  // A second model, merged above the first: the terms grow and move.
  set.MergeFormat(Model(0), "K2");
  EXPECT_NE(model.Revision(), revision);
  WriteAll(writer, model, 0, after, true);
  writer.End();

  std::vector<Step> all = before;
  all.insert(all.end(), after.begin(), after.end());
  EXPECT_EQ(std::string(writer.Result()), Write(*fresh, 0, all, std::nullopt).document);
}

}  // namespace
}  // namespace x12
