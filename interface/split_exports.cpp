// "start_split" and "split": the translation JSON of a large X12 input handed
// out one transaction set or loop instance per call through the result
// buffer, then the rest of the document.
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "interface/export_frame.h"
#include "interface/parse_config.h"
#include "interface/parse_config_context.h"
#include "interface/process_state.h"
#include "interface/reader_steps.h"
#include "interface/result_buffer.h"
#include "interface/split_session.h"
#include "interface/finish_document.h"
#include "model/process_lock.h"
#include "translation/operation_mode.h"
#include "validation/validate_options.h"
#include "x12.h"

namespace x12 {
namespace {

// The end of the input: the rest of the document, with the validation output
// behind it in modes 2 and 3, ends the session. A code other than 0 keeps it.
std::int32_t FinishSession(ProcessState& state, const std::shared_ptr<SplitSession>& session, int32_t* length,
                           int32_t* json_length, uint8_t* done) {
  X12Reader& reader = *session->reader;
  // The validator acknowledges with the options "start_split" gave it.
  const ISegmentValidator* validator = reader.Validator();
  const FinishedDocument finished = FinishDocument(reader, validator ? validator->Options().AckOptions : AckOptions{});
  if (finished.Code == codes::kParserFailed) return finished.Code;
  *length = CheckedLength(finished.Json.size());
  if (finished.Code != codes::kSuccess) return finished.Code;
  const std::int32_t total = CheckedLength(finished.Json.size() + finished.Validation.size());
  // Copied before the reader lets its buffers go.
  ReplaceResult(finished.Json, finished.Validation.View());
  *length = total;
  if (HasFlag(reader.Flags(), OperationMode::Validate)) *json_length = static_cast<std::int32_t>(finished.Json.size());

  session->End();
  // Only this session ends: one that "start_split" installed since stays.
  std::shared_ptr<SplitSession> expected = session;
  state.splitSession.compare_exchange_strong(expected, nullptr);
  *done = 1;
  return codes::kSuccess;
}

}  // namespace
}  // namespace x12

extern "C" int32_t start_split(const uint8_t* input, int32_t input_length, int32_t mode, const uint8_t* config,
                               int32_t config_length) {
  using namespace x12;
  return RunExport([&]() -> int32_t {
    if (!input || input_length <= 0) return codes::kMissingInput;
    ProcessState& state = TheProcessState();
    std::shared_ptr<IModelClient> client = state.modelClient.load();
    if (!client) return codes::kNoModelMap;
    if (!config || config_length <= 0) return codes::kMissingInput;

    const std::optional<ParseConfig> bound = ParseConfigContext::Deserialize(CallerText(config, config_length));
    if (!bound || !bound->Split) return codes::kInvalidConfig;
    const Splitter& splitter = *bound->Split;
    if (!splitter.SegmentId || splitter.SegmentId->empty()) return codes::kBlankSplitSegment;
    ReadOptions options = ReaderOptionsOf(*bound);
    options.Split = splitter;
    const OperationMode flags = FromMode(mode);
    if (flags == OperationMode::Default) return codes::kBadMode;
    // The validator acknowledges with these at the end of the session;
    // without a "validate" object it keeps its defaults and "ack" is unused.
    if (HasFlag(flags, OperationMode::Ack) && options.ValidatorOptions)
      options.ValidatorOptions->AckOptions = bound->Ack ? bound->Ack->ToAckOptions() : AckOptions{};

    std::shared_ptr<SplitSession> replaced;  // released after the lock
    std::lock_guard lock(ProcessLock());
    std::unique_ptr<X12Reader> reader;
    // Unreadable separators keep the earlier session.
    if (const std::int32_t code = BuildReader(reader, CallerText(input, input_length), std::move(client), flags,
                                              options))
      return code;
    replaced = state.splitSession.exchange(std::make_shared<SplitSession>(std::move(reader)));
    return codes::kSuccess;
  });
}

extern "C" int32_t split(int32_t* length, int32_t* json_length, uint8_t* done) {
  using namespace x12;
  return RunExport([&]() -> int32_t {
    ProcessState& state = TheProcessState();
    std::shared_ptr<SplitSession> session = state.splitSession.load();
    if (!session) return codes::kNoSplitSession;
    if (!length || !json_length || !done) return codes::kMissingOutput;
    *done = 0;
    *length = 0;
    *json_length = 0;

    // Released before a failure is logged: the frame handles it after the
    // body has unwound. Recorded errors are logged under it, which only
    // takes the process lock after the session's mutex.
    std::lock_guard guard(session->mutex);
    // Another thread ended this session after it was loaded here.
    if (!session->reader) return codes::kNoSplitSession;
    X12Reader& reader = *session->reader;
    for (;;) {
      const bool more = reader.Read();
      // A session stuck on an error reads on one segment per call and
      // keeps reporting the first error, also at the end of the input.
      if (const std::int32_t code = ReportFirstError(reader)) return code;
      if (!more) return FinishSession(state, session, length, json_length, done);
      const std::string_view piece = reader.GetJson();
      if (piece.empty()) continue;
      const std::int32_t pieceLength = CheckedLength(piece.size());
      ReplaceResult(piece);
      *length = pieceLength;
      return codes::kSuccess;
    }
  });
}
