// The validator's per-segment checks through a reader: the envelope
// bookkeeping and its misplaced segments, the element walk with its error
// records, the check levels, the error limit and the end of the input.
#include "validation/x12_validator.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "model/failures.h"
#include "validator_test_util.h"

namespace x12 {
namespace {

using testing::Checks;
using testing::Level;
using testing::PurchaseOrder;
using testing::Validate;
using Records = std::vector<std::string>;

struct Case {
  const char* name;
  std::string input;
  Records records;  // index/element/composite/repetition:code
  bool json = true;
};

void ExpectRecords(const Case& c, std::int32_t level = 2) {
  SCOPED_TRACE(c.name);
  const testing::Validated v = Validate(c.input, Level(level), c.json);
  ASSERT_EQ(v.failure, "");
  EXPECT_EQ(v.records, c.records) << ::testing::PrintToString(v.detailed);
}

// Positions: ISA 0, GS 1, ST 2, the first segment of the body 3.
std::vector<Case> ElementCases() {
  const std::string line = "PO1*1*10*EA*4.25*VP*W100~";
  return {
      {"clean", PurchaseOrder("BEG*00*SA*PO-1*20240115~" + line), {}},
      {"one surplus element", PurchaseOrder("BEG*00*SA*PO-1*20240115*X~" + line), {"4/5/0/0:13"}},
      {"three surplus elements, one error", PurchaseOrder("BEG*00*SA*PO-1*20240115*X*Y*Z~" + line), {"4/5/0/0:13"}},
      {"a separator ending the text", PurchaseOrder("BEG*00*SA*PO-1*20240115*~" + line), {"4/5/0/0:13"}},
      {"mandatory element empty", PurchaseOrder("BEG*00*SA**20240115~" + line), {"4/3/1/0:11"}},
      {"mandatory elements beyond the text", PurchaseOrder("BEG*00*SA~" + line), {"4/3/1/0:11", "4/4/1/0:11"}},
      {"optional elements beyond the text", PurchaseOrder("BEG*00*SA*PO-1*20240115~PO1**10~"), {}},
      {"type and length of one value", PurchaseOrder("BEG*0X*SA*PO-1*20240115~" + line), {"4/1/1/1:17"}},
      {"type, then length", PurchaseOrder("BEG*00*SA*PO-1*2024011~" + line), {"4/4/1/1:18", "4/4/1/1:14"}},
      {"surplus component", PurchaseOrder("BEG*00*SA*PO-1*20240115~" + line + "PID*F*BLUE~MEA*PD*WT*2.5*LB:1:2:3~"),
       {"7/4/4/1:22"}},
      {"mandatory component empty", PurchaseOrder("BEG*00*SA*PO-1*20240115~" + line + "PID*F*BLUE~MEA*PD*WT*2.5*:1~"),
       {"7/4/1/1:11"}},
      {"repetitions over the repeat", PurchaseOrder("BEG*00*SA*PO-1*20240115~PER*BD*JANE*TE*1^2^3^4~" + line),
       {"5/4/1/4:21"}},
      {"each repetition examined", PurchaseOrder("BEG*00*SA*PO-1*20240115~PER*BD*JANE*TE*1^^3~" + line),
       {"5/4/1/2:14"}},
      {"no repetition separator: one value",
       PurchaseOrder("BEG*00*SA*PO-1*20240115~PER*BD*JANE*TE*1^2^3^4~" + line, testing::kIsaNoRepetition), {},
       false},
      {"a value error without repetition separator",
       PurchaseOrder("BEG*0X*SA*PO-1*20240115~" + line, testing::kIsaNoRepetition), {"4/1/1/0:17"}},
  };
}

TEST(X12Validator, ElementRecords) {
  for (const Case& c : ElementCases()) ExpectRecords(c);
}

// The checks861 model: DTM (1250, 1251, 1251) and REP (A1 repeating
// without bound, A1 twice, the composite CX twice and mandatory, N1, R1).
std::vector<Case> RepetitionCases() {
  return {
      {"clean", Checks("DTM*D8*20240101~REP*A^B*C*AA:X^BB~"), {}},
      {"unbounded repeat never over", Checks("REP*A^B^C^D^E^F^G^H^I^J^K^L*C*AA~"), {}},
      {"twice is over at the third", Checks("REP*A*B^C^D*AA~"), {"4/2/1/3:21"}},
      {"composite over its repeat", Checks("REP*A*B*AA^BB^AA~"), {"4/3/0/3:21"}},
      {"mandatory composite empty", Checks("REP*A*B~"), {"4/3/0/0:11"}},
      {"component error in the second repetition", Checks("REP*A*B*AA^CC~"), {"4/3/1/1:17"}},
      {"component error without repetition separator", Checks("REP*A*B*CC~", testing::kIsaNoRepetition),
       {"4/3/1/0:17"}, false},
      {"D8 judged by the qualifier before it", Checks("DTM*D8*20240101-20240105~"), {"4/2/1/1:32"}},
      {"RD8 needs a range", Checks("DTM*RD8*20240101~"), {"4/2/1/1:31"}},
      {"RD8 range in any order", Checks("DTM*RD8*20240105-20240101~"), {}},
      {"a 1251 after another 1251 is not a period", Checks("DTM*D8*20240101*20240101-20240105~"), {}},
      {"numeric and decimal", Checks("REP*A*B*AA*1.5*1,5~"), {"4/4/1/1:29", "4/5/1/1:30"}},
  };
}

TEST(X12Validator, RepetitionsCompositesAndDatePeriods) {
  for (const Case& c : RepetitionCases()) ExpectRecords(c);
}

// Beside the validator the reader asks, a second one is handed each segment
// without its term's facts, so that it walks the elements the general way,
// from the model; both must come to the same records.
class TwinValidator : public ISegmentValidator {
 public:
  TwinValidator(const Separators& separators, std::shared_ptr<ValidateOptions> options)
      : planned_(separators, options), general_(separators, options) {}
  static std::unique_ptr<ISegmentValidator> Create(const Separators& separators,
                                                   std::shared_ptr<ValidateOptions> options) {
    return std::make_unique<TwinValidator>(separators, std::move(options));
  }
  bool ValidateSegments(std::string_view segment, std::int32_t ordinal, const FSet& model,
                        std::optional<std::string_view> messageKey, const SegmentTermFacts* facts,
                        const SegmentCut* cut) override {
    EXPECT_NE(facts, nullptr);
    const bool stop = planned_.ValidateSegments(segment, ordinal, model, messageKey, facts, cut);
    EXPECT_EQ(general_.ValidateSegments(segment, ordinal, model, messageKey, nullptr, cut), stop);
    return stop;
  }
  void SetStop(bool stop) override {
    planned_.SetStop(stop);
    general_.SetStop(stop);
  }
  bool Stop() const override { return planned_.Stop(); }
  void Validate(const ParseSet& parseSet) override {
    planned_.Validate(parseSet);
    general_.Validate(parseSet);
    generalRecords.clear();
    for (const ErrorSet& e : general_.Result().Errors()) generalRecords.push_back(testing::Describe(e, true));
  }
  ValidationSet& Result() override { return planned_.Result(); }
  std::int32_t SnipLevel() const override { return planned_.SnipLevel(); }
  const ValidateOptions& Options() const override { return planned_.Options(); }

