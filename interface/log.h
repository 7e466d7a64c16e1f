// The log of the exported functions: Log appends a time-stamped line to the
// log file, Trace echoes a message to standard error when the level is 1 or
// lower. Writing a log line never fails a call.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace x12 {

// The level at which the exported functions log every failure they report.
inline constexpr std::int32_t kFailureLevel = 4;

void Log(std::int32_t level, std::string_view message) noexcept;
void Trace(std::string_view message) noexcept;

// Closes an open log without a closing line, opens `path` for appending and
// writes the opening line. Raises on any failure.
void OpenLog(const std::string& path, std::int32_t level);
// Writes the closing line, closes the log and turns logging off.
void ShutdownLog() noexcept;
// Closes the log without a closing line and turns logging off.
void CloseLog() noexcept;

// The UTC time in round-trip form: 2024-01-15T10:30:00.1234567Z.
std::string RoundTripUtc(std::chrono::system_clock::time_point time);

}  // namespace x12
