// Model-side segment helpers: a term's repeat and the code-list search.
// The reading side adds its own helpers to this namespace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/term.h"

namespace x12::SegmentHelper {

// The maximum number of occurrences of a term, from its R: ">1" is
// unbounded (2147483647), a number is itself (0 and negative included),
// "a.b" takes its last piece, anything else is 1.
std::int32_t GetMax(const Term& term) noexcept;
std::int32_t GetMax(std::string_view repeat) noexcept;

// "," + value + ",": the form in which a code is searched in a code list.
std::string GetSearchCode(std::string_view value);

// Whether "," + value + "," occurs in the list, ignoring letter case
// (invariant simple upper-case mapping): whether the value is one of its
// codes, so a value holding a comma never is. Builds no text.
bool ContainsCode(std::string_view list, std::string_view value) noexcept;

// Whether the value is in the first list, or in the second when that one
// is not empty.
bool IsCodeMatch(std::string_view value, std::string_view first, std::string_view second) noexcept;

}  // namespace x12::SegmentHelper