  static inline Records generalRecords;  // of the twin validated last

 private:
  X12Validator planned_;
  X12Validator general_;
};

// The balancing sums live in the model's rules, which the twins share, so
// that only the first to close a set reports them: their records are left
// out at level 4.
TEST(X12Validator, TheTermsPlansWalkAsTheModelDoes) {
  std::vector<Case> cases = ElementCases();
  for (Case& c : RepetitionCases()) cases.push_back(std::move(c));
  const auto unbalanced = [](Records records) {
    std::erase_if(records, [](const std::string& r) { return r.find(":51 ") != std::string::npos; });
    return records;
  };
  for (const std::int32_t level : {2, 4})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(level));
      const testing::Validated v = Validate(c.input, Level(level), c.json, nullptr, &TwinValidator::Create);
      ASSERT_EQ(v.failure, "");
      EXPECT_FALSE(v.detailed.empty() && !c.records.empty());
      EXPECT_EQ(unbalanced(v.detailed), unbalanced(TwinValidator::generalRecords));
    }
}

// Segments that a walk by the plans alone must not pass (or must pass) as
// the walk that records does: values without a key in a code list, cases
// and bytes of 0x80 and up, composites cut at every place, dates, numbers
// and decimals wrong in each way, surplus elements and components, at every
// level; the twins must agree on each.
TEST(X12Validator, APlannedWalkPassesOnlyWhatRecordsNothing) {
  const std::string inputs[] = {
      Checks("REP*A*B*aa:x~"),
      Checks("REP*A*B*AAAAAAAAAAAA~"),
      Checks("REP*A*B*AAAAAAAA~"),
      Checks("REP*A*B*\xC3\xA9~"),
      Checks("REP*A*B*A\xC3\xA9:BB~"),
      Checks("REP*A*B*AA,BB~"),
      Checks("REP*A*B*AA:~"),
      Checks("REP*A*B*AA::~"),
      Checks("REP*A*B*:BB~"),
      Checks("REP*A*B*BB:AA*12345*1.25~"),
      Checks("REP*A*B*AA:XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX~"),
      Checks("REP*A*B*AA:XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX*1~"),
      Checks("REP*\xC3\xA9\xC3\xA9*B*AA~"),
      Checks("REP*AAAAAAAAAAA*B*AA~"),
      Checks("REP*A**AA~"),
      Checks("REP***AA~"),
      Checks("REP*A*B*AA*-1*-1.5~"),
      Checks("REP*A*B*AA*1.2.3*x~"),
      Checks("REP*A*B*AA*123456*123456789~"),
      Checks("REP*A*B*AA*-*-.~"),
      Checks("REP*A*B*AA*--1*1..5~"),
      Checks("REP*A*B*AA*12*.5~"),
      Checks("REP*A*B*AA*1-2*1.-5~"),
      Checks("REP*A*B*AA*-12345*-1234567.~"),
      Checks("REP*A*B*AA*\xD9\xA1*\xD9\xA1.5~"),
      Checks("REP*A*B*AA*1*1*X~"),
      Checks("REP*A*B*AA*1*1*~"),
      Checks("DTM*D8*20240101~DTM*RD8*20240101-20240131~"),
      Checks("DTM*D8*20240230~DTM*RD8*20240101-2024013~DTM*D8*2024-01-01~"),
      Checks("DTM*d8*20240101~DTM*XX*20240101~DTM*RD8*-20240101~"),
      Checks("DTM*D8~DTM**20240101~"),
  };
  // The claim fixture's composites: HI's C022 and SV1's C003 have a second
  // mandatory component, CLM's C023 three.
  const std::string claim = testing::ReadX12Fixture("claim837_nested_hl.x12");
  std::vector<std::string> all(std::begin(inputs), std::end(inputs));
  all.push_back(claim);
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"HI*ABK:J0300~", "HI*ABK~"},
           {"HI*ABK:J0300~", "HI*ABK:~"},
           {"HI*ABK:J0300~", "HI*ABK:J0300:X:Y:Z~"},
           {"HI*ABK:J0300~", "HI*:J0300~"},
           {"HI*ABK:J0300~", "HI*abk:j0300~"},
           {"SV1*HC:99213*60", "SV1*HC*60"},
           {"SV1*HC:99213*60", "SV1*HC:99213:25:26:27:28*60"},
           {"SV1*HC:99213*60", "SV1*XX:99213*60"},
           {"CLM*A1*100~", "CLM*A1*100*1~"},
           {"CLM*A1*100~", "CLM*A1*100*1.5.5~"}}) {
    std::string input = claim;
    input.replace(input.find(from), from.size(), to);
    all.push_back(std::move(input));
  }
  for (const std::int32_t level : {2, 3, 4})
    for (const std::string& input : all) {
      SCOPED_TRACE(input + " at level " + std::to_string(level));
      const testing::Validated v = Validate(input, Level(level), true, nullptr, &TwinValidator::Create);
      ASSERT_EQ(v.failure, "");
      EXPECT_EQ(v.detailed, TwinValidator::generalRecords);
    }
}

