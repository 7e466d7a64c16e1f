/*
 * Learns an interchange's separators from where they stand in the ISA segment. ReadIsaSeparators
 * cuts the text to a window, takes the character after "ISA" as the data element separator, splits
 * on it, and reads the remaining separators from pieces 11 and 16, with piece 12 helping to decide
 * whether piece 11 counts. Most checks come last, and their order decides which error an ISA with
 * several faults reports.
 */
#include "translation/isa_separators.h"

#include <stdexcept>

#include "model/unicode_text.h"
#include "translation/parser_exception.h"
#include "translation/result_codes.h"

namespace x12 {
namespace {

// The highest control version whose ISA11 is a standards identifier rather
// than the repetition separator.
constexpr std::int32_t kLastVersionWithoutRepetition = 401;

std::string_view Window(std::string_view text, std::size_t units) noexcept {
  std::size_t pos = 0;
  std::size_t counted = 0;
  while (pos < text.size() && counted < units) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      ++counted;
    } else {
      counted += text::Utf16Units(text::DecodeUtf8(text, pos));
    }
  }
  return text.substr(0, pos);
}

bool Contains(std::string_view text, char32_t cp) noexcept {
  return text.find(text::EncodeUtf8(cp).View()) != std::string_view::npos;
}

}  // namespace

std::optional<std::int32_t> ParseIsaInteger(std::string_view text) noexcept {
  text = text::TrimWhiteSpace(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // The negative side reaches one further. Testing against the limit after each digit keeps value
  // small enough that the next multiplication by ten cannot overflow 64 bits, however many digits
  // follow.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > limit) return std::nullopt;
  }
  // Negated in 64 bits because 2147483648, the magnitude of the lowest value, does not fit a
  // signed 32-bit integer.
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                  : static_cast<std::int32_t>(value);
}

Separators ReadIsaSeparators(std::string_view text, std::size_t windowUnits) {
  if (text.empty()) throw std::runtime_error("No data in buffer.");
  std::string_view window = Window(text, windowUnits);

  std::size_t start = 0;
  while (start < window.size() &&
         (window[start] == '\r' || window[start] == '\n' || window[start] == ' '))
    ++start;
  // From the "I" of "ISA" on; "ISA" is three bytes, so four bytes hold four characters.
  const std::string_view isa = window.substr(start);
  if (isa.size() < 4 || isa.substr(0, 3) != "ISA") throw ParserException(0, codes::kIsaNotFound);

  Separators separators;
  std::size_t pos = 3;
  separators.DataElement = text::DecodeUtf8(isa, pos);
  const text::Utf8Char element = text::EncodeUtf8(separators.DataElement);

  // Pieces between data element separators, empty ones kept; piece n is ISAn.
  std::optional<std::string_view> piece11, piece12, piece16;
  std::size_t piece16Offset = 0;
  std::size_t begin = 0;
  for (int index = 0; index <= 16; ++index) {
    const std::size_t found = isa.find(element.View(), begin);
    const std::string_view piece =
        isa.substr(begin, found == std::string_view::npos ? std::string_view::npos : found - begin);
    if (index == 11) piece11 = piece;
    if (index == 12) piece12 = piece;
    if (index == 16) {
      piece16 = piece;
      piece16Offset = begin;
    }
    // An ISA that ends early leaves piece 16 unset, which the terminator check below turns into an
    // error.
    if (found == std::string_view::npos) break;
    begin = found + element.size;
  }

  if (piece11 && !piece11->empty()) {
    std::size_t at = 0;
    separators.RepetitionDataElement = text::DecodeUtf8(*piece11, at);
  }
  const std::optional<std::int32_t> version = piece12 ? ParseIsaInteger(*piece12) : std::nullopt;
  // With "00401" in ISA12 the version is 401 and ISA11 is dropped; with "00501" a "^" in ISA11 is
  // kept, but a letter such as "U" is not.
  if (!version || *version <= kLastVersionWithoutRepetition ||
      (separators.RepetitionDataElement && text::IsLetterOrDigit(*separators.RepetitionDataElement)))
    separators.RepetitionDataElement.reset();

  std::size_t terminatorOffset = 0;
  if (piece16 && !piece16->empty()) {
    std::size_t at = 0;
    separators.ComponentDataElement = text::DecodeUtf8(*piece16, at);
    // Piece 16 runs on to the next data element separator, so it can be ":~GS": ":" is the
    // component separator, "~" at offset 1 is the terminator, and "GS" is ignored.
    if (at < piece16->size()) {
      terminatorOffset = piece16Offset + at;
      separators.Segment = text::DecodeUtf8(*piece16, at);
    }
  }

  if (separators.DataElement == 0) throw std::runtime_error("Invalid element separator");
  if (text::IsLetterOrDigit(separators.DataElement)) throw ParserException(0, codes::kInvalidElementSeparator);
  if (!separators.Segment || text::IsLetterOrDigit(*separators.Segment)) throw ParserException(0, codes::kSegmentTerminatorUnknown);
  if (!separators.ComponentDataElement || text::IsLetterOrDigit(*separators.ComponentDataElement))
    throw ParserException(0, codes::kInvalidComponentSeparator);
  // The header stops just before the terminator but includes the other separators, so a terminator
  // equal to the data element or component separator is refused too. A line break can still be the
  // terminator itself, since it then lies outside the header.
  const std::string_view header = isa.substr(0, terminatorOffset);
  if (Contains(header, *separators.Segment) || header.find_first_of("\r\n") != std::string_view::npos)
    throw ParserException(0, codes::kInvalidIsa);
  return separators;
}

}  // namespace x12
