// The integer test of the envelope, HL and sequence checks: a signed 32-bit
// decimal integer with optional white space around it and one leading sign,
// read the same whatever the process locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace x12 {

// ASCII digits with an optional '+' or '-' in front, and tab, line feed,
// vertical tab, form feed, carriage return or space before and after. None
// for anything else, for no digit at all and for a number outside 32 bits.
std::optional<std::int32_t> ReadInt32(std::string_view text) noexcept;

}  // namespace x12
