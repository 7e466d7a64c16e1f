#include "validation/structure_validator.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/failures.h"
#include "model/model_test_util.h"
#include "translation/errors_list.h"
#include "translation/result_codes.h"
#include "validation/validation_set.h"

namespace x12 {
namespace {

using testing::LoadFixture;
using testing::MakeTerm;
using testing::OrdinalOf;

constexpr std::string_view kKey = "900";

// A parse that met the occurrence fixture: the envelope model with the
// fixture merged into it, filed under kKey.
std::unique_ptr<ParseSet> ParseWithFixture() {
  auto parse = std::make_unique<ParseSet>();
  parse->Format = FSet::CreateInstance("X12");
  parse->MergeFormat(LoadFixture("occurrence.json"), kKey);
  parse->MaxErrors = 10000;
  parse->Data.emplace();
  return parse;
}

// ---------------------------------------------------------------------------
// The occurrence walk of one set, on the parse's segment map alone.

struct Expected {
  std::int32_t Index;
  std::int32_t Code;
  const char* Tag;
  std::optional<std::string> LoopId;
};

struct WalkCase {
  const char* name;
  // The segments of the set by the JSON names of their terms (the fixture
  // names segment terms by their tags); the first stands at index 2.
  std::vector<const char*> segments;
  std::vector<Expected> errors;  // sorted by Index
};

// The set's map entries, as the parse records them for consecutive segments.
std::vector<SegmentOrdinal> Map(const FSet& model, const std::vector<const char*>& names, std::int32_t first = 2) {
  std::vector<SegmentOrdinal> map;
  for (const char* name : names) map.push_back({first++, OrdinalOf(model, name)});
  return map;
}

class WalkTest : public ::testing::Test {
 protected:
  std::unique_ptr<ParseSet> parse_ = ParseWithFixture();
  const FSet& model_ = *parse_->Format;
  const Message& message_ = model_.GetMessage(kKey);
  std::unique_ptr<ValidationSet> set_ = std::make_unique<ValidationSet>();
  ValidateOptions options_;

  void Walk(const std::vector<SegmentOrdinal>& map) {
    set_ = std::make_unique<ValidationSet>();
    StructureValidator(*set_, options_).ValidateMessage(map, message_, *parse_);
  }