TEST(X12Validator, ElementRecordsCarryTheirReferences) {
  const testing::Validated v = Validate(Checks("DTM*D8*2024~REP*A*B^C^D*AA:X:Y~"), Level(2));
  ASSERT_EQ(v.failure, "");
  EXPECT_EQ(v.detailed, (Records{"4/2/1/1:26 DTM|1251|-|2024", "5/2/1/3:21 REP|A1|-|B^C^D", "5/3/3/1:22 REP||-|-"}));
}

// Misplaced envelope segments take their position like any other segment.
TEST(X12Validator, MisplacedEnvelopeSegments) {
  const std::string isa(testing::kIsa), gs(testing::kPoGs);
  const std::string set = "ST*850*0001~BEG*00*SA*PO-1*20240115~PO1*1*10*EA*4.25*VP*W100~SE*4*0001~";
  const std::string ge = "GE*1*1~", iea = "IEA*1*000000001~";
  const Case cases[] = {
      {"an ISA inside an interchange", isa + gs + set + ge + isa + iea, {"8/0/0/0:422"}},
      {"an IEA with no interchange open", isa + gs + set + ge + iea + iea, {"9/0/0/0:422"}},
      {"a GS while a group is open", isa + gs + gs + set + ge + iea, {"3/0/0/0:424"}},
      {"a GE with no group open", isa + gs + set + ge + ge + iea, {"8/0/0/0:424"}},
      {"a GS and GE after the IEA", isa + gs + set + ge + iea + gs + ge, {"9/0/0/0:424", "10/0/0/0:424"}},
      // The parse reports the ST too (430), after the validator's 202.
      {"an ST while a set is open", isa + gs + "ST*850*0001~BEG*00*SA*PO-1*20240115~" + set + ge + iea,
       {"5/0/0/0:202", "5/0/0/0:430"}},
      {"an ST after the group, then its SE", isa + gs + set + ge + set + iea, {"8/0/0/0:213", "11/0/0/0:206"}},
      // The GE closes the group inside the set (the parse reports 202 at
      // the segment before it); the next ST finds the set still open, and
      // its SE no group.
      {"an SE with a set but no group open",
       isa + gs + "ST*850*0001~BEG*00*SA*PO-1*20240115~" + ge + set + iea,
       {"4/0/0/0:202", "6/0/0/0:202", "9/0/0/0:213"}},
  };
  for (const Case& c : cases) ExpectRecords(c);
}

