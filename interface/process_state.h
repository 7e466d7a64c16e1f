// What the exported functions keep for the whole process between calls.
// Members change under ProcessLock(); the log level is also read without it.
// Each export keeps its state here, beside the log's.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interface/log_file.h"
#include "model/model_client.h"
#include "model/shared_slot.h"

namespace x12 {

struct MergeSession;  // interface/merge_session.h
struct SplitSession;  // interface/split_session.h

inline constexpr std::int32_t kLogOff = 2147483647;

struct LogState {
  std::optional<std::string> path;
  LogFile writer;                             // closed while logging is off
  std::atomic<std::int32_t> level{kLogOff};  // lines below this level are not written
};

struct ProcessState {
  LogState log;
  // Installed by "set_map" under the lock and replaced whole; a parse loads
  // it without the lock and keeps the client it got for the whole call.
  SharedSlot<IModelClient> modelClient;

  // The sessions and the result buffer are replaced whole, through atomic
  // stores: "split" and "merge" load and replace them without the lock, so
  // a call keeps alive what it loaded even when another thread drops it.
  // A session serialises the calls on it with its own mutex.
  SharedSlot<SplitSession> splitSession;
  SharedSlot<MergeSession> mergeSession;
  // The latest part of "split" or "merge", exactly its size (result_buffer.h).
  SharedSlot<const std::vector<std::uint8_t>> result;
};

// The one instance, created empty when the library is loaded.
ProcessState& TheProcessState();

}  // namespace x12
