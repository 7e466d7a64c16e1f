// Models and segment sequences no well-made input produces: levels out of
// range or out of order, and unordered groups met in odd orders. The writer
// must refuse clearly or keep every piece and the document well-formed.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "j_writer_po850.h"
#include "j_writer_test_util.h"

namespace x12 {
namespace {

using namespace testing;

// ST; a repeating loop X (L0) triggered by AA (L1); an unordered group G
// (L0) holding a repeating loop Y whose trigger AA stands at the loop's own
// level (L1); SE. Both loops are named "L".
std::unique_ptr<FSet> OddModel() {
  // Terms refer to segments and groups by Id, and a group lists its children by ordinal, so term
  // 101 with Id 2000 is a loop whose only child is term 102. The numbers must agree across the
  // tables: the tests below address terms by these ordinals.
  auto m = FSet::CreateInstance("X12");
  m->Segments.Put(1000, Segment{"ST", 0, 0, {}, {}, {}});
  m->Segments.Put(1001, Segment{"AA", 0, 0, {}, {}, {}});
  m->Segments.Put(1002, Segment{"SE", 0, 0, {}, {}, {}});
  m->Groups.Put(2000, Group{"X", {102}});
  m->Groups.Put(2001, Group{"Y", {112}});
  m->Groups.Put(2002, Group{"G", {111}});
  m->Terms.Put(100, MakeTerm(100, TermType::Segment, 1000, 0, 0, "1", "ST"));
  m->Terms.Put(101, MakeTerm(101, TermType::Loop, 2000, 0, 0, ">1", "L"));
  m->Terms.Put(102, MakeTerm(102, TermType::Segment, 1001, 1, 101, "1", "AA"));
  m->Terms.Put(110, MakeTerm(110, TermType::All, 2002, 0, 0, "1", "G"));
  // Loop 111 and its trigger 112 both stand at level 1, whereas loop 101 is at 0 with its trigger
  // 102 at 1. That equality is the oddity under test; raising 112 to level 2 would make Y an
  // ordinary loop.
  m->Terms.Put(111, MakeTerm(111, TermType::Loop, 2001, 1, 110, ">1", "L"));
  m->Terms.Put(112, MakeTerm(112, TermType::Segment, 1001, 1, 111, "1", "AA"));
  m->Terms.Put(105, MakeTerm(105, TermType::Segment, 1002, 0, 0, "1", "SE"));
  m->Messages.Put("M", Message{"X12", "1", "m", "1", std::vector<std::int32_t>{100, 101, 110, 105}});
  return m;
}

struct Step {
  const char* text;
  std::int32_t ordinal;
};

// Writes the steps in order and copies the writer's result after each one, so results[i] belongs
// to steps[i]. With a splitter those entries show which step released a piece. The document is
// read only after End has closed what is still open.
Outcome DriveSteps(const FSet& model, const std::vector<Step>& steps, std::optional<Splitter> splitter) {
  JWriter writer(StarSeparators(), std::move(splitter));
  writer.WriteStartArray();
  Outcome run;
  for (const Step& s : steps) {
    // Only a step whose text begins with ST passes a message key, and that key is "M", so the
    // model given must be one that knows it.
    const bool st = std::string_view(s.text).substr(0, 2) == "ST";
    writer.WriteX12(s.text, s.ordinal, model, model.GetParentLoopId(s.ordinal),
                    st ? std::optional<std::string_view>("M") : std::nullopt);
    run.results.emplace_back(writer.Result());
  }
  writer.End();
  run.document = std::string(writer.Result());
  return run;
}

TEST(JWriterHostile, LevelsOutOfRangeAreRefused) {
  struct Case {
    std::int32_t ordinal;  // whose level changes
    std::int32_t level;
  };
  // Covers both sides of the range, just past it and at the integer limits, on a trigger (102,
  // 112), on a loop (101) and on an unordered group (110).
  const Case cases[] = {{102, -1}, {102, JWriter::kMaxLevel + 1}, {102, INT_MAX}, {102, INT_MIN},
                        {101, -5},  {101, INT_MAX},                {112, INT_MIN}, {110, INT_MAX}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ordinal) + " at " + std::to_string(c.level));
    const auto model = OddModel();
    // The model is built anew for each case, so one broken level never carries over into the next.
    model->Terms.Find(c.ordinal)->L = c.level;
    JWriter writer(StarSeparators(), Splitter("AA", 1));
    writer.WriteStartArray();
    writer.WriteX12("ST", 100, *model, std::nullopt, "M");
    // A bad level on a container shows up when a segment beneath it is written. Terms 101 and 102
    // are reached through AA at 102, and terms 110 and 112 through AA at 112, whose parents are
    // loop 111 and then group 110.
    const std::int32_t segment = c.ordinal == 101 || c.ordinal == 102 ? 102 : 112;
    try {
      writer.WriteX12("AA", segment, *model, model->GetParentLoopId(segment), std::nullopt);
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      // The message must name the term holding the bad level, not the segment being written: for
      // {110, INT_MAX} the text is written at 112 but the error names 110.
      EXPECT_EQ(std::string(e.what()),
                "Level " + std::to_string(c.level) + " of term " + std::to_string(c.ordinal) + " is out of range");
    }
    // What was written before stays, and the writer still closes what it opened.
    writer.End();
    EXPECT_TRUE(IsValidJson(writer.Result())) << writer.Result();
  }
}

