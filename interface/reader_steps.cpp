#include "interface/reader_steps.h"

#include <limits>
#include <stdexcept>
#include <utility>

#include "interface/export_frame.h"
#include "translation/parser_exception.h"
#include "validation/x12_validator.h"

namespace x12 {

ReadOptions ReaderOptionsOf(const ParseConfig& config) {
  return config.Validate ? config.Validate->ToReadOptions() : ReadOptions{};
}

std::int32_t BuildReader(std::unique_ptr<X12Reader>& reader, std::string_view input,
                         std::shared_ptr<IModelClient> client, OperationMode flags, const ReadOptions& options) {
  ReadOptions withValidator = options;
  withValidator.ValidatorFactory = &X12Validator::Create;
  try {
    reader = std::make_unique<X12Reader>(input, std::move(client), flags, &withValidator);
  } catch (const ParserException& e) {
    ReportFailure(e.what());
    return e.Code;
  }
  return codes::kSuccess;
}

std::int32_t CheckedLength(std::size_t bytes) {
  if (bytes > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::length_error("The output exceeds 2147483647 bytes.");
  return static_cast<std::int32_t>(bytes);
}

std::int32_t ReportFirstError(const X12Reader& reader) {
  if (reader.Errors().empty()) return codes::kSuccess;
  const ErrorSet& first = reader.Errors().front();
  ReportFailure(first.Message);
  return first.Code;
}

}  // namespace x12
