// An open merge session: the X12 writer over the caller's translation JSON,
// which the caller keeps valid until the session ends, handing out one
// segment per "merge" call.
#pragma once

#include <mutex>
#include <string_view>

#include "translation/x12_writer.h"

namespace x12 {

struct MergeSession {
  // Reads the separators from the head of `json`; a refused head raises
  // JsonError and no session comes into being.
  explicit MergeSession(std::string_view json) : writer(json) {}

  // Serialises the calls on this session; the process lock is not taken, so
  // holders may log while they hold it, but nothing takes it under the
  // process lock.
  std::mutex mutex;
  X12Writer writer;    // guarded by mutex
  bool ended = false;  // guarded by mutex: the writer found no more segments
};

}  // namespace x12
