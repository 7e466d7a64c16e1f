// "get_result": copies the latest part of "split" or "merge" out of the
// result buffer and drops it.
#include <cstring>
#include <memory>
#include <mutex>

#include "interface/export_frame.h"
#include "interface/process_state.h"
#include "model/process_lock.h"
#include "x12.h"

extern "C" int32_t get_result(uint8_t* buffer, int32_t length) {
  using namespace x12;
  return RunExport([&]() -> int32_t {
    if (!buffer || length <= 0) return codes::kMissingInput;
    ProcessState& state = TheProcessState();
    std::lock_guard lock(ProcessLock());
    std::shared_ptr<const std::vector<std::uint8_t>> part = state.result.load();
    if (!part) return codes::kNothingToReturn;
    // The part stays for a call with the right length.
    if (part->size() != static_cast<std::size_t>(length)) return codes::kResultLengthMismatch;
    std::memcpy(buffer, part->data(), part->size());
    // A newer part that a "split" or "merge" put in meanwhile stays.
    state.result.compare_exchange_strong(part, nullptr);
    return codes::kSuccess;
  });
}
