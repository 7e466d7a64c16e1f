// The end of a parse or split session: the translation JSON, and behind it in
// modes 2 and 3 the validation-result JSON written from the reader's result.
#include "interface/finish_document.h"

#include <gtest/gtest.h>

#include <string>

#include "stand_in_validator.h"
#include "translation/parse_test_util.h"
#include "validation/validate_options.h"

namespace x12 {
namespace {

struct Case {
  const char* name;
  OperationMode flags;
  bool factory;
  std::int32_t code;
  std::string validation;  // behind the translation JSON
};

TEST(FinishDocument, WritesTheValidationResultBehindTheTranslation) {
  const std::string input = testing::ReadX12Fixture("po850_basic.x12");
  const std::string plain = [&] {
    X12Reader reader(input, testing::FixtureClient(), OperationMode::Json);
    while (reader.Read()) {
    }
    reader.Flush();
    return std::string(reader.GetJson());
  }();
  const OperationMode validate = OperationMode::Json | OperationMode::Validate;
  const Case cases[] = {
      {"translation only", OperationMode::Json, true, 0, ""},
      {"validation", validate, true, 0, R"({"errors":[],"errors_count":0,"data_count":16})"},
      {"no validator", validate, false, 618, ""},
      {"acknowledgment", validate | OperationMode::Ack, true, 618, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOptions options;
    if (c.factory) options.ValidatorFactory = &testing::MakeStandInValidator;
    X12Reader reader(input, testing::FixtureClient(), c.flags, &options);
    while (reader.Read()) {
    }
    const FinishedDocument done = FinishDocument(reader, AckOptions{});
    EXPECT_EQ(done.Code, c.code);
    EXPECT_EQ(done.Json, plain);
    EXPECT_EQ(done.Validation.View(), c.validation);
  }
}

TEST(FinishDocument, NoTranslationJsonIs617) {
  const std::string input = testing::ReadX12Fixture("po850_basic.x12");
  ReadOptions options;
  options.ValidatorFactory = &testing::MakeStandInValidator;
  X12Reader reader(input, testing::FixtureClient(), OperationMode::Json | OperationMode::Validate, &options);
  while (reader.Read()) {
  }
  reader.Flush();
  reader.Dispose();  // drops the document
  EXPECT_EQ(FinishDocument(reader, AckOptions{}).Code, 617);
}

}  // namespace
}  // namespace x12