  std::vector<std::int32_t> Codes() {
    std::vector<std::int32_t> codes;
    for (const ErrorSet& e : set_->Errors()) codes.push_back(e.Code);
    return codes;
  }
};

TEST_F(WalkTest, ReportsWhatTheModelDoesNotAllow) {
  const WalkCase cases[] = {
      {"every term once", {"ST", "BEG", "DTM", "N1", "N4", "PO1", "SE"}, {}},
      {"every term, repeats within their maximum",
       {"ST", "BEG", "REF", "DTM", "N1", "N3", "N3", "N4", "N1", "N4", "PO1", "PID", "PID", "PO1", "NTE", "MSG",
        "MSG", "CTT", "SE"},
       {}},
      // Reported at the segment standing where the missing one was expected.
      {"mandatory segment missing between two present ones",
       {"ST", "BEG", "N1", "N4", "PO1", "SE"},
       {{5, 103, "DTM", std::nullopt}}},
      // last is the N3 at index 6: the record is at last + 2.
      {"mandatory segment missing at the end of an instance",
       {"ST", "BEG", "DTM", "N1", "N3", "PO1", "SE"},
       {{8, 103, "N4", "1000"}}},
      {"mandatory segment missing at the end of the second instance",
       {"ST", "BEG", "DTM", "N1", "N4", "N1", "PO1", "SE"},
       {{9, 103, "N4", "1000"}}},
      {"repeat 1 three times: one 105 at the second",
       {"ST", "BEG", "REF", "REF", "REF", "DTM", "PO1", "SE"},
       {{6, 105, "REF", std::nullopt}}},
      {"repeat 2 three times: one 105 at the third",
       {"ST", "BEG", "DTM", "N1", "N3", "N3", "N3", "N4", "PO1", "SE"},
       {{9, 105, "N3", "1000"}}},
      // The loop's record names its trigger segment and carries its id.
      {"loop of at most 2 occurring three times: 104 at the third trigger",
       {"ST", "BEG", "DTM", "N1", "N4", "N1", "N4", "N1", "N4", "PO1", "SE"},
       {{10, 104, "N1", "1000"}}},
      {"mandatory loop missing: 103 with its trigger's tag",
       {"ST", "BEG", "DTM", "SE"},
       {{6, 103, "PO1", "2000"}}},
      // A loop running to the end of the set takes it all; what is missing
      // after it is reported at the loop's front.
      {"mandatory segment missing after a loop that takes the rest",
       {"ST", "BEG", "DTM", "PO1", "PID"},
       {{6, 103, "SE", std::nullopt}}},
      {"unordered group in another order than the model's", {"ST", "BEG", "DTM", "PO1", "MSG", "NTE", "SE"}, {}},
      // Without the reordering the NTE would be left to the loop's second
      // instance and never taken.
      {"unordered group whose member loop repeats before another member",
       {"ST", "BEG", "DTM", "PO1", "MSG", "MSG", "NTE", "SE"},
       {}},
      {"unordered group at most once, repeated: 104 at the second occurrence",
       {"ST", "BEG", "DTM", "PO1", "NTE", "MSG", "NTE", "SE"},
       {{9, 104, "NTE", std::nullopt}}},
      // The record names the member that began the last occurrence.
      {"unordered group repeated, the second occurrence begun by a member loop",
       {"ST", "BEG", "DTM", "PO1", "MSG", "NTE", "MSG", "SE"},
       {{9, 104, "MSG", "3000"}}},
      {"several faults in one set",
       {"ST", "BEG", "REF", "REF", "N1", "N3", "N1", "N4", "N1", "N4", "CTT", "SE"},
       {{6, 105, "REF", std::nullopt},
        {7, 103, "DTM", std::nullopt},
        {9, 103, "N4", "1000"},
        {11, 104, "N1", "1000"},
        {13, 103, "PO1", "2000"}}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    Walk(Map(model_, c.segments));
    const std::vector<ErrorSet>& errors = set_->Errors();
    ASSERT_EQ(errors.size(), c.errors.size());
    for (std::size_t i = 0; i < errors.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(errors[i].Index, c.errors[i].Index);
      EXPECT_EQ(errors[i].Code, c.errors[i].Code);
      EXPECT_EQ(errors[i].Tag, c.errors[i].Tag);
      EXPECT_EQ(errors[i].LoopId, c.errors[i].LoopId);
      EXPECT_EQ(errors[i].Message, ErrorsList::GetMessage(c.errors[i].Code));
      EXPECT_EQ(errors[i].ElementIndex, 0);
      EXPECT_EQ(errors[i].CompositeIndex, 0);
      EXPECT_EQ(errors[i].RepetitionIndex, 0);
      EXPECT_FALSE(errors[i].Data);
    }
  }
}

TEST_F(WalkTest, ASegmentLeftUnconsumedFailsTheValidation) {
  // REF has no place after PO1: the loop's instance holds it and nobody takes it.
  EXPECT_EQ(testing::FailureOf([&] { Walk(Map(model_, {"ST", "BEG", "DTM", "PO1", "REF", "SE"})); }),
            "Validation failed!");
}

TEST_F(WalkTest, TheErrorLimitCutsTheWalkAndSkipsTheConsumedTest) {
  // DTM missing (first step), N4 missing (a later step), REF never taken.
  const auto map = Map(model_, {"ST", "BEG", "N1", "PO1", "REF", "SE"});
  EXPECT_EQ(testing::FailureOf([&] { Walk(map); }), "Validation failed!");
  EXPECT_EQ(Codes(), (std::vector<std::int32_t>{103, 103}));

  for (const std::int32_t limit : {0, 1}) {
    SCOPED_TRACE(limit);
    options_.MaxErrors = limit;
    EXPECT_NO_THROW(Walk(map));
    EXPECT_EQ(set_->ErrorsCount(), limit);
  }
}

TEST_F(WalkTest, ASetWithAGapInItsIndexesGetsNoOccurrenceCheck) {
  // Index 4 is a segment the parse did not match. Walked, DTM would be
  // missing and REF left over.
  std::vector<SegmentOrdinal> map = Map(model_, {"ST", "BEG", "PO1", "REF", "SE"});
  for (std::size_t i = 2; i < map.size(); ++i) ++map[i].Index;
  EXPECT_NO_THROW(Walk(map));
  EXPECT_EQ(set_->ErrorsCount(), 0);

  // An index far outside the set's first one reads nothing beyond the set.
  map = Map(model_, {"ST", "BEG", "DTM", "PO1", "SE"});
  map.back().Index = 1 << 30;
  EXPECT_NO_THROW(Walk(map));
  EXPECT_EQ(set_->ErrorsCount(), 0);
}

TEST_F(WalkTest, NeedsTheModel) {
  const auto map = Map(model_, {"ST", "BEG", "DTM", "PO1", "SE"});
  ParseSet empty;
  try {
    StructureValidator(*set_, options_).ValidateMessage(map, message_, empty);
    FAIL() << "no failure";
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.Name(), "Format");
  }
}

// A model built in code: a message of ST and a chain of loops, each holding
// the next after its trigger.
struct ChainModel {
  std::unique_ptr<ParseSet> parse = std::make_unique<ParseSet>();
  std::vector<SegmentOrdinal> map;

