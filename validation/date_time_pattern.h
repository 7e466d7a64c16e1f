// Exact, culture-free reading of date and time values against a pattern
// such as "yyyyMMdd" or "hhmmss". A malformed pattern accepts no value.
//
// Date patterns: yyyy (year 0001-9999), yy (00-49 -> 20xx, 50-99 -> 19xx),
// MM (01-12), dd (a day of that month). Time patterns: HH or hh (00-23),
// mm (00-59), ss (00-59), f to fffffff (that many fraction digits). Fields
// are ASCII digits of exactly the width given. '...' and "..." quote
// literal text, a backslash makes the next character literal, and every
// other character is a literal that must match exactly. A field letter in
// a run of another width, a field given twice, an unclosed quote, a
// trailing backslash, or a date pattern without a year is malformed.
#pragma once

#include <cstddef>
#include <string_view>

namespace x12 {

struct DateTimePattern {
  static bool IsDate(std::string_view value, std::string_view pattern) noexcept;
  static bool IsTime(std::string_view value, std::string_view pattern) noexcept;
  // The usual patterns, without reading them: IsDate's answer for
  // "yyyyMMdd" (yearDigits 4) or "yyMMdd" (2), IsTime's for "hhmm",
  // "hhmmss", "hhmmssf" or "hhmmssff" (of that many digits).
  static bool IsDigitDate(std::string_view value, std::size_t yearDigits) noexcept;
  static bool IsDigitTime(std::string_view value, std::size_t digits) noexcept;
};

}  // namespace x12
