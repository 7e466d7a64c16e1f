/*
 * Splits a member name at its first "_" into a segment tag and a position: "NM1_03" gives "NM1"
 * and 3. Plain short numbers take a quick path; signs, white space and longer numbers take a
 * slower one that checks the range.
 */
#include "translation/writer_helpers.h"

#include <limits>
#include <string>

#include "model/failures.h"
#include "model/unicode_text.h"

namespace x12 {

std::string_view WriterHelpers::GetSegmentTag(std::string_view name) noexcept {
  const std::size_t underscore = name.find('_');
  if (underscore == std::string_view::npos || underscore == 0) return name;
  return name.substr(0, underscore);
}

std::int32_t WriterHelpers::GetElementPosition(std::string_view name) {
  const auto invalid = [name]() { return JsonError("Invalid element " + std::string(name)); };
  const std::size_t underscore = name.find('_');
  if (underscore == std::string_view::npos || underscore == 0 || underscore + 1 == name.size()) throw invalid();
  // The usual name ends in a short plain number, which is its own value.
  const std::string_view digits = name.substr(underscore + 1);
  // Nine digits reach at most 999999999, which fits 32 bits, so no overflow test is needed. Any
  // other byte falls through to the full reading.
  if (digits.size() <= 9) {
    std::int32_t value = 0;
    std::size_t k = 0;
    for (; k < digits.size() && digits[k] >= '0' && digits[k] <= '9'; ++k) value = value * 10 + (digits[k] - '0');
    if (k == digits.size()) return value;
  }
  const std::string_view number = text::TrimWhiteSpace(name.substr(underscore + 1));
  std::size_t i = 0;
  bool negative = false;
  if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
  // Reached by a lone sign and by nothing but white space.
  if (i == number.size()) throw invalid();
  // Accumulated as a magnitude: the most negative value has no positive twin.
  const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                      : std::int64_t{std::numeric_limits<std::int32_t>::max()};
  std::int64_t magnitude = 0;
  for (; i < number.size(); ++i) {
    const char c = number[i];
    if (c < '0' || c > '9') throw invalid();
    magnitude = magnitude * 10 + (c - '0');
    // Tested after each digit, so the 64-bit magnitude cannot overflow however long the number is.
    if (magnitude > limit) throw invalid();
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// For a number that was read but lies outside the range, such as 0 or 10000.
void WriterHelpers::RefusePosition(std::string_view name) {
  throw JsonError("Element position out of range in " + std::string(name) + ": positions run from 1 to " +
                  std::to_string(kMaxElementPosition));
}

}  // namespace x12
