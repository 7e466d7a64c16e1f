// The one result buffer of the process: the latest part that "split" or
// "merge" produced, of exactly its size, until "get_result" takes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace x12 {

using ResultBytes = std::vector<std::uint8_t>;

// Replaces the result buffer with a new array holding `head` then `tail`.
void ReplaceResult(std::string_view head, std::string_view tail = {});
// Drops the result buffer; a part nobody fetched is lost.
void DropResult() noexcept;

}  // namespace x12
