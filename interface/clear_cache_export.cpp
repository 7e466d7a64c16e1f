// "clear_cache": back to the state the library was loaded in, except that
// the log file is closed without a closing line.
#include <mutex>

#include "interface/export_frame.h"
#include "interface/log.h"
#include "interface/merge_session.h"
#include "interface/process_state.h"
#include "interface/split_session.h"
#include "model/process_lock.h"
#include "x12.h"

extern "C" int32_t clear_cache(void) {
  using namespace x12;
  return RunExport([]() -> int32_t {
    ProcessState& state = TheProcessState();
    std::lock_guard lock(ProcessLock());
    state.result.store(nullptr);
    // A dropped split session disposes its reader at once, or when a "split"
    // that still runs on it lets it go.
    state.splitSession.store(nullptr);
    state.mergeSession.store(nullptr);
    state.modelClient.store(nullptr);
    CloseLog();
    return codes::kSuccess;
  });
}