// Level 1 checks no segment, 2 the elements, 3 adds the balancing sums, 4
// the syntax rules. The set breaks PER's P0304 and the CTT02 total.
TEST(X12Validator, EachLevelDoesItsShare) {
  const std::string input = PurchaseOrder(
      "BEG*0X*SA*PO-1*20240115~PER*BD*JANE*TE~PO1*1*10*EA*4.25*VP*W100~CTT*1*11~");
  const std::vector<Records> expected = {
      {},
      {"4/1/1/1:17"},
      {"4/1/1/1:17", "7/2/1/0:51"},
      {"4/1/1/1:17", "5/4/1/0:44", "7/2/1/0:51"},
  };
  for (std::int32_t level = 1; level <= 4; ++level) {
    SCOPED_TRACE(level);
    const testing::Validated v = Validate(input, Level(level));
    ASSERT_EQ(v.failure, "");
    EXPECT_EQ(v.records, expected[static_cast<std::size_t>(level - 1)]) << ::testing::PrintToString(v.detailed);
    EXPECT_EQ(v.result->DataCount(), 10);
  }
}

// Level 4: the rules hear of elements the text does not reach, also where
// the element walk stops early (REF's R0203 in the 840 model, which has no
// balancing rule), and of the components of a composite (MEA04's C0302).
TEST(X12Validator, SyntaxRulesHearOfEveryPositionTheyName) {
  const auto quote = [](std::string_view ref) {
    return std::string(testing::kIsa) + "GS*RQ*SENDER*RECEIVER*20240115*1030*1*X*004010~ST*840*0001~BQT*00*RFQ-1~" +
           std::string(ref) + "SE*4*0001~GE*1*1~IEA*1*000000001~";
  };
  const std::string beg = "BEG*00*SA*PO-1*20240115~", line = "PO1*1*10*EA*4.25*VP*W100~", ctt = "CTT*1*10~";
  const Case cases[] = {
      {"REF clean", quote("REF*IA*V1~"), {}},
      {"REF with both beyond the text", quote("REF*IA~"), {"5/2/1/0:48", "5/3/1/0:48"}},
      {"REF with the second only", quote("REF*IA**NOTE~"), {}},
      {"REF with both empty", quote("REF*IA**~"), {"5/2/1/0:48", "5/3/1/0:48"}},
      {"N1 clean", PurchaseOrder(beg + "N1*ST*ACME*92*X1~" + line + ctt), {}},
      {"N1 with nothing after its code", PurchaseOrder(beg + "N1*ST~" + line + ctt), {"5/2/1/0:48", "5/3/1/0:48"}},
      {"N1 with P0304's second beyond the text", PurchaseOrder(beg + "N1*ST*ACME*92~" + line + ctt),
       {"5/4/1/0:44"}},
      {"MEA04 clean", PurchaseOrder(beg + line + "PID*F*BLUE~MEA*PD*WT*2.5*LB:1:2~" + ctt), {}},
      {"MEA04 with its third component but not its second",
       PurchaseOrder(beg + line + "PID*F*BLUE~MEA*PD*WT*2.5*LB::2~" + ctt), {"7/4/2/1:45"}},
  };
  for (const Case& c : cases) {
    ExpectRecords(c, 4);
    ExpectRecords({c.name, c.input, {}}, 3);  // no rule is heard below level 4
  }
}

