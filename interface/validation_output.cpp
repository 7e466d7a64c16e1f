/*
 * Turns the validation outcome of a reader into JSON or a result code. The overload without
 * options takes them from the reader's validator and hands over to the other, which does the work.
 */
#include "interface/validation_output.h"

#include "interface/export_frame.h"
#include "validation/validate_options.h"

namespace x12 {

ValidationOutput WriteValidationOutput(X12Reader& reader, const AckOptions& ackOptions) {
  ValidationOutput out;
  // A result exists only when a validator was built and has run.
  if (reader.GetErrors() == nullptr || reader.Validator() == nullptr) {
    out.Code = codes::kNoValidationResult;
    return out;
  }
  const bool ack = HasFlag(reader.Flags(), OperationMode::Ack);
  out.Json = reader.Validator()->WriteResult(ack, *reader.GetSeparators(), ackOptions);
  if (out.Json.empty()) out.Code = codes::kValidationSerializerFailed;
  return out;
}

ValidationOutput WriteValidationOutput(X12Reader& reader) {
  // With no validator there are no options to read; the default ones only carry the call to the
  // no-result code.
  if (reader.Validator() == nullptr) return WriteValidationOutput(reader, AckOptions{});
  return WriteValidationOutput(reader, reader.Validator()->Options().AckOptions);
}

}  // namespace x12
