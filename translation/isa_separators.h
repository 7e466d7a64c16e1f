// Reads the separators of an interchange from the ISA segment at the head of
// the input, with the checks that refuse an unusable ISA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/separators.h"

namespace x12 {

// text: the input from the read position on. Only its first windowUnits
// UTF-16 units are looked at; a character that starts inside that window is
// taken whole, so an astral character on its last unit stays in it.
// Raises ParserException(0, 404/426/427/428/429), or std::runtime_error for
// an empty text and for a NUL data element separator.
Separators ReadIsaSeparators(std::string_view text, std::size_t windowUnits);

// ISA12 as an integer: white space around it and a leading sign allowed;
// none when it is no integer or does not fit 32 bits.
std::optional<std::int32_t> ParseIsaInteger(std::string_view text) noexcept;

}  // namespace x12
