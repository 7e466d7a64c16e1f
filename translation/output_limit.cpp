/*
 * Holds one process-wide atomic output limit: reads take it as it stands, and setting clamps the
 * value to kMaxOutputBytes.
 */
#include "translation/output_limit.h"

#include <algorithm>
#include <atomic>

namespace x12 {
namespace {

std::atomic<std::size_t> limit{kMaxOutputBytes};

}  // namespace

std::size_t OutputLimit() noexcept { return limit.load(std::memory_order_relaxed); }

void SetOutputLimitForTesting(std::size_t value) noexcept {
  limit.store(value == 0 ? kMaxOutputBytes : std::min(value, kMaxOutputBytes), std::memory_order_relaxed);
}

}  // namespace x12
