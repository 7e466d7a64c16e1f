// Model-side segment helpers: a term's repeat, the code-list search and the
// member order of an unordered group's occurrence.
// The reading side adds its own helpers to this namespace.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The members of an unordered group in the order one occurrence of it is to
// be examined: the members whose start ordinals the occurrence met, in the
// order met, then the others in model order. startOrdinals holds one start
// ordinal per member, in member order; seen the start ordinals met, each
// once, first met first. A start ordinal that names no member is passed
// over.
std::vector<std::int32_t> SortAllSequence(std::span<const std::int32_t> startOrdinals,
                                          std::span<const std::int32_t> members,
                                          std::span<const std::int32_t> seen);
// The same into sorted; false, and sorted untouched, when the members keep
// their model order.
bool SortAllSequence(std::span<const std::int32_t> startOrdinals, std::span<const std::int32_t> members,
                     std::span<const std::int32_t> seen, std::vector<std::int32_t>& sorted);

}  // namespace x12::SegmentHelper
