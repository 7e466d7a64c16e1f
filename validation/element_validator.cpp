/*
 * Checks an element value for its type, its length or its code, and answers 0 or a value from
 * codes. The numeric, date and time checks first try a quick path over ASCII bytes that can only
 * accept; a value it does not accept is judged again by code points or UTF-16 units, and that
 * second pass picks the error. Lengths are likewise counted in UTF-16 units, not bytes. The checks
 * keep no state between calls and take their settings from ValidateOptions.
 */
#include "validation/element_validator.h"

#include <cstddef>

#include "model/segment_helper.h"
#include "model/unicode_text.h"
#include "validation/date_time_pattern.h"

namespace x12 {
namespace {

bool IsDigit(char32_t cp) noexcept { return text::IsDecimalDigit(cp); }

bool IsAsciiDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// The number of UTF-16 units; a value is nearly always ASCII.
std::size_t Units(std::string_view value) noexcept {
  // One byte of 0x80 or more is enough to have the whole value counted by Utf16Length; without
  // one, bytes and units are the same number.
  for (const char c : value)
    if (static_cast<unsigned char>(c) >= 0x80) return text::Utf16Length(value);
  return value.size();
}

}  // namespace

std::int32_t ElementValidator::ValidateX12Type(std::string_view value, std::string_view type,
                                               const ValidateOptions& options,
                                               std::string_view codeList) {
  const ValueCheck check = ValueCheckOf(type, codeList);
  // An identifier is settled here against the text of codeList; the other types go on by their
  // ValueCheck.
  if (check == ValueCheck::Identifier) return SegmentHelper::ContainsCode(codeList, value) ? 0 : codes::kInvalidCode;
  return ValidateX12Type(value, check, options, nullptr);
}

std::int32_t ElementValidator::ValidateX12N(std::string_view value, const ValidateOptions&) noexcept {
  if (value.empty()) return 0;
  std::size_t ascii = value.front() == '-' ? 1 : 0;
  while (ascii < value.size() && IsAsciiDigit(value[ascii])) ++ascii;
  if (ascii == value.size()) return 0;
  // Other digits than 0 to 9 count too.
  std::size_t pos = 0;
  // A '-' is allowed only as this first character, so "1-2" fails in the loop below.
  const char32_t first = text::DecodeUtf8(value, pos);
  if (!IsDigit(first) && first != U'-') return codes::kInvalidNumeric;
  while (pos < value.size())
    if (!IsDigit(text::DecodeUtf8(value, pos))) return codes::kInvalidNumeric;
  return 0;
}

std::int32_t ElementValidator::ValidateAN(std::string_view value, const ValidateOptions& options) {
  // Without a SyntaxSet the characters are not restricted.
  if (!options.SyntaxSet || value.empty()) return 0;
  return options.SyntaxSet->IsValid(value) ? 0 : codes::kInvalidCharacter;
}

std::int32_t ElementValidator::ValidateR(std::string_view value, const ValidateOptions& options) noexcept {
  // An empty repetition of a decimal element is no malformed number.
  if (value.empty()) return 0;
  const char32_t mark = options.DecimalMark;
  // The byte loop compares the mark as one char and must tell it from a sign or a digit, so a mark
  // that is not ASCII, or is itself '-' or a digit, skips the loop.
  if (mark < 0x80 && mark != U'-' && !IsAsciiDigit(static_cast<char>(mark))) {
    // ASCII digits, a leading '-' and one mark, byte by byte; anything else
    // is judged below.
    std::size_t i = value.front() == '-' ? 1 : 0;
    int marks = 0;
    for (; i < value.size(); ++i) {
      const char c = value[i];
      if (IsAsciiDigit(c)) continue;
      // Leaving early keeps i below the size, which sends the value on to the full check: with the
      // mark '.', "1.2.3" stops at the second mark and is refused there.
      if (c != static_cast<char>(mark) || ++marks > 1) break;
    }
    if (i == value.size()) return 0;
  }
  std::size_t pos = 0;
  char32_t cp = text::DecodeUtf8(value, pos);
  if (!IsDigit(cp) && cp != U'-' && cp != mark) return codes::kInvalidDecimal;
  // A mark in first place uses up the one allowed, so ".5" passes and ".5.1" does not.
  int marks = cp == mark ? 1 : 0;
  while (pos < value.size()) {
    cp = text::DecodeUtf8(value, pos);
    if (cp == mark) {
      if (++marks > 1) return codes::kInvalidDecimal;
    } else if (!IsDigit(cp)) {
      return codes::kInvalidDecimal;
    }
  }
  return 0;
}

std::int32_t ElementValidator::ValidateDate(std::string_view value, const ValidateOptions& options) noexcept {
  const bool builtIn = !options.DateFormat || options.DateFormat->empty();
  // A date in the built-in patterns is all ASCII digits: its size counts its units.
  if (builtIn && (value.size() == 6 || value.size() == 8) && DateTimePattern::IsDigitDate(value, value.size() - 4))
    return 0;
  const std::size_t units = Units(value);
  // The length is judged before the content, with a DateFormat too. In the built-in patterns
  // "2024011" gives kDateLength and "20240230" gives kInvalidDate.
  if (units != 6 && units != 8) return codes::kDateLength;
  // A value with characters beyond ASCII has more bytes than units, so IsDigitDate refuses it by
  // its size.
  const bool valid = builtIn ? DateTimePattern::IsDigitDate(value, units - 4)  // yyMMdd or yyyyMMdd
                             : DateTimePattern::IsDate(value, *options.DateFormat);
  return valid ? 0 : codes::kInvalidDate;
}

std::int32_t ElementValidator::ValidateTime(std::string_view value, const ValidateOptions& options) noexcept {
  const bool builtIn = !options.TimeFormat || options.TimeFormat->empty();
  const std::size_t size = value.size();
  // Size 5 is left out because no built-in time pattern has five digits; such a value gets
  // kTimeLength below.
  if (builtIn && size >= 4 && size <= 8 && size != 5 && DateTimePattern::IsDigitTime(value, size)) return 0;
  const std::size_t units = Units(value);
  if (units != 4 && units != 6 && units != 7 && units != 8) return codes::kTimeLength;
  const bool valid = builtIn ? DateTimePattern::IsDigitTime(value, units)  // hhmm, hhmmss, hhmmssf or hhmmssff
                             : DateTimePattern::IsTime(value, *options.TimeFormat);
  return valid ? 0 : codes::kInvalidTime;
}

std::int32_t ElementValidator::ValidateDtp(std::string_view value, std::string_view qualifier,
                                           const ValidateOptions&) noexcept {
  const bool single = qualifier == "D8";
  if (!single && qualifier != "RD8") return 0;
  if (value.empty() || value.front() == '-' || value.back() == '-') return codes::kInvalidDate;
  std::size_t pieces = 0;
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find('-', start);
    if (end == std::string_view::npos) end = value.size();
    // Tested before the second piece is read, so under D8 "20240101-20240131" gives
    // kSingleDateExpected, and so does a first date followed by a hyphen and text that is no date.
    if (pieces == 1 && single) return codes::kSingleDateExpected;
    // White space around a piece is dropped, so "20240101 - 20240131" passes as a range.
    const std::string_view piece = text::TrimWhiteSpace(value.substr(start, end - start));
    if (piece.empty() || !DateTimePattern::IsDigitDate(piece, 4)) return codes::kInvalidDate;
    ++pieces;
    start = end + 1;
  }
  // A lone date under RD8 ends up here with one piece and gives kDateRangeExpected.
  return pieces == 1 && !single ? codes::kDateRangeExpected : 0;
}