// A rule naming a position outside the definition's elements fails the
// validation at level 4, with the reader's 501; the same input is clean at
// level 3.
TEST(X12Validator, ARuleBeyondTheElementsFailsAtLevel4) {
  const std::string input = std::string(testing::kIsa) +
                            "GS*RQ*SENDER*RECEIVER*20240115*1030*1*X*004010~ST*840*0001~BQT*00*RFQ-1~REF*IA*V1~"
                            "SE*4*0001~GE*1*1~IEA*1*000000001~";
  for (const char* rule : {"R0204", "R0002", "C0204"}) {
    SCOPED_TRACE(rule);
    auto client = testing::ValidatorClient();
    std::string& model = *client->Answers["840"];
    const std::size_t at = model.find("\"R0203\"");
    ASSERT_NE(at, std::string::npos);
    model.replace(at + 1, 5, rule);
    EXPECT_EQ(Validate(input, Level(3), true, client).records, Records{});
    const testing::Validated v = Validate(input, Level(4), true, client);
    ASSERT_FALSE(v.reader->Errors().empty());
    EXPECT_EQ(v.reader->Errors().back().Code, 501);
    EXPECT_NE(v.reader->Errors().back().Message.find("No element recorded at position"), std::string::npos)
        << v.reader->Errors().back().Message;
  }
}

TEST(X12Validator, TheErrorLimitStopsTheSegmentChecksAndTheStructurePass) {
  auto options = Level(2);
  options->MaxErrors = 1;
  // BEG's value errors all stay; PO1's are never looked at; the missing
  // trailers would be found by the structure pass.
  const std::string input = std::string(testing::kIsa) + std::string(testing::kPoGs) +
                            "ST*850*0001~BEG*0X*SA*PO-1*2024011~PO1*1*X~";
  const testing::Validated v = Validate(input, options);
  ASSERT_EQ(v.failure, "");
  EXPECT_EQ(v.records, (Records{"4/1/1/1:17", "4/4/1/1:18", "4/4/1/1:14"}));
  EXPECT_TRUE(v.reader->Validator()->Stop());
  EXPECT_TRUE(v.result->StoppedAtLimit);
  EXPECT_EQ(v.result->DataCount(), 5);
}

TEST(X12Validator, ACriticalParseErrorAbortsTheValidation) {
  struct Unreachable : testing::FakeModelClient {
    std::optional<std::string> GetFormat(const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&) override {
      throw HttpRequestError("unreachable");
    }
  };
  ReadOptions read;
  read.ValidatorFactory = &X12Validator::Create;
  const std::string input = PurchaseOrder("BEG*00*SA*PO-1*20240115~PO1*1*10~");
  X12Reader reader(input, std::make_shared<Unreachable>(), OperationMode::Json | OperationMode::Validate, &read);
  while (reader.Read()) {
  }
  ASSERT_EQ(reader.Errors().size(), 1u);
  EXPECT_EQ(reader.Errors()[0].Code, 502);
  try {
    reader.Flush();
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Validation was aborted due to critical parsing errors.");
  }
}

// A segment the model does not expect is a parse error: copied into the
// result, and the structure pass still runs (the IEA counts two groups).
// The validator is not handed the segment, so the positions after it lag
// one behind the input.
TEST(X12Validator, AParseErrorIsCopiedAndTheStructurePassRuns) {
  const std::string input = std::string(testing::kIsa) + std::string(testing::kPoGs) +
                            "ST*850*0001~BEG*00*SA*PO-1*20240115~ZZZ*1~PO1*1*10~SE*5*0001~GE*1*1~IEA*2*000000001~";
  const testing::Validated v = Validate(input);
  ASSERT_EQ(v.failure, "");
  EXPECT_EQ(v.detailed, (Records{"5/0/0/0:102 ZZZ||-|-", "8/0/0/0:421 ||-|-"}));
  EXPECT_EQ(v.result->DataCount(), 8);
}

}  // namespace
}  // namespace x12