  explicit ChainModel(std::int32_t depth) {
    parse->Format = std::make_unique<FSet>();
    FSet& m = *parse->Format;
    m.Segments.Put(1, Segment{"ST", 0, 0, {}, std::nullopt, {}});
    m.Segments.Put(2, Segment{"LX", 0, 0, {}, std::nullopt, {}});
    m.Terms.Put(10, MakeTerm(10, TermType::Segment, 1, 0, 0, "1"));
    map.push_back({0, 10});
    // Loop i is ordinal 100 + 2i, its trigger 101 + 2i.
    for (std::int32_t i = 0; i < depth; ++i) {
      const std::int32_t loop = 100 + 2 * i, trigger = loop + 1;
      Group g{"L" + std::to_string(i), {trigger}};
      if (i + 1 < depth) g.S.push_back(loop + 2);
      m.Groups.Put(1000 + i, std::move(g));
      m.Terms.Put(loop, MakeTerm(loop, TermType::Loop, 1000 + i, 0, i == 0 ? 0 : loop - 2, "1"));
      m.Terms.Put(trigger, MakeTerm(trigger, TermType::Segment, 2, 0, loop, "1"));
      map.push_back({i + 1, trigger});
    }
    Message message;
    message.S = std::vector<std::int32_t>{10, 100};
    m.Messages.Put("chain", std::move(message));
  }
};

TEST(WalkDepthTest, DeepLoopNestingCostsNoCallDepth) {
  // Far deeper than a call per level could go under the sanitizers.
  const ChainModel chain(20000);
  ValidationSet set;
  const ValidateOptions options;
  StructureValidator(set, options)
      .ValidateMessage(chain.map, chain.parse->Format->GetMessage("chain"), *chain.parse);
  EXPECT_EQ(set.ErrorsCount(), 0);
}

// A message of ST and two loops, A (trigger TA holding an optional REF of
// at most one) and B (trigger TB), its ordinals from base on.
struct TwoLoops {
  ParseSet parse;
  std::int32_t st, loopA, ta, ref, loopB, tb;

  explicit TwoLoops(std::int32_t base)
      : st(base), loopA(base + 1), ta(base + 2), ref(base + 3), loopB(base + 4), tb(base + 5) {
    parse.Format = std::make_unique<FSet>();
    FSet& m = *parse.Format;
    m.Segments.Put(1, Segment{"ST", 0, 0, {}, std::nullopt, {}});
    m.Segments.Put(2, Segment{"TA", 0, 0, {}, std::nullopt, {}});
    m.Segments.Put(3, Segment{"REF", 0, 0, {}, std::nullopt, {}});
    m.Segments.Put(4, Segment{"TB", 0, 0, {}, std::nullopt, {}});
    m.Groups.Put(50, Group{"A", {ta, ref}});
    m.Groups.Put(51, Group{"B", {tb}});
    m.Terms.Put(st, MakeTerm(st, TermType::Segment, 1, 0, 0, "1"));
    m.Terms.Put(loopA, MakeTerm(loopA, TermType::Loop, 50, 0, 0, "2"));
    m.Terms.Put(ta, MakeTerm(ta, TermType::Segment, 2, 0, loopA, "1"));
    m.Terms.Put(ref, MakeTerm(ref, TermType::Segment, 3, 0, loopA, "1"));
    m.Terms.Put(loopB, MakeTerm(loopB, TermType::Loop, 51, 0, 0, "1"));
    m.Terms.Put(tb, MakeTerm(tb, TermType::Segment, 4, 0, loopB, "1"));
    Message message;
    message.S = std::vector<std::int32_t>{st, loopA, loopB};
    m.Messages.Put("two", std::move(message));
  }

