/*
 * Turns reader faults into result codes: a ParserException while building and errors recorded
 * while reading are logged and returned, while an over-long output is thrown for the export frame
 * to map.
 */
#include "interface/reader_steps.h"

#include <stdexcept>
#include <utility>

#include "interface/export_frame.h"
#include "translation/output_limit.h"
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
    // If the constructor throws, the assignment never happens, so callers must check the code
    // before using the reader.
    reader = std::make_unique<X12Reader>(input, std::move(client), flags, &withValidator);
  } catch (const ParserException& e) {
    ReportFailure(e.what());
    return e.Code;
  }
  return codes::kSuccess;
}

std::int32_t CheckedLength(std::size_t bytes) {
  // The writer stops within a few bytes of the limit; this is the exact check.
  if (bytes > OutputLimit()) throw std::length_error(kOutputTooLong);
  // The cast relies on OutputLimit() staying within the signed 32-bit range.
  return static_cast<std::int32_t>(bytes);
}

std::int32_t ReportFirstError(const X12Reader& reader) {
  if (reader.Errors().empty()) return codes::kSuccess;
  // Errors are not cleared here, so another call reports the same one again.
  const ErrorSet& first = reader.Errors().front();
  ReportFailure(first.Message);
  return first.Code;
}

}  // namespace x12
