/*
 * Writes time-stamped lines to one process-wide log file and echoes messages to stderr. The state
 * lives in TheProcessState: OpenLog sets the file and level, Log and Trace filter by that level,
 * and ShutdownLog or CloseLog resets it. File access happens under ProcessLock, while the level is
 * atomic and can be read without it.
 */
#include "interface/log.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include "interface/process_state.h"
#include "model/process_lock.h"

namespace x12 {
namespace {

std::string Stamp() { return "[" + RoundTripUtc(std::chrono::system_clock::now()) + "]"; }

}  // namespace

std::string RoundTripUtc(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // Rounding down, not toward zero, keeps the fraction from going negative for times before 1970.
  const auto seconds = floor<std::chrono::seconds>(time);
  // A fraction of 0.05 s gives 500000 units, which the format pads to seven digits as 0500000.
  const auto ticks = duration_cast<nanoseconds>(time - seconds).count() / 100;  // 100 ns units
  const std::time_t whole = system_clock::to_time_t(seconds);
  std::tm utc{};
  gmtime_r(&whole, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%07lldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<long long>(ticks));
  return text;
}

void Log(std::int32_t level, std::string_view message) noexcept {
  LogState& log = TheProcessState().log;
  // Filters before taking the lock, so suppressed messages stay cheap; whether the file is open is
  // checked under it.
  if (level < log.level.load(std::memory_order_relaxed)) return;
  try {
    std::lock_guard lock(ProcessLock());
    if (!log.writer.IsOpen()) return;
    std::string line = Stamp();
    line += " [";
    line += std::to_string(level);
    line += "] ";
    line += message;
    log.writer.WriteLine(line);
  } catch (...) {
    // A log line must never change what a call returns.
  }
}

void Trace(std::string_view message) noexcept {
  // Echoes only at levels up to 1, whether or not a file is open.
  if (TheProcessState().log.level.load(std::memory_order_relaxed) > 1) return;
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void OpenLog(const std::string& path, std::int32_t level) {
  LogState& log = TheProcessState().log;
  std::lock_guard lock(ProcessLock());
  log.writer.Close();
  log.path = path;
  log.writer.Open(path);
  // Set after Open, so if that throws the former level stays.
  log.level.store(level, std::memory_order_relaxed);
  log.writer.WriteLine(Stamp() + " logger initialized");
}

void ShutdownLog() noexcept {
  LogState& log = TheProcessState().log;
  try {
    std::lock_guard lock(ProcessLock());
    if (log.writer.IsOpen()) {
      try {
        log.writer.WriteLine(Stamp() + " logger shutdown");
      } catch (...) {
        // Closing goes on; shutting down always succeeds.
      }
    }
    log.writer.Close();
    log.path.reset();
    log.level.store(kLogOff, std::memory_order_relaxed);
  } catch (...) {
  }
}

void CloseLog() noexcept {
  LogState& log = TheProcessState().log;
  try {
    // clear_cache already holds ProcessLock when it calls this, so the lock must allow re-entry by
    // the same thread.
    std::lock_guard lock(ProcessLock());
    log.writer.Close();
    log.path.reset();
    log.level.store(kLogOff, std::memory_order_relaxed);
  } catch (...) {
  }
}

}  // namespace x12
