// The reader's loop over one input: which segments count, where each kind
// of failure is recorded, what a later Read does, the flush, the two mode
// failures and the validator seam.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "parse_test_util.h"
#include "stand_in_validator.h"
#include "translation/parser_exception.h"
#include "translation/segment_validator.h"
#include "translation/x12_reader.h"
#include "validation/validate_options.h"
#include "x12_text.h"

namespace x12 {
namespace {

using testing::FixtureClient;
using testing::Isa;
using testing::ReadX12Fixture;

struct Recorded {
  std::int32_t Index;
  std::int32_t Code;
  std::string Message;
  friend bool operator==(const Recorded&, const Recorded&) = default;
};

std::ostream& operator<<(std::ostream& out, const Recorded& r) {
  return out << "{" << r.Index << ", " << r.Code << ", \"" << r.Message << "\"}";
}

std::vector<Recorded> RecordedOf(const X12Reader& reader) {
  std::vector<Recorded> out;
  for (const ErrorSet& e : reader.Errors()) out.push_back({e.Index, e.Code, e.Message});
  return out;
}

// Reads to the first false, as "parse" does, and flushes.
struct Outcome {
  std::vector<Recorded> errors;
  std::string json;
  int reads = 0;  // calls of Read that returned true
};

Outcome ReadAll(std::string_view input, std::shared_ptr<IModelClient> client,
                OperationMode flags = OperationMode::Json, const ReadOptions* options = nullptr) {
  X12Reader reader(input, std::move(client), flags, options);
  Outcome out;
  while (reader.Read()) ++out.reads;
  reader.Flush();
  out.errors = RecordedOf(reader);
  if (HasFlag(flags, OperationMode::Json)) out.json = std::string(reader.GetJson());
  return out;
}

// A purchase order of the po850 fixture model around the given segments.
std::string Order(std::string_view body, std::string_view isa = Isa()) {
  std::string out(isa);
  out += "GS*PO*S*R*20240115*1030*1*X*004010~ST*850*0001~BEG*00*SA*PO-1*20240115~";
  out += body;
  out += "SE*5*0001~GE*1*1~IEA*1*000000001~";
  return out;
}

const std::string& Message(std::int32_t code) { return ErrorsList::GetMessage(code); }

TEST(X12ReaderTest, EmptySegmentTextsAreNeitherCountedNorWritten) {
  const Outcome plain = ReadAll(Order("ZZZ*1~PO1*1*1~"), FixtureClient());
  ASSERT_EQ(plain.errors, (std::vector<Recorded>{{5, 102, Message(102)}}));
  // Two terminators in a row, and a text of white space alone, before and
  // after the unexpected segment: its position stays 5, the JSON the same.
  for (const char* body : {"~~ZZZ*1~~PO1*1*1~", " \t~ZZZ*1~ ~PO1*1*1~~"}) {
    SCOPED_TRACE(body);
    const Outcome run = ReadAll(Order(body), FixtureClient());
    EXPECT_EQ(run.errors, plain.errors);
    EXPECT_EQ(run.json, plain.json);
  }
}

TEST(X12ReaderTest, APieceIsHandedOutOnceWhenAnEmptyTextFollows) {
  ReadOptions options;
  options.Split = Splitter("ST", 0);
  const std::string input = Order("PO1*1*1~~~");
  X12Reader reader(input, FixtureClient(), OperationMode::Json, &options);
  std::vector<std::string> pieces;
  std::vector<bool> handedOut;  // per Read
  while (reader.Read()) {
    handedOut.push_back(!reader.GetJson().empty());
    if (handedOut.back()) pieces.emplace_back(reader.GetJson());
  }
  EXPECT_TRUE(reader.Errors().empty());
  // ISA GS ST BEG PO1, two empty texts, SE: the piece comes after SE only.
  EXPECT_EQ(handedOut, (std::vector<bool>{false, false, false, false, false, false, false, true, false, false}));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(pieces[0].starts_with(R"({"ST_TransactionSetHeader")")) << pieces[0];
}

TEST(X12ReaderTest, AnStTagInAnyLetterCaseOpensTheSet) {
  for (const char* st : {"st", "St", "sT"}) {
    SCOPED_TRACE(st);
    auto client = FixtureClient();
    const std::string input = Isa() + "GS*PO*S*R*20240115*1030*1*X*004010~" + st +
                              "*850*0001~BEG*00*SA*PO-1*20240115~PO1*1*1~SE*4*0001~GE*1*1~IEA*1*000000001~";
    const Outcome run = ReadAll(input, client);
    // The model is loaded for it and the set's segments match; only the
    // segment itself fits no term, whose tag is compared exactly.
    EXPECT_EQ(client->Requests.size(), 1u);
    EXPECT_EQ(run.errors, (std::vector<Recorded>{{3, 102, Message(102)}}));
  }
}

TEST(X12ReaderTest, AnStInsideAnOpenSetRecords430AndStartsTheNextSet) {
  const Outcome run = ReadAll(ReadX12Fixture("po850_st_without_se.x12"), FixtureClient());
  EXPECT_EQ(run.errors, (std::vector<Recorded>{{6, 430, Message(430)}}));
  EXPECT_NE(run.json.find(R"("TransactionSetControlNumber_2":"0008"},"BEG_)"), std::string::npos) << run.json;
}

// A model client that fails with a given failure.
class FailingClient : public IModelClient {
 public:
  explicit FailingClient(std::function<void()> fail) : fail_(std::move(fail)) {}
  std::optional<std::string> GetFormat(const std::string&, const std::string&, const std::string&,
                                       const std::string&, const std::string&) override {
    fail_();
    return std::nullopt;
  }

 private:
  std::function<void()> fail_;
};

TEST(X12ReaderTest, FailuresAtTheStAreRecordedAtItsPositionAndEndTheRead) {
  const std::string input = ReadX12Fixture("po850_basic.x12");
  struct Case {
    const char* name;
    std::function<void()> fail;
    Recorded expected;
  } cases[] = {
      {"broken map entry", [] { throw ModelException("Map type 2 is not supported."); },
       {3, 503, "Map type 2 is not supported."}},
      {"no usable model", [] { throw InvalidDataError("no model"); }, {3, 201, "no model"}},
      {"remote service", [] { throw HttpRequestError("refused"); }, {3, 502, "refused"}},
      {"anything else", [] { throw std::runtime_error("disk on fire"); }, {3, 501, "disk on fire"}},
      {"not even an exception", [] { throw 42; }, {3, 501, "Unknown failure"}},
      {"a parser exception keeps its own index and code", [] { throw ParserException(0, 212); },
       {1, 212, Message(212)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    X12Reader reader(input, std::make_shared<FailingClient>(c.fail), OperationMode::Json);
    EXPECT_TRUE(reader.Read());   // ISA
    EXPECT_TRUE(reader.Read());   // GS
    EXPECT_FALSE(reader.Read());  // ST
    EXPECT_EQ(RecordedOf(reader), (std::vector<Recorded>{c.expected}));
  }
}

TEST(X12ReaderTest, TheModelNotFoundTextNamesWhatWasAskedFor) {
  auto client = std::make_shared<testing::FakeModelClient>();  // knows no model
  const Outcome run = ReadAll(ReadX12Fixture("po850_basic.x12"), client);
  EXPECT_EQ(run.errors, (std::vector<Recorded>{{3, 201,
                                                "Format not found in Sardune for format=X12 agency=ASC "
                                                "version=004010 message=850."}}));
  EXPECT_EQ(run.reads, 2);
}

TEST(X12ReaderTest, FailuresFromTheMatchOnAreRecordedAtTheSegmentsOwnPosition) {
  // ISA12 00401: no repetition separator, so the repeating PER04 cannot be
  // written.
  const Outcome run = ReadAll(Order("PER*BD*X*TE*1~", Isa("*", "^", "00401")), FixtureClient());
  EXPECT_EQ(run.errors,
            (std::vector<Recorded>{{5, 501, "Value cannot be null or invalid. (Parameter 'RepetitionDataElement')"}}));
  EXPECT_EQ(run.reads, 4);
}

TEST(X12ReaderTest, ParserExceptionsOfTheSegmentCarryItsPosition) {
  struct Case {
    const char* name;
    std::string body;  // after ISA and GS
    std::vector<Recorded> expected;
  } cases[] = {
      {"a tag that cannot be found", "ABCD~", {{3, 431, Message(431)}}},
      {"ST without ST02", "ST*850~", {{3, 210, Message(210)}}},
      {"ST03 present but empty", "ST*850*0001*~", {{3, 211, Message(211)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = Isa() + "GS*PO*S*R*20240115*1030*1*X*004010~" + c.body + "GE*1*1~";
    X12Reader reader(input, FixtureClient(), OperationMode::Json);
    while (reader.Read()) {
    }
    EXPECT_EQ(RecordedOf(reader), c.expected);
  }
}

TEST(X12ReaderTest, AReadAfterAFailureGoesOnWithoutTheLastGs) {
  // The ST takes its version from GS08; after the failure the GS is forgotten.
  const std::string input = Isa() + "GS*PO*S*R*20240115*1030*1*X*004010~ABCD~ST*850*0001~BEG*00~";
  X12Reader reader(input, FixtureClient(), OperationMode::Json);
  std::vector<bool> reads;
  for (int i = 0; i < 6; ++i) reads.push_back(reader.Read());
  EXPECT_EQ(reads, (std::vector<bool>{true, true, false, false, true, false}));
  // A segment that fails before its match is not counted, so the next one
  // takes its position; no set was opened, so the BEG is unexpected.
  EXPECT_EQ(RecordedOf(reader),
            (std::vector<Recorded>{{3, 431, Message(431)}, {3, 211, Message(211)}, {3, 102, Message(102)}}));
}

TEST(X12ReaderTest, RecordsOneErrorMoreThanTheLimitAndNoFurther) {
  std::string body;
  for (int i = 0; i < X12Reader::kMaxErrors + 50; ++i) body += "ZZZ~";
  const Outcome run = ReadAll(Order(body), FixtureClient());
  ASSERT_EQ(run.errors.size(), static_cast<std::size_t>(X12Reader::kMaxErrors) + 1);
  EXPECT_EQ(run.errors.back().Index, 5 + X12Reader::kMaxErrors);
}

TEST(X12ReaderTest, TheOutputsRefuseTheModesThatLackThem) {
  const std::string input = ReadX12Fixture("po850_basic.x12");
  X12Reader json(input, FixtureClient(), OperationMode::Json);
  EXPECT_EQ(testing::FailureOf([&] { json.GetErrors(); }), "Enable Validate mode.");
  X12Reader validate(input, FixtureClient(), OperationMode::Validate);
  EXPECT_EQ(testing::FailureOf([&] { validate.GetJson(); }), "Enable JSON mode.");
  while (validate.Read()) {
  }
  validate.Flush();
  // No validator is registered: a validating reader has no result.
  EXPECT_EQ(validate.Validator(), nullptr);
  EXPECT_EQ(validate.GetErrors(), nullptr);
  EXPECT_TRUE(validate.Errors().empty());
}

TEST(X12ReaderTest, OnlyTheFirstFlushActsAndDisposeReleasesTheDocument) {
  const std::string input = ReadX12Fixture("po850_basic.x12");
  X12Reader reader(input, FixtureClient(), OperationMode::Json);
  while (reader.Read()) {
  }
  EXPECT_TRUE(reader.GetJson().empty());  // nothing handed out before the flush
  reader.Flush();
  const std::string document(reader.GetJson());
  reader.Flush();
  EXPECT_EQ(reader.GetJson(), document);
  EXPECT_TRUE(document.starts_with("[{") && document.ends_with("}]")) << document;
  reader.Dispose();
  EXPECT_TRUE(reader.GetJson().empty());
  EXPECT_FALSE(reader.Read());
}

// ---- The validator seam, with a validator that records what it is handed.

using testing::MakeStandInValidator;
using testing::StandInLog;

class X12ReaderValidatorTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::standInLog = &seen_; }
  void TearDown() override { testing::standInLog = nullptr; }
  static ReadOptions WithStandIn() {
    ReadOptions options;
    options.ValidatorFactory = &MakeStandInValidator;
    return options;
  }
  StandInLog seen_;
};

TEST_F(X12ReaderValidatorTest, MatchedSegmentsReachTheValidatorAboveCheckLevelOne) {
  const std::string input = Order("ZZZ*1~PO1*1*1~");  // ZZZ matches nothing
  const std::string key = "850_004010ASCX12";
  const std::vector<StandInLog::Segment> matched = {
      {Isa().substr(0, Isa().size() - 1), std::nullopt},
      {"GS*PO*S*R*20240115*1030*1*X*004010", std::nullopt},
      {"ST*850*0001", key},
      {"BEG*00*SA*PO-1*20240115", std::nullopt},
      {"PO1*1*1", std::nullopt},
      {"SE*5*0001", std::nullopt},
      {"GE*1*1", std::nullopt},
      {"IEA*1*000000001", std::nullopt}};
  ReadOptions options = WithStandIn();
  options.ValidatorOptions = std::make_shared<ValidateOptions>();
  for (const std::int32_t level : {1, 2, 4}) {
    SCOPED_TRACE(level);
    seen_ = {};
    seen_.stopEvery = 2;  // the reader keeps whatever it says
    options.ValidatorOptions->SnipLevel = level;
    X12Reader reader(input, FixtureClient(), OperationMode::Json | OperationMode::Validate, &options);
    ASSERT_NE(reader.Validator(), nullptr);
    EXPECT_EQ(seen_.options, options.ValidatorOptions);  // the reader's own options, not a copy
    EXPECT_EQ(seen_.separators.DataElement, U'*');
    while (reader.Read()) {
    }
    EXPECT_EQ(seen_.validations, 0);
    EXPECT_EQ(reader.GetErrors(), nullptr);  // not before the flush
    reader.Flush();
    reader.Flush();
    EXPECT_EQ(seen_.validations, 1);
    EXPECT_TRUE(seen_.validatedWithData);
    EXPECT_NE(reader.GetErrors(), nullptr);
    if (level == 1) {
      EXPECT_TRUE(seen_.segments.empty());
    } else {
      EXPECT_EQ(seen_.segments, matched);
      ASSERT_EQ(seen_.stops.size(), matched.size());
      EXPECT_TRUE(reader.Validator()->Stop());  // the answer to the eighth segment
    }
  }
}

TEST_F(X12ReaderValidatorTest, AValidatorNeedsTheValidateFlagAndAFactory) {
  const std::string input = ReadX12Fixture("po850_basic.x12");
  const ReadOptions withFactory = WithStandIn();
  const ReadOptions without;
  X12Reader json(input, FixtureClient(), OperationMode::Json, &withFactory);
  EXPECT_EQ(json.Validator(), nullptr);
  X12Reader noFactory(input, FixtureClient(), OperationMode::Validate, &without);
  EXPECT_EQ(noFactory.Validator(), nullptr);
  X12Reader noOptions(input, FixtureClient(), OperationMode::Validate);
  EXPECT_EQ(noOptions.Validator(), nullptr);
  X12Reader validate(input, FixtureClient(), OperationMode::Validate, &withFactory);
  EXPECT_NE(validate.Validator(), nullptr);
  EXPECT_EQ(seen_.options, nullptr);  // no validator options: the validator's defaults
}

// Only the validator reads the segment map: without one a long input (a
// split session's above all) must not grow it.
TEST_F(X12ReaderValidatorTest, TheSegmentMapIsKeptOnlyForAValidator) {
  const std::string input = ReadX12Fixture("po850_basic.x12");
  struct Case {
    OperationMode flags;
    bool factory;
    bool mapped;
  };
  for (const Case& c : {Case{OperationMode::Json | OperationMode::Validate, true, true},
                        Case{OperationMode::Validate, true, true}, Case{OperationMode::Json, true, false},
                        Case{OperationMode::Json | OperationMode::Validate, false, false}}) {
    SCOPED_TRACE(static_cast<int>(c.flags) * 10 + c.factory);
    const ReadOptions options = c.factory ? WithStandIn() : ReadOptions{};
    X12Reader reader(input, FixtureClient(), c.flags, &options);
    std::int32_t segments = 0;
    while (reader.Read()) ++segments;
    ASSERT_TRUE(reader.Errors().empty());
    ASSERT_EQ(reader.Payload().Data.has_value(), c.mapped);
    if (!c.mapped) continue;
    const SegmentMap& data = *reader.Payload().Data;
    ASSERT_EQ(static_cast<std::int32_t>(data.size()), segments);
    for (std::int32_t i = 0; i < segments; ++i) EXPECT_EQ(data[static_cast<std::size_t>(i)].Index, i);
  }
}

}  // namespace
}  // namespace x12
