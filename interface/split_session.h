// An open split session: the X12 reader over the caller's input, which the
// caller keeps valid until the session ends, handing out one piece of the
// translation JSON per "split" call.
#pragma once

#include <memory>
#include <mutex>

#include "translation/x12_reader.h"

namespace x12 {

struct SplitSession {
  SplitSession() = default;
  explicit SplitSession(std::unique_ptr<X12Reader> reader) : reader(std::move(reader)) {}
  SplitSession(const SplitSession&) = delete;
  SplitSession& operator=(const SplitSession&) = delete;
  // Disposes the reader when the last holder lets the session go, so a
  // "split" still running on a dropped session keeps a live reader.
  ~SplitSession();

  // Disposes and drops the reader; the caller holds mutex, or is the last holder.
  void End() noexcept;

  // Serialises the calls on this session; the process lock is not taken, so
  // holders may log while they hold it, but nothing takes it under the
  // process lock.
  std::mutex mutex;
  // Guarded by mutex. The last "split" disposes and drops it: a session
  // without a reader has ended, also for a call that loaded it before.
  std::unique_ptr<X12Reader> reader;
};

}  // namespace x12
