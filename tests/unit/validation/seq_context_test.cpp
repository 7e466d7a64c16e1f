/*
 * Drives sequence counting from two sides. A small walker replays segment texts against the claim
 * model, opening, filling, checking and dropping counts as it goes, and the tests compare the
 * errors it gathers with expected ones. Other tests build a count directly from a copied segment
 * definition to pin how its setting is parsed, which element it picks and what it stores.
 * Positions are zero-based places in the input list, while the recorded errors number segments
 * from 1.
 */
#include "validation/seq_context.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/model_test_util.h"
#include "validation/validation_set.h"

namespace x12 {
namespace {

// The claim model with its service lines (LX, in loop 2400 of claim loop
// 2300) numbered from 1, or by the setting given.
std::unique_ptr<FSet> ClaimModel(const char* lxSetting = "0,0") {
  auto model = testing::LoadFixture("claim837.json");
  // The setting belongs to the segment definition, not the term, so the id is resolved through the
  // term first. It must be changed before a walk starts, because a count reads it when it is
  // constructed.
  model->Segments.Find(model->GetTerm(testing::OrdinalOf(*model, "LX_ServiceLineNumber")).Id)->SeqC = lxSetting;
  return model;
}

// Feeds segments as the validator does: the recurrence of a count's key
// (the trigger of the loop around the counted segment's loop) ends that
// count; a counted segment opens the count under its key when there is
// none; at SE the remaining counts are checked.
class SetWalk {
 public:
  SetWalk(const FSet& model, bool skipSeqCount) : model_(model), skip_(skipSeqCount) {}

  // "CLM" and "LX" go to their claim-model terms; the text is the segment.
  void Segment(const std::string& text) {
    // A text without a star, such as "SV1", is its own tag: find gives npos and substr takes the
    // whole string. Any tag other than CLM and LX falls through to the SV1 term.
    const std::string tag = text.substr(0, text.find('*'));
    const std::int32_t ordinal =
        testing::OrdinalOf(model_, tag == "CLM" ? "CLM_ClaimInformation" : tag == "LX" ? "LX_ServiceLineNumber"
                                                                                         : "SV1_ProfessionalService");
    const Term& term = model_.GetTerm(ordinal);
    const x12::Segment& definition = model_.GetSegment(term.Id);
    // Each string is held on the heap, so its address stays the same when the vector grows and the
    // text given to Add outlives the call.
    texts_.push_back(std::make_unique<std::string>(text));
    // Closing comes before opening, so a second CLM settles the first claim's numbers before the
    // next LX starts a fresh count. When checks are skipped nothing is erased here, and later
    // claims add to the same count until End clears it.
    if (!skip_) {
      if (auto it = contexts_.find(ordinal); it != contexts_.end()) {
        it->second.Validate(set_, model_);
        contexts_.erase(it);
      }
    }
    // This stands outside the skip test on purpose: the count is still constructed, so a malformed
    // setting fails even when no number is checked.
    if (definition.SeqC && !definition.SeqC->empty()) {
      const std::int32_t key = model_.GetSeqOrdinal(term.PId);
      // A negative key means there is no trigger to count under, so the segment is passed over.
      if (key >= 0) {
        auto it = contexts_.find(key);
        if (it == contexts_.end()) it = contexts_.emplace(key, SeqContext(definition)).first;
        it->second.Add(*texts_.back(), U'*', ordinal, position_);
      }
    }
    ++position_;
  }

  // The reference points into the walker and is valid only as long as it lives. Counts still open
  // are those whose trigger never came again, such as the last claim's.
  ValidationSet& End() {
    if (!skip_)
      for (const auto& [key, context] : contexts_) context.Validate(set_, model_);
    contexts_.clear();
    return set_;
  }