TEST(JWriterHostile, TermsWhoseOrdinalIsNotTheirKeyAreRefused) {
  // A segment that passes for its loop, or for the segment before it, would
  // continue or close their JSON instead of its own.
  struct Case {
    std::int32_t key;      // whose ordinal changes
    std::int32_t ordinal;  // to this
    std::int32_t segment;  // the segment written
  };
  const Case cases[] = {{102, 101, 102}, {102, 100, 102}, {101, 102, 102}, {112, 111, 112}, {111, 110, 112},
                        {110, 111, 112}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " as " + std::to_string(c.ordinal));
    const auto model = OddModel();
    model->Terms.Find(c.key)->O = c.ordinal;
    JWriter writer(StarSeparators());
    writer.WriteStartArray();
    writer.WriteX12("ST", 100, *model, std::nullopt, "M");
    try {
      writer.WriteX12("AA", c.segment, *model, std::nullopt, std::nullopt);
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "Term " + std::to_string(c.key) + " carries the ordinal " +
                                           std::to_string(c.ordinal) + ", not its own");
    }
    writer.End();
    EXPECT_TRUE(IsValidJson(writer.Result())) << writer.Result();
  }
}

TEST(JWriterHostile, TheDeepestLevelAllowedWorks) {
  const auto model = OddModel();
  // The limit is inclusive: kMaxLevel works here, while kMaxLevel + 1 is refused above. The gap
  // between loop level 0 and this trigger leaves no trace in the output, and each AA still starts
  // its own instance.
  model->Terms.Find(102)->L = JWriter::kMaxLevel;
  const Outcome run = DriveSteps(*model, {{"ST", 100}, {"AA", 102}, {"AA", 102}, {"SE", 105}}, std::nullopt);
  EXPECT_EQ(run.document, R"([{"SegmentDelimiter":"~","DataElementDelimiter":"*","Groups":[{"Transactions":[)"
                          R"({"ST":{},"L":[{"AA":{}},{"AA":{}}],"SE":{},"Model":"m"}]}]}])");
}

TEST(JWriterHostile, LoopsAtTheirTriggersLevelKeepPiecesWhole) {
  const auto model = OddModel();
  // The second AA ends X's piece (G opens at level 0) and starts and ends
  // Y's (its trigger stands at Y's level): only one piece can come out.
  const std::vector<Step> steps = {{"ST", 100}, {"AA", 102}, {"AA", 112}, {"AA", 102}, {"SE", 105}};
  const Outcome plain = DriveSteps(*model, steps, std::nullopt);
  // Y's instance comes out empty, and its AA lands beside the "L" array as a member of G, because
  // the two share a level. Returning to X after G opens a second "L" key instead of adding to the
  // first array.
  EXPECT_EQ(plain.document, R"([{"SegmentDelimiter":"~","DataElementDelimiter":"*","Groups":[{"Transactions":[)"
                            R"({"ST":{},"L":[{"AA":{}}],"G":{"L":[{}],"AA":{}},"L":[{"AA":{}}],"SE":{},"Model":"m"}]}]}])");
  const Outcome split = DriveSteps(*model, steps, Splitter("AA", 1));
  // A piece appears at the step that ends it: X's first instance when the third step opens G, and
  // its second when SE arrives.
  EXPECT_EQ(split.results, (std::vector<std::string>{"", "", R"({"AA":{}})", "", R"({"AA":{}})"}));
  std::vector<std::string> expectedItems, leftItems;
  EXPECT_EQ(CanonicalOf(split.document, "L", &leftItems), CanonicalOf(plain.document, "L", &expectedItems));
  std::vector<std::string> actual = {CanonicalOf(split.results[2]), CanonicalOf(split.results[4])};
  // The piece that stayed behind is Y's instance, between the two others.
  ASSERT_EQ(leftItems.size(), 1u);
  // Putting the kept instance back between the two pieces must restore the order of the unsplit
  // document's three instances, which shows that splitting neither lost nor reordered any.
  actual.insert(actual.begin() + 1, leftItems[0]);
  EXPECT_EQ(actual, expectedItems);
}

