// The most bytes a translation JSON document or piece may take: lengths
// cross the library's boundary as signed 32-bit counts. The JSON writer
// stops as soon as its output would pass it.
#pragma once

#include <cstddef>

namespace x12 {

inline constexpr std::size_t kMaxOutputBytes = 2147483647;
inline constexpr const char* kOutputTooLong = "The output exceeds 2147483647 bytes.";

// kMaxOutputBytes, unless a test lowered it.
std::size_t OutputLimit() noexcept;

// For tests only (nothing outside the library can reach it): lowers the
// limit so that small inputs reach it; 0 restores kMaxOutputBytes.
void SetOutputLimitForTesting(std::size_t limit) noexcept;

}  // namespace x12