 private:
  const FSet& model_;
  bool skip_;
  std::vector<std::unique_ptr<std::string>> texts_;
  // Holds at most one open count per trigger ordinal.
  std::map<std::int32_t, SeqContext> contexts_;
  ValidationSet set_;
  std::int32_t position_ = 0;
};

struct Found {
  std::int32_t position;
  std::int32_t code;
  std::optional<std::string> data;
  friend bool operator==(const Found&, const Found&) = default;
};

std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << "{" << f.position << ", " << f.code << ", " << f.data.value_or("none") << "}";
}

// Subtracting 1 from Index turns it back into a place in segments, so an expected position can be
// read off the list.
std::vector<Found> Walk(const FSet& model, const std::vector<std::string>& segments, bool skip = false) {
  SetWalk walk(model, skip);
  for (const std::string& s : segments) walk.Segment(s);
  std::vector<Found> found;
  for (const ErrorSet& e : walk.End().Errors()) found.push_back({e.Index - 1, e.Code, e.Data});
  return found;
}

// The number due follows from a line's place in its count, not from the number before it. In 1, 3,
// 4 the second and third lines are due 2 and 3, so both fail. A letter still takes a place, which
// is why 3 is right after 1, A; a bare LX takes none, so 2 is right after it.
TEST(SeqContext, NumbersAreCheckedPerLoopInstance) {
  struct Case {
    const char* name;
    std::vector<std::string> segments;
    std::vector<Found> errors;
  };
  const Case cases[] = {
      {"1, 2, 3 then 1, 2", {"CLM*A1*100", "LX*1", "SV1", "LX*2", "LX*3", "CLM*A2*25", "LX*1", "LX*2"}, {}},
      {"1, 2, 2", {"CLM*A1*100", "LX*1", "LX*2", "LX*2"}, {{3, 106, "2"}}},
      {"a wrong number does not shift the rest", {"CLM*A1", "LX*1", "LX*3", "LX*4"}, {{2, 106, "3"}, {3, 106, "4"}}},
      {"the data is the number read", {"CLM*A1", "LX*05"}, {{1, 106, "5"}}},
      {"a letter", {"CLM*A1", "LX*1", "LX*A", "LX*3"}, {{2, 110, std::nullopt}}},
      {"blanks and a sign around a number", {"CLM*A1", "LX* 1 ", "LX*+2"}, {}},
      {"each claim checked when the next begins", {"CLM*A1", "LX*2", "CLM*A2", "LX*1", "CLM*A3", "LX*9"},
       {{1, 106, "2"}, {5, 106, "9"}}},
      {"a count spans the segments between the numbers", {"CLM*A1", "LX*1", "SV1", "SV1", "LX*2"}, {}},
      {"a line without its number adds nothing", {"CLM*A1", "LX*1", "LX", "LX*2"}, {}},
      {"an empty number is no number", {"CLM*A1", "LX*"}, {{1, 110, std::nullopt}}},
  };
  const auto model = ClaimModel();
  for (const Case& c : cases) EXPECT_EQ(Walk(*model, c.segments), c.errors) << c.name;
}

// The third LX repeats 2 where 3 is due. It is the fourth segment, hence Index 4.
TEST(SeqContext, ErrorRecordNamesTheCountedElement) {
  const auto model = ClaimModel();
  SetWalk walk(*model, false);
  for (const char* s : {"CLM*A1", "LX*1", "LX*2", "LX*2", "LX*B"}) walk.Segment(s);
  const std::vector<ErrorSet> errors = walk.End().Errors();
  ASSERT_EQ(errors.size(), 2u);
  const ErrorSet& e = errors[0];
  EXPECT_EQ(e.Index, 4);
  EXPECT_EQ(e.Tag, "LX");
  EXPECT_EQ(e.Code, 106);
  EXPECT_EQ(e.Message, "Segment not in proper sequence");
  EXPECT_EQ(e.ElementIndex, 1);
  EXPECT_EQ(e.CompositeIndex, 0);
  EXPECT_EQ(e.RepetitionIndex, 0);
  EXPECT_EQ(e.ETag, "554");
  EXPECT_EQ(e.LoopId, "2400");
  EXPECT_EQ(e.Data, "2");
  EXPECT_EQ(errors[1].Code, 110);
  EXPECT_EQ(errors[1].Message, "The sequence value must be numeric");
  EXPECT_FALSE(errors[1].Data.has_value());
}

TEST(SeqContext, OffsetMovesTheFirstNumber) {
  // With 0,1 the first line is number 2.
  const auto model = ClaimModel("0,1");
  EXPECT_EQ(Walk(*model, {"CLM*A1", "LX*2", "LX*3"}), std::vector<Found>{});
  EXPECT_EQ(Walk(*model, {"CLM*A1", "LX*1"}), (std::vector<Found>{{1, 106, "1"}}));
  // The first line is due 1 + 99 = 100. The temporary model lives until the end of the full
  // expression, so the walker's reference to it holds.
  EXPECT_EQ(Walk(*ClaimModel("0,99"), {"CLM*A1", "LX*100"}), std::vector<Found>{});
}

TEST(SeqContext, SkipSeqCountChecksNothingButStillReadsTheSetting) {
  EXPECT_EQ(Walk(*ClaimModel(), {"CLM*A1", "LX*7", "LX*A", "CLM*A2", "LX*9"}, /*skip=*/true), std::vector<Found>{});
  const auto malformed = ClaimModel("A,0");
  EXPECT_EQ(testing::FailureOf([&] { Walk(*malformed, {"CLM*A1", "LX*1"}, /*skip=*/true); }),
            "SeqCount pos must be numeric.");
}

// Blanks, a plus sign and a third part are tolerated, and zero passes for either part. A lone
// number gets the second message, but an empty part, as in "0,", gets the numeric one. 2147483648
// is one past the 32-bit range and also counts as not numeric.
TEST(SeqContext, SettingIsReadOrFailsWithItsText) {
  struct Case {
    const char* setting;
    const char* failure;  // "" when read
    std::int32_t pos, offset;
  };
  const char* numeric = "SeqCount pos must be numeric.";
  const char* positive = "SeqCount pos and offset must be a positive number.";
  const Case cases[] = {
      {"0,0", "", 0, 0},        {" 0 , 3 ", "", 0, 3},     {"+0,+1", "", 0, 1},  {"0,2,junk", "", 0, 2},
      {"1", positive, 0, 0},    {"0", positive, 0, 0},     {"-1,0", positive, 0, 0},
      {"0,-1", positive, 0, 0}, {"A,0", numeric, 0, 0},    {"0,B", numeric, 0, 0},
      {"0,", numeric, 0, 0},    {"", numeric, 0, 0},       {",0", numeric, 0, 0},
      {"1.5,0", numeric, 0, 0}, {"2147483648,0", numeric, 0, 0},
  };
  const auto model = ClaimModel();
  // This is a copy, so changing its setting row by row leaves the model untouched.
  Segment definition = model->GetSegment(model->GetTerm(testing::OrdinalOf(*model, "LX_ServiceLineNumber")).Id);
  for (const Case& c : cases) {
    definition.SeqC = c.setting;
    if (*c.failure != '\0') {
      EXPECT_EQ(testing::FailureOf([&] { SeqContext context(definition); }), c.failure) << c.setting;
      continue;
    }
    const SeqContext context(definition);
    EXPECT_EQ(context.Pos(), c.pos) << c.setting;
    EXPECT_EQ(context.Offset(), c.offset) << c.setting;
    EXPECT_EQ(context.ElementOrdinal(), definition.S[0]) << c.setting;
  }
  definition.SeqC.reset();
  EXPECT_EQ(testing::FailureOf([&] { SeqContext context(definition); }), numeric);
}

// These settings parse, but the position lies outside the definition's element list, so
// construction itself throws. The last one is the largest 32-bit value, where adding 1 would
// overflow.
TEST(SeqContext, PositionBeyondTheSegmentsElementsFails) {
  const auto model = ClaimModel();
  Segment definition = model->GetSegment(model->GetTerm(testing::OrdinalOf(*model, "LX_ServiceLineNumber")).Id);
  for (const char* setting : {"1,0", "99,0", "2147483647,0"}) {
    definition.SeqC = setting;
    EXPECT_THROW(SeqContext{definition}, std::out_of_range) << setting;
  }
}

TEST(SeqContext, CountsAnyElementPosition) {
  const auto model = ClaimModel();
  Segment definition = model->GetSegment(model->GetTerm(testing::OrdinalOf(*model, "SV1_ProfessionalService")).Id);
  // Positions start at 0 after the tag: HC:1 is 0, 60 is 1, UN is 2 and the counted number is 3.
  definition.SeqC = "3,0";
  SeqContext context(definition);
  EXPECT_EQ(context.ElementOrdinal(), definition.S[3]);
  context.Add("SV1*HC:1*60*UN*1", U'*', 200, 5);
  context.Add("SV1*HC:1*60*UN", U'*', 200, 6);  // ends before the count
  context.Add("SV1*HC:1*60*UN*2*extra", U'*', 200, 7);
  // The segment at position 6 stops at UN and leaves no entry, so the second entry comes from
  // position 7.
  ASSERT_EQ(context.Entries().size(), 2u);
  EXPECT_EQ(context.Entries()[1].Value, 2);
  EXPECT_EQ(context.Entries()[1].Position, 7);
  EXPECT_TRUE(context.Entries()[1].Numeric);
}

}  // namespace
}  // namespace x12