  // Codes and indexes of the errors of a walk over the segments named by
  // their offsets from base.
  std::vector<std::pair<std::int32_t, std::int32_t>> Walk(const std::vector<std::int32_t>& offsets) {
    std::vector<SegmentOrdinal> map;
    for (const std::int32_t offset : offsets) map.push_back({static_cast<std::int32_t>(map.size()), st + offset});
    ValidationSet set;
    const ValidateOptions options;
    StructureValidator(set, options).ValidateMessage(map, parse.Format->GetMessage("two"), parse);
    std::vector<std::pair<std::int32_t, std::int32_t>> errors;
    for (const ErrorSet& e : set.Errors()) errors.emplace_back(e.Code, e.Index);
    return errors;
  }
};

TEST(WalkOrdinalsTest, OrdinalsPastTheKeptBitsWalkAsTheDenseOnes) {
  // ST, then A's instances, then B: clean, REF twice in one instance,
  // three instances of A and B twice, no B, REF three times.
  const std::vector<std::vector<std::int32_t>> cases = {
      {0, 2, 3, 2, 5}, {0, 2, 3, 3, 5}, {0, 2, 2, 2, 5, 5}, {0, 2, 3, 2, 3}, {0, 2, 3, 3, 3, 5},
  };
  TwoLoops dense(10), sparse(200000);
  for (const auto& segments : cases) {
    SCOPED_TRACE(::testing::PrintToString(segments));
    const auto expected = dense.Walk(segments);
    EXPECT_EQ(sparse.Walk(segments), expected);
  }
  EXPECT_TRUE(dense.Walk(cases[0]).empty());
  EXPECT_FALSE(dense.Walk(cases[1]).empty());
}

TEST(WalkOrdinalsTest, AListWhoseTermOrGroupIsMissingFailsAfterTheChildrenBeforeIt) {
  struct Case {
    const char* name;
    bool missingTerm;  // else a loop term whose group is missing
    const char* failure;
  };
  for (const Case& c : {Case{"term", true, "No term defined for id = 999"},
                        Case{"group", false, "No group defined for id = 77"}}) {
    SCOPED_TRACE(c.name);
    ParseSet parse;
    parse.Format = std::make_unique<FSet>();
    FSet& m = *parse.Format;
    m.Segments.Put(1, Segment{"ST", 0, 0, {}, std::nullopt, {}});
    m.Segments.Put(2, Segment{"BHT", 0, 0, {}, std::nullopt, {}});
    m.Terms.Put(10, MakeTerm(10, TermType::Segment, 1, 0, 0, "1"));
    Term bht = MakeTerm(11, TermType::Segment, 2, 0, 0, "1");
    bht.U = u'M';
    m.Terms.Put(11, bht);
    if (!c.missingTerm) m.Terms.Put(999, MakeTerm(999, TermType::Loop, 77, 0, 0, "1"));
    Message message;
    message.S = std::vector<std::int32_t>{10, 11, 999};
    m.Messages.Put("broken", std::move(message));
    const std::vector<SegmentOrdinal> map{{0, 10}};
    ValidationSet set;
    const ValidateOptions options;
    EXPECT_EQ(testing::FailureOf([&] {
                StructureValidator(set, options).ValidateMessage(map, m.GetMessage("broken"), parse);
              }),
              c.failure);
    // The mandatory segment before the broken child was judged first.
    ASSERT_EQ(set.ErrorsCount(), 1);
    EXPECT_EQ(set.Errors().front().Code, codes::kMandatorySegmentMissing);
  }
}

TEST(WalkDepthTest, ALoopListedManyTimesIsWalkedOnce) {
  // Every level lists its inner loop four times: taking the same segments
  // once per listing would make 4^24 frames.
  constexpr std::int32_t kDepth = 24, kCopies = 4;
  ParseSet parse;
  parse.Format = std::make_unique<FSet>();
  FSet& m = *parse.Format;
  m.Segments.Put(1, Segment{"ST", 0, 0, {}, std::nullopt, {}});
  m.Segments.Put(2, Segment{"LX", 0, 0, {}, std::nullopt, {}});
  m.Terms.Put(10, MakeTerm(10, TermType::Segment, 1, 0, 0, "1"));
  std::vector<SegmentOrdinal> map{{0, 10}};
  for (std::int32_t i = 0; i < kDepth; ++i) {
    const std::int32_t loop = 100 + 2 * i, trigger = loop + 1;
    Group g{"L" + std::to_string(i), {trigger}};
    if (i + 1 < kDepth) g.S.insert(g.S.end(), kCopies, loop + 2);
    m.Groups.Put(1000 + i, std::move(g));
    m.Terms.Put(loop, MakeTerm(loop, TermType::Loop, 1000 + i, 0, i == 0 ? 0 : loop - 2, "1"));
    m.Terms.Put(trigger, MakeTerm(trigger, TermType::Segment, 2, 0, loop, "1"));
    map.push_back({i + 1, trigger});
  }
  Message message;
  message.S = std::vector<std::int32_t>(kCopies + 1, 100);
  message.S->front() = 10;
  m.Messages.Put("copies", std::move(message));
  ValidationSet set;
  const ValidateOptions options;
  StructureValidator(set, options).ValidateMessage(map, m.GetMessage("copies"), parse);
  EXPECT_EQ(set.ErrorsCount(), 0);
}

TEST(WalkDepthTest, AModelWhoseLoopHoldsItselfEndsTheWalk) {
  for (const TermType kind : {TermType::Loop, TermType::All}) {
    SCOPED_TRACE(static_cast<int>(kind));
    ParseSet parse;
    parse.Format = std::make_unique<FSet>();
    FSet& m = *parse.Format;
    m.Segments.Put(1, Segment{"ST", 0, 0, {}, std::nullopt, {}});
    m.Terms.Put(10, MakeTerm(10, TermType::Segment, 1, 0, 0, "1"));
    m.Terms.Put(11, MakeTerm(11, TermType::Segment, 1, 0, 20, ">1"));
    // The group's first child is the group itself; the segment comes after.
    m.Groups.Put(5, Group{"SELF", {20, 11}});
    m.Terms.Put(20, MakeTerm(20, kind, 5, 0, 0, ">1"));
    Message message;
    message.S = std::vector<std::int32_t>{10, 20};
    m.Messages.Put("self", std::move(message));
    const std::int32_t start = kind == TermType::Loop ? 20 : 11;
    const std::vector<SegmentOrdinal> map{{0, 10}, {1, start}, {2, start}};
    ValidationSet set;
    const ValidateOptions options;
    EXPECT_EQ(testing::FailureOf([&] {
                StructureValidator(set, options).ValidateMessage(map, m.GetMessage("self"), parse);
              }),
              "Validation failed!");
  }
}

// ---------------------------------------------------------------------------
// The whole pass over an input as the validator is handed it.

// Feeds the segments of a script to a ValidationSet and the parse's map the
// way the validator and the parse record them. Tokens, separated by blanks:
//   ISA:c  GS:c  ST:c     open an interchange, group or set with control number c
//   BADISA:c              an ISA whose ISA01 is no code (410)
//   SE GE IEA             close the open context, counting and repeating its control number
//   SE:c GE:c IEA:c       the same with another control number
//   TAG                   a segment of the fixture's message
//   ?TAG                  a segment the parse did not match: it is counted by
//                         the parse (which records 102 for it) but never
//                         reaches the validator
class Input {
 public:
  Input() : parse_(ParseWithFixture()) {}

