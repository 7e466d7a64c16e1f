/*
 * Builds each result completely before publishing it, so a failure on the way keeps the earlier
 * one.
 */
#include "interface/result_buffer.h"

#include <stdexcept>

#include "interface/process_state.h"

namespace x12 {

void ReplaceResult(std::string_view head, std::string_view tail) {
  // get_result compares the size with a 32-bit length.
  constexpr auto kMax = static_cast<std::size_t>(INT32_MAX);
  // Subtracting avoids an overflowing sum: with a head of 2147483000 bytes, a tail of 647 fits and
  // 648 raises.
  if (head.size() > kMax || tail.size() > kMax - head.size())
    throw std::length_error("The result would be longer than 2147483647 bytes");
  auto part = std::make_shared<ResultBytes>();
  part->reserve(head.size() + tail.size());
  part->insert(part->end(), head.begin(), head.end());
  part->insert(part->end(), tail.begin(), tail.end());
  TheProcessState().result.store(std::move(part));
}

// After this, get_result finds nothing to return until the next ReplaceResult.
void DropResult() noexcept { TheProcessState().result.store(nullptr); }

}  // namespace x12
