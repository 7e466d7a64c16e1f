/*
 * Works in stages that each return early with their own code, so the fields already filled show
 * how far it got.
 */
#include "interface/finish_document.h"

#include "model/failures.h"
#include "translation/result_codes.h"
#include "validation/validation_set.h"
#include "validation/validation_set_aot_context.h"
#include "validation/x12_ack.h"

namespace x12 {

FinishedDocument FinishDocument(X12Reader& reader, const AckOptions& ackOptions) {
  FinishedDocument done;
  reader.Flush();
  done.JsonLength = reader.JsonLength();
  // Json stays empty for a counting reader; "parse" later has the text written straight into its
  // caller's buffer.
  if (!reader.CountsJsonOnly()) done.Json = reader.GetJson();
  if (done.JsonLength == 0) {
    done.Code = codes::kParserFailed;
    return done;
  }
  if (!HasFlag(reader.Flags(), OperationMode::Validate)) return done;

  ValidationSet* result = reader.GetErrors();
  if (result == nullptr) {
    done.Code = codes::kNoValidationResult;
    return done;
  }
  if (HasFlag(reader.Flags(), OperationMode::Ack)) {
    // A reader that validated has read its separators from the ISA.
    const std::optional<Separators>& separators = reader.GetSeparators();
    if (!separators) throw ArgumentError("Separators");
    // Set before the write below, so that the serialised result contains the acknowledgment.
    result->SetAck(X12Ack().Generate(*result, *separators, &ackOptions));
  }
  ValidationSetAotContext::Write(*result, done.Validation);
  // Json and JsonLength keep their values beside this code.
  if (done.Validation.empty()) done.Code = codes::kValidationSerializerFailed;
  return done;
}

}  // namespace x12