  ParseSet& Parse() { return *parse_; }
  ValidationSet& Result() { return set_; }
  std::string_view Key = kKey;

  void Read(std::string_view script) {
    std::istringstream tokens{std::string(script)};
    std::string token;
    while (tokens >> token) ReadToken(token);
  }

  // The parse index of the n-th token read (0-based).
  std::int32_t IndexOf(std::size_t token) const { return tokenIndexes_.at(token); }

 private:
  void ReadToken(const std::string& token) {
    tokenIndexes_.push_back(index_);
    if (token.front() == '?') {
      parse_->Errors.push_back(
          ErrorSet::ForSegment(index_ + 1, token.substr(1), codes::kUnexpectedSegment, std::nullopt));
      ++index_;
      return;
    }
    const std::size_t colon = token.find(':');
    const std::string tag = token.substr(0, colon);
    const std::optional<std::string> value =
        colon == std::string::npos ? std::nullopt : std::optional<std::string>(token.substr(colon + 1));
    const std::string control = value.value_or("");
    if (tag == "ISA" || tag == "BADISA") {
      const std::string& text = Keep((tag == "ISA" ? "ISA*00" : "ISA*ab") +
                                     std::string("*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       "
                                                 "*210101*1200*^*00501*") +
                                     control + "*0*P*:");
      set_.OpenEnvelope(position_, text, Definition(1), testing::StarSeparators());
      interchange_ = control;
      groups_ = 0;
      Segment(1);
    } else if (tag == "GS") {
      const std::string& text = Keep("GS*PO*SENDER*RECEIVER*20210101*1200*" + control + "*X*004010");
      set_.AddGroup(position_, text, Definition(26), testing::StarSeparators());
      group_ = control;
      sets_ = 0;
      ++groups_;
      Segment(26);
    } else if (tag == "ST") {
      const std::int32_t ordinal = OrdinalOf(Model(), "ST");
      const std::string& text = Keep("ST*900*" + control);
      set_.AddMessage(position_, text, Definition(ordinal), testing::StarSeparators(), Key);
      message_ = control;
      stPosition_ = position_;
      ++sets_;
      Segment(ordinal);
    } else if (tag == "SE") {
      const std::int32_t ordinal = OrdinalOf(Model(), "SE");
      const std::string& text =
          Keep("SE*" + std::to_string(position_ - stPosition_ + 1) + "*" + value.value_or(message_));
      set_.CurrentMessage->AddTrailer(position_, text, Definition(ordinal), testing::StarSeparators());
      set_.CurrentMessage = nullptr;
      Segment(ordinal);
    } else if (tag == "GE") {
      const std::string& text = Keep("GE*" + std::to_string(sets_) + "*" + value.value_or(group_));
      set_.CurrentGroup->AddTrailer(position_, text, Definition(36), testing::StarSeparators());
      set_.CurrentGroup = nullptr;
      Segment(36);
    } else if (tag == "IEA") {
      const std::string& text = Keep("IEA*" + std::to_string(groups_) + "*" + value.value_or(interchange_));
      set_.CurrentEnvelope->AddTrailer(position_, text, Definition(40), testing::StarSeparators());
      set_.CurrentEnvelope = nullptr;
      Segment(40);
    } else {
      Segment(OrdinalOf(Model(), tag));
    }
  }

