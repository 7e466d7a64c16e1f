#include "interface/finish_document.h"

#include "translation/result_codes.h"
#include "validation/validation_set.h"
#include "validation/validation_set_aot_context.h"

namespace x12 {

FinishedDocument FinishDocument(X12Reader& reader, const AckOptions& ackOptions) {
  (void)ackOptions;
  FinishedDocument done;
  reader.Flush();
  done.Json = reader.GetJson();
  if (done.Json.empty()) {
    done.Code = codes::kParserFailed;
    return done;
  }
  if (!HasFlag(reader.Flags(), OperationMode::Validate)) return done;

  ValidationSet* result = reader.GetErrors();
  // The acknowledgment is not written yet: mode 3 has no result to give.
  if (result == nullptr || HasFlag(reader.Flags(), OperationMode::Ack)) {
    done.Code = codes::kNoValidationResult;
    return done;
  }
  ValidationSetAotContext::Write(*result, done.Validation);
  if (done.Validation.empty()) done.Code = codes::kValidationSerializerFailed;
  return done;
}

}  // namespace x12