TEST(JWriterHostile, UnorderedGroupsMetInOddOrdersStayWellFormed) {
  struct Case {
    const char* name;
    const char* repeat;  // of Unordered_Details
    std::vector<Seg> body;
    std::string members;
  };
  const std::string ref1 = R"("REF_Reference":{"ReferenceIdentificationQualifier_1":"IA","ReferenceIdentification_2":"1"})";
  const std::string ref2 = R"("REF_Reference":{"ReferenceIdentificationQualifier_1":"PO","ReferenceIdentification_2":"2"})";
  const std::string ctt = R"("CTT_TransactionTotals":{"NumberOfLineItems_1":"1"})";
  const Case cases[] = {
      {"a group that cannot repeat drops a second instance while a loop inside it is open", "1",
       {{"REF*IA*1", "REF_Reference"}, {"N1*BY*A", "N1_Name"}, {"N3*X", "N3_Address"}, {"REF*PO*2", "REF_Reference"},
        {"CTT*1", "CTT_TransactionTotals"}},
       R"("Unordered_Details":{)" + ref1 +
           R"(,"Loop_N1":[{"N1_Name":{"EntityIdentifierCode_1":"BY","Name_2":"A"},"N3_Address":{"AddressInformation_1":"X"}}]},)" +
           ctt},
      {"a member after a dropped repeat of a sibling starts the group afresh", ">1",
       {{"REF*IA*1", "REF_Reference"},
        {"DTM*002", "DTM_DateTimeReference"},
        {"CTT*1", "CTT_TransactionTotals"},
        {"CTT*2", "CTT_TransactionTotals"},
        {"REF*PO*2", "REF_Reference"}},
       R"("Unordered_Details":[{)" + ref1 + R"(,"DTM_DateTimeReference":{"DateTimeQualifier_1":"002"}}],)" + ctt +
           R"(,"Unordered_Details":[{)" + ref2 + "}]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto model = MergedModel("unordered.json");
    model->Terms.Find(OrdinalByPath(*model, "Unordered_Details"))->R = ModelText(std::string_view(c.repeat));  // a literal
    std::vector<Seg> segments = {kIsaSeg, kGsSeg, {"ST*840*0001", "ST_TransactionSetHeader"}};
    segments.insert(segments.end(), c.body.begin(), c.body.end());
    const std::string doc = Drive(*model, segments).document;
    EXPECT_TRUE(IsValidJson(doc)) << doc;
    const std::string st =
        R"({"ST_TransactionSetHeader":{"TransactionSetIdentifierCode_1":"840","TransactionSetControlNumber_2":"0001"},)";
    EXPECT_EQ(doc, "[" + kHeadJson + R"(,"Groups":[{)" + kGsJson + R"(,"Transactions":[)" + st + c.members +
                       R"(,"Model":null}]}]}])");
  }
}

TEST(JWriterHostile, SegmentsOfAnyShapeGiveValidJson) {
  // Arbitrary texts at every term of the purchase order, in a fixed
  // pseudo-random order: whatever they hold, the document stays valid.
  const auto model = MergedModel("po850.json");
  std::vector<std::int32_t> ordinals;
  for (const auto& e : model->Terms)
    if (e.Value.T == TermType::Segment) ordinals.push_back(e.Key);
  // Mixes no elements, bare separators in odd places, characters that need escaping, a control
  // byte, a byte that is invalid in UTF-8, a four-byte character and a run of eight elements.
  const char* texts[] = {"", "*", "**", "*^*^^", "*:*::^:", "*\"\\\x01\xFF*\xF0\x9F\x98\x80", "*a*b*c*d*e*f*g*h"};
  for (const bool split : {false, true}) {
    JWriter writer(StarSeparators(), split ? std::optional<Splitter>(Splitter("PID", 2)) : std::nullopt);
    writer.WriteStartArray();
    // Set inside the loop, so the split and unsplit runs get the same sequence. Unsigned
    // arithmetic wraps by definition, which keeps it the same on every platform.
    std::uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
      seed = seed * 1103515245u + 12345u;
      const std::int32_t ordinal = ordinals[(seed >> 8) % ordinals.size()];
      const Term& term = model->GetTerm(ordinal);
      // Takes higher bits than the ordinal does, so that text and term vary separately. The first
      // seed becomes 3429651764; shifted by 20 that is 3270, and modulo 7 it picks texts[1], a
      // lone "*".
      const std::string text = model->GetSegment(term.Id).Tag + texts[(seed >> 20) % std::size(texts)];
      const bool st = text.rfind("ST", 0) == 0;
      writer.WriteX12(text, ordinal, *model, model->GetParentLoopId(ordinal),
                      st ? std::optional<std::string_view>(OnlyMessageKey(*model)) : std::nullopt);
      // Checks each result as it appears, because a piece handed out midway is not part of the
      // final document checked after End.
      if (!writer.Result().empty()) {
        ASSERT_TRUE(IsValidJson(writer.Result())) << writer.Result();
      }
    }
    writer.End();
    EXPECT_TRUE(IsValidJson(writer.Result()));
  }
}

}  // namespace
}  // namespace x12
