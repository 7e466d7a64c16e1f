// "start_merge" and "merge": the X12 text of a translation JSON document
// handed out one segment per call through the result buffer.
#include <memory>
#include <mutex>
#include <string_view>

#include "interface/export_frame.h"
#include "interface/merge_session.h"
#include "interface/process_state.h"
#include "interface/result_buffer.h"
#include "model/process_lock.h"
#include "model/unicode_text.h"
#include "x12.h"

extern "C" int32_t start_merge(const uint8_t* json, int32_t json_length) {
  using namespace x12;
  return RunExport(
      [&]() -> int32_t {
        if (!json || json_length <= 0) return codes::kMissingInput;
        const std::string_view input(reinterpret_cast<const char*>(json), static_cast<std::size_t>(json_length));
        std::lock_guard lock(ProcessLock());
        // Built before it is installed: a refused head keeps the earlier session.
        auto session = std::make_shared<MergeSession>(input);
        TheProcessState().mergeSession.store(std::move(session));
        return codes::kSuccess;
      },
      JsonInputFailure);
}

extern "C" int32_t merge(int32_t* length) {
  using namespace x12;
  return RunExport(
      [&]() -> int32_t {
        ProcessState& state = TheProcessState();
        std::shared_ptr<MergeSession> session = state.mergeSession.load();
        if (!session) return codes::kNoMergeSession;
        if (!length) return codes::kMissingOutput;
        *length = 0;

        // Released before a failure is logged: the frame handles it after
        // the body has unwound.
        std::lock_guard guard(session->mutex);
        // Another thread ended this session after it was loaded here.
        if (session->ended) return codes::kNoMergeSession;
        if (!session->writer.Write()) {
          session->ended = true;
          // Only this session ends: one that "start_merge" installed since stays.
          std::shared_ptr<MergeSession> expected = session;
          state.mergeSession.compare_exchange_strong(expected, nullptr);
          return codes::kSuccess;
        }
        const std::string_view segment = text::TrimStartWhiteSpace(session->writer.SegmentText());
        if (segment.empty()) {
          DropResult();
          return codes::kNothingToReturn;
        }
        ReplaceResult(segment);
        // The writer keeps a segment within a 32-bit length.
        *length = static_cast<int32_t>(segment.size());
        return codes::kSuccess;
      },
      JsonInputFailure);
}
