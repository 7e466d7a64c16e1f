/*
 * Reads single JSON values into C++ scalars for the binding, testing the DOM type before each
 * typed get. A mismatch throws Failure with an empty path, which the header's EachField and InItem
 * fill in while unwinding.
 */
#include "model/checked_reads.h"

#include <limits>

#include "model/unicode_text.h"

namespace x12 {

using simdjson::dom::element_type;

std::int32_t CheckedReads::Int(Value e) {
  // simdjson reports UINT64 only for integers above the int64 range, so 9223372036854775808 and
  // 1.0 get the number message, "1" the other.
  if (e.type() != element_type::INT64) {
    Fail(e.type() == element_type::DOUBLE || e.type() == element_type::UINT64
             ? "The number is not a 32-bit integer"
             : "Expected a 32-bit integer");
  }
  const std::int64_t v = Checked(e.get_int64());
  // Checked before narrowing: 2147483648 fits int64 but not the result.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    Fail("The number is not a 32-bit integer");
  return static_cast<std::int32_t>(v);
}

void CheckedReads::Text(Value e, std::string& out) {
  const element_type t = e.type();
  // Null leaves out untouched, so its earlier value stays.
  if (t == element_type::NULL_VALUE) return;
  if (t != element_type::STRING) Fail("Expected a string or null");
  out.assign(Checked(e.get_string()));
}

void CheckedReads::Text(Value e, std::optional<std::string>& out) {
  const element_type t = e.type();
  // Null does not reset an optional that already holds text.
  if (t == element_type::NULL_VALUE) return;
  if (t != element_type::STRING) Fail("Expected a string or null");
  out.emplace(Checked(e.get_string()));
}

std::optional<std::string_view> CheckedReads::TextOrNull(Value e) {
  const element_type t = e.type();
  if (t == element_type::NULL_VALUE) return std::nullopt;
  if (t != element_type::STRING) Fail("Expected a string or null");
  // The view points into the parsed document and must not outlive it.
  return Checked(e.get_string());
}

std::string_view CheckedReads::String(Value e) {
  if (e.type() != element_type::STRING) Fail("Expected a string");
  return Checked(e.get_string());
}

char16_t CheckedReads::Char(Value e) {
  char16_t unit = 0;
  // The type test comes first, so null or a number never reaches get_string.
  if (e.type() != element_type::STRING || !text::IsOneUtf16Unit(Checked(e.get_string()), unit))
    Fail("Expected a string of exactly one character");
  return unit;
}

}  // namespace x12
