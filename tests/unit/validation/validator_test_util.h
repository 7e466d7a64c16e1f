// Helpers of the tests that validate whole inputs: a reader with the
// library's validator over fixture models, and the records it produced in
// a form a table can spell.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "translation/parse_test_util.h"
#include "translation/x12_reader.h"
#include "validation/validate_options.h"
#include "validation/validation_set.h"
#include "validation/x12_validator.h"

namespace x12::testing {

// "index/element/composite/repetition:code", and " tag|etag|loop|data" when
// the record carries them: one line per record, in the result's order.
inline std::string Describe(const ErrorSet& e, bool details = false) {
  std::string line = std::to_string(e.Index) + "/" + std::to_string(e.ElementIndex) + "/" +
                     std::to_string(e.CompositeIndex) + "/" + std::to_string(e.RepetitionIndex) + ":" +
                     std::to_string(e.Code);
  if (details)
    line += " " + e.Tag + "|" + e.ETag + "|" + e.LoopId.value_or("-") + "|" + e.Data.value_or("-");
  return line;
}

struct Validated {
  std::unique_ptr<X12Reader> reader;
  ValidationSet* result = nullptr;
  std::vector<std::string> records;  // Describe of every record
  std::vector<std::string> detailed;
  std::string failure;  // what Flush raised, if anything
};

// The fixture models, and the model of the element checks under 861.
inline std::shared_ptr<FakeModelClient> ValidatorClient() {
  std::shared_ptr<FakeModelClient> client = FixtureClient();
  client->Answers["861"] = ReadFixture("checks861.json");
  return client;
}

inline std::shared_ptr<ValidateOptions> Level(std::int32_t level) {
  auto options = std::make_shared<ValidateOptions>();
  options->SnipLevel = level;
  return options;
}

// Reads the whole input as "parse" does in mode 2 and flushes. Without the
// translation (json false) a repeating element needs no repetition
// separator: the JSON writer would refuse it.
// client: the models, by default ValidatorClient's; factory: the validator.
inline Validated Validate(const std::string& input, std::shared_ptr<ValidateOptions> options = Level(2),
                          bool json = true, std::shared_ptr<FakeModelClient> client = nullptr,
                          SegmentValidatorFactory factory = &X12Validator::Create) {
  Validated v;
  ReadOptions read;
  read.ValidatorOptions = std::move(options);
  read.ValidatorFactory = factory;
  v.reader = std::make_unique<X12Reader>(input, client ? std::move(client) : ValidatorClient(),
                                         json ? OperationMode::Json | OperationMode::Validate : OperationMode::Validate,
                                         &read);
  while (v.reader->Read()) {
  }
  try {
    v.reader->Flush();
  } catch (const std::exception& e) {
    v.failure = e.what();
    for (const ErrorSet& error : v.reader->Errors()) v.failure += "\n  parse: " + Describe(error) + " " + error.Message;
    return v;
  }
  v.result = v.reader->GetErrors();
  for (const ErrorSet& e : v.result->Errors()) {
    v.records.push_back(Describe(e));
    v.detailed.push_back(Describe(e, true));
  }
  return v;
}

// The interchange head shared by the inputs: ISA11 "^" with version 00501
// declares a repetition separator; the second form, "U" with 00401, none.
inline constexpr std::string_view kIsa =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240115*1030*^*00501*000000001*0*T*:~";
inline constexpr std::string_view kIsaNoRepetition =
    "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240115*1030*U*00401*000000001*0*T*:~";
inline constexpr std::string_view kPoGs = "GS*PO*SENDER*RECEIVER*20240115*1030*1*X*004010~";
inline constexpr std::string_view kClaimGs = "GS*HC*SENDER*RECEIVER*20240115*1030*1*X*005010X222A1~";

// A purchase order of the po850 model around the given segments of its
// set (between ST and SE, each with its terminator); SE01 counts them.
inline std::string PurchaseOrder(std::string_view body, std::string_view isa = kIsa) {
  std::size_t segments = 2;
  for (char c : body) segments += c == '~';
  return std::string(isa) + std::string(kPoGs) + "ST*850*0001~" + std::string(body) + "SE*" +
         std::to_string(segments) + "*0001~GE*1*1~IEA*1*000000001~";
}

// A set of the checks861 model around the given segments.
inline std::string Checks(std::string_view body, std::string_view isa = kIsa) {
  std::size_t segments = 2;
  for (char c : body) segments += c == '~';
  return std::string(isa) + "GS*IN*SENDER*RECEIVER*20240115*1030*1*X*004010~ST*861*0001~" + std::string(body) +
         "SE*" + std::to_string(segments) + "*0001~GE*1*1~IEA*1*000000001~";
}

}  // namespace x12::testing