  const FSet& Model() const { return *parse_->Format; }
  const x12::Segment& Definition(std::int32_t ordinal) const {
    return Model().GetSegment(Model().GetTerm(ordinal).Id);
  }
  const std::string& Keep(std::string text) { return texts_.emplace_back(std::move(text)); }
  void Segment(std::int32_t ordinal) {
    parse_->AddToMap(index_++, ordinal);
    ++position_;
  }

  std::unique_ptr<ParseSet> parse_;
  ValidationSet set_;
  std::deque<std::string> texts_;  // the contexts keep views into them
  std::vector<std::int32_t> tokenIndexes_;
  std::int32_t index_ = 0;     // the parse's segment count
  std::int32_t position_ = 0;  // the validator's
  std::int32_t stPosition_ = 0;
  std::int32_t groups_ = 0, sets_ = 0;
  std::string interchange_, group_, message_;
};

struct Record {
  std::int32_t Index;
  std::int32_t Code;
  friend bool operator==(const Record&, const Record&) = default;
};

std::ostream& operator<<(std::ostream& out, const Record& r) { return out << r.Code << '@' << r.Index; }

std::vector<Record> Records(ValidationSet& set) {
  std::vector<Record> records;
  for (const ErrorSet& e : set.Errors()) records.push_back({e.Index, e.Code});
  return records;
}

struct PassCase {
  const char* name;
  const char* script;
  std::vector<Record> errors;  // sorted by Index
  std::int32_t snipLevel = 2;
};

constexpr const char* kSet = "ST:0001 BEG DTM PO1 SE";

TEST(StructurePassTest, RunsTheEnvelopeDuplicateAndOccurrenceChecks) {
  const PassCase cases[] = {
      {"a clean interchange", "ISA:000000001 GS:1 ST:0001 BEG DTM PO1 SE GE IEA", {}},
      {"an interchange without groups and a group without sets", "ISA:000000001 GS:1 GE IEA ISA:000000002 IEA",
       {}},
      // Positions: the second ISA is at 9.
      {"the same ISA13 twice", "ISA:000000001 GS:1 ST:0001 BEG DTM PO1 SE GE IEA "
                               "ISA:000000001 GS:1 ST:0001 BEG DTM PO1 SE GE IEA",
       {{10, 425}}},
      {"the same ISA13 three times: each repeat", "ISA:000000001 IEA ISA:000000001 IEA ISA:000000001 IEA",
       {{3, 425}, {5, 425}}},
      // The second GS is at 8.
      {"the same GS06 twice in one interchange",
       "ISA:000000001 GS:7 ST:0001 BEG DTM PO1 SE GE GS:7 ST:0001 BEG DTM PO1 SE GE IEA", {{9, 306}}},
      {"the same GS06 in two interchanges", "ISA:000000001 GS:7 GE IEA ISA:000000002 GS:7 GE IEA", {}},
      // The second ST is at 7.
      {"the same ST02 twice in one group",
       "ISA:000000001 GS:1 ST:0001 BEG DTM PO1 SE ST:0001 BEG DTM PO1 SE GE IEA", {{8, 208}}},
      {"the same ST02 in two groups",
       "ISA:000000001 GS:1 ST:0001 BEG DTM PO1 SE GE GS:2 ST:0001 BEG DTM PO1 SE GE IEA", {}},
      {"control numbers differing only in case",
       "ISA:00000000A IEA ISA:00000000a IEA", {}},
      {"trailer checks of every level",
       "ISA:000000001 GS:1 ST:0001 BEG DTM PO1 SE:0002 GE:2 IEA:000000009", {{7, 203}, {8, 304}, {9, 401}}},
      // The walk starts at the ST: the missing DTM is reported at the PO1 (index 4).
      {"the occurrence check of a complete set", "ISA:000000001 GS:1 ST:0001 BEG PO1 SE GE IEA", {{5, 103}}},
      {"the occurrence check of a set whose trailer is faulty",
       "ISA:000000001 GS:1 ST:0001 BEG PO1 SE:0002 GE IEA", {{5, 103}, {6, 203}}},
      {"no occurrence check for a set without SE", "ISA:000000001 GS:1 ST:0001 BEG PO1 GE IEA", {}},
      {"no occurrence check at check level 1", "ISA:000000001 GS:1 ST:0001 BEG PO1 SE GE IEA", {}, 1},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    Input input;
    input.Read(c.script);
    ValidateOptions options;
    options.SnipLevel = c.snipLevel;
    StructureValidator(input.Result(), options).ValidateStructure(input.Parse());
    EXPECT_EQ(Records(input.Result()), c.errors);
  }
}

TEST(StructurePassTest, SetsHoldingAParseErrorGetNothingMore) {
  // Set 2 repeats ST02 (208), disagrees in SE02 (203) and lacks DTM (103);
  // the segment the parse did not match in it keeps all of that away.
  Input input;
  input.Read(std::string("ISA:000000001 GS:1 ") + kSet + " ST:0001 BEG ?ZZZ PO1 SE:0009 " + kSet + " GE IEA");
  StructureValidator(input.Result(), ValidateOptions()).ValidateStructure(input.Parse());
  EXPECT_EQ(Records(input.Result()), (std::vector<Record>{{12, 208}}));  // set 3 repeats set 1's ST02
  const auto& messages = input.Result().Envelopes.at(0)->Groups.at(0)->Messages;
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_FALSE(messages[0]->HasParseErrors);
  EXPECT_TRUE(messages[1]->HasParseErrors);
  EXPECT_FALSE(messages[2]->HasParseErrors);
}

TEST(StructurePassTest, AParseErrorCountsFromTheSetsStToItsSe) {
  // Tokens: ISA GS ST BEG PO1 SE GE IEA; the set (missing DTM) spans 2 to 5.
  struct Case {
    std::int32_t errorAt;  // 0-based index of the parse error
    bool skipped;
  };
  for (const Case c : {Case{1, false}, Case{2, true}, Case{4, true}, Case{5, true}, Case{6, false}}) {
    SCOPED_TRACE(c.errorAt);
    Input input;
    input.Read("ISA:000000001 GS:1 ST:0001 BEG PO1 SE GE IEA");
    input.Parse().AddError(c.errorAt, "unexpected", codes::kUnexpectedSegment);
    StructureValidator(input.Result(), ValidateOptions()).ValidateStructure(input.Parse());
    EXPECT_EQ(input.Result().Envelopes[0]->Groups[0]->Messages[0]->HasParseErrors, c.skipped);
    EXPECT_EQ(input.Result().ErrorsCount(), c.skipped ? 0 : 1);
  }
}

TEST(StructurePassTest, ParseErrorsArePlacedByTheParsesOwnCount) {
  // Four segments of set 1 never reach the validator, so from there on its
  // positions run four behind the parse's indexes: set 2 stands at
  // positions 7 to 10, where the parse recorded set 1's errors (6 to 9).
  Input input;
  input.Read("ISA:000000001 GS:1 ST:0001 BEG DTM PO1 ?X ?X ?X ?X SE ST:0002 BEG PO1 SE GE IEA");
  StructureValidator(input.Result(), ValidateOptions()).ValidateStructure(input.Parse());
  const auto& messages = input.Result().Envelopes[0]->Groups[0]->Messages;
  EXPECT_TRUE(messages[0]->HasParseErrors);
  EXPECT_FALSE(messages[1]->HasParseErrors);
  // Set 2's occurrence check numbers by the parse: its PO1 is token 13.
  EXPECT_EQ(Records(input.Result()), (std::vector<Record>{{input.IndexOf(13) + 1, 103}}));
}

TEST(StructurePassTest, ASetWithAnUnmatchedSegmentThatNoParseErrorMarksGetsNoOccurrenceCheck) {
  // The parse's error list was full, so nothing marks the set; walked, it
  // would miss DTM.
  Input input;
  input.Read("ISA:000000001 GS:1 ST:0001 BEG ?ZZZ PO1 SE:0002 GE IEA");
  input.Parse().Errors.clear();
  StructureValidator(input.Result(), ValidateOptions()).ValidateStructure(input.Parse());
  EXPECT_FALSE(input.Result().Envelopes[0]->Groups[0]->Messages[0]->HasParseErrors);
  EXPECT_EQ(Records(input.Result()), (std::vector<Record>{{6, 203}}));  // its trailer checks still run
}

TEST(StructurePassTest, TheErrorLimitReachedInTheFirstInterchangesHeaderChecks) {
  // The bad ISA01 brings the count to the limit of 1. What follows up to the
  // first set still runs: group 1 (no sets), group 2's trailer check (304)
  // and its GS06 check (306). Then nothing: not set 1's trailer (203) or
  // occurrence (103) checks, nor anything of interchange 2 (425, 410).
  Input input;
  input.Read("BADISA:000000001 GS:1 GE GS:1 ST:0001 BEG PO1 SE:0002 GE:9 IEA "
             "BADISA:000000001 GS:1 ST:0001 BEG DTM PO1 SE GE IEA");
  ValidateOptions options;
  options.MaxErrors = 1;
  StructureValidator(input.Result(), options).ValidateStructure(input.Parse());
  EXPECT_EQ(Records(input.Result()), (std::vector<Record>{{1, 410}, {4, 306}, {9, 304}}));
  EXPECT_TRUE(input.Result().Envelopes[0]->AcknowledgementRequested.has_value());
  EXPECT_FALSE(input.Result().Envelopes[1]->AcknowledgementRequested.has_value());
}

TEST(StructurePassTest, FailuresPassToTheCaller) {
  {
    Input input;
    input.Read("ISA:000000001 GS:1 ST:0001 BEG DTM PO1 REF SE GE IEA");
    EXPECT_EQ(testing::FailureOf([&] {
                StructureValidator(input.Result(), ValidateOptions()).ValidateStructure(input.Parse());
              }),
              "Validation failed!");
  }
  {
    Input input;
    input.Key = "unknown";
    input.Read("ISA:000000001 GS:1 ST:0001 BEG DTM PO1 SE GE IEA");
    EXPECT_EQ(testing::FailureOf([&] {
                StructureValidator(input.Result(), ValidateOptions()).ValidateStructure(input.Parse());
              }),
              "No message defined for id = unknown");
  }
}

TEST(StructurePassTest, NeedsTheMapAndTheModel) {
  ValidationSet set;
  const ValidateOptions options;
  for (const char* missing : {"Data", "Format"}) {
    SCOPED_TRACE(missing);
    ParseSet parse;
    if (std::string_view(missing) == "Format") parse.Data.emplace();
    try {
      StructureValidator(set, options).ValidateStructure(parse);
      FAIL() << "no failure";
    } catch (const ArgumentError& e) {
      EXPECT_EQ(e.Name(), missing);
    }
  }
}

}  // namespace
}  // namespace x12