std::int32_t ElementValidator::ValidateLength(std::string_view value, std::string_view type,
                                              std::int32_t min, std::int32_t max,
                                              const ValidateOptions& options) noexcept {
  return ValidateLength(value, LengthRuleOf(type), min, max, options);
}

std::int32_t ElementValidator::CountedLength(std::string_view value, LengthRule rule, std::int32_t min,
                                             std::int32_t max, const ValidateOptions& options) noexcept {
  const bool decimal = rule == LengthRule::Decimal;
  std::int64_t length = static_cast<std::int64_t>(Units(value));
  if (rule != LengthRule::Characters) {
    // Leading hyphens do not count toward the length, nor does one decimal mark under the Decimal
    // rule: "-12.50" with the mark '.' has 6 units and length 4. A value of hyphens only has
    // length 0.
    const std::size_t signs = value.find_first_not_of('-');
    const std::string_view rest = signs == std::string_view::npos ? std::string_view() : value.substr(signs);
    // A hyphen is one byte and one UTF-16 unit, so the bytes dropped here can be taken off the
    // unit count.
    length -= static_cast<std::int64_t>(value.size() - rest.size());
    if (decimal && rest.find(text::EncodeUtf8(options.DecimalMark).View()) != std::string_view::npos) --length;
  }
  if (length < min) return codes::kElementTooShort;
  if (length > max) return codes::kElementTooLong;
  return 0;
}

}  // namespace x12
