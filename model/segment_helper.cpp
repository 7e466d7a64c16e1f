/*
 * Reads a term's repeat limit, looks codes up in comma-separated lists and orders the members of
 * an unordered group. The functions share no state; the lookups compare within the caller's text
 * and allocate nothing. A lookup goes from IsCodeMatch through ContainsCode to MatchAt, which
 * tries the value at one place of the list. SortAllSequence leaves its output alone when it
 * returns false, and the overload that returns a vector then copies the members as they stand.
 */
#include "model/segment_helper.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "model/unicode_text.h"

namespace x12::SegmentHelper {
namespace {

bool IsNumberBlank(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A 32-bit integer with optional blanks around it and a leading sign;
// overflow is no number.
std::optional<std::int32_t> ParseInt32(std::string_view s) noexcept {
  std::size_t b = 0, e = s.size();
  while (b < e && IsNumberBlank(s[b])) ++b;
  while (e > b && IsNumberBlank(s[e - 1])) --e;
  bool negative = false;
  if (b < e && (s[b] == '+' || s[b] == '-')) negative = s[b++] == '-';
  // Blanks alone or a sign alone leave no digit to read. A blank between sign and digits is
  // refused by the loop below.
  if (b == e) return std::nullopt;
  // The negative side reaches one further: "-2147483648" is a number, "2147483648" is not.
  const std::uint32_t limit = negative ? 2147483648u : 2147483647u;
  std::uint32_t value = 0;
  for (; b < e; ++b) {
    const char c = s[b];
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint32_t>(c - '0');
    // Tested before multiplying, so value * 10 + digit never passes limit. With limit 2147483647
    // and digit 8 the bound is 214748363, so 214748364 is refused; with digit 7 the bound is
    // 214748364 and it passes.
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // Negated while still unsigned, because 2147483648 has no positive int32 form.
  return negative ? static_cast<std::int32_t>(0u - value) : static_cast<std::int32_t>(value);
}

inline unsigned char AsciiUpper(unsigned char c) noexcept { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// End of needle matched at text[pos] ignoring case, or npos. ASCII pairs
// compare directly; anything else compares decoded, upper-cased code points.
std::size_t MatchAt(std::string_view text, std::size_t pos, std::string_view needle) noexcept {
  std::size_t n = 0;
  while (n < needle.size()) {
    if (pos >= text.size()) return std::string_view::npos;
    const auto a = static_cast<unsigned char>(text[pos]);
    const auto b = static_cast<unsigned char>(needle[n]);
    if (a < 0x80 && b < 0x80) {
      if (AsciiUpper(a) != AsciiUpper(b)) return std::string_view::npos;
      ++pos;
      ++n;
      continue;
    }
    // DecodeUtf8 moves pos and n past what it read, and the two may move by different byte counts.
    // That is why the end of the match is returned instead of being taken as pos plus the needle's
    // size.
    if (text::ToUpperInvariant(text::DecodeUtf8(text, pos)) != text::ToUpperInvariant(text::DecodeUtf8(needle, n)))
      return std::string_view::npos;
  }
  return pos;
}

}  // namespace

std::int32_t GetMax(std::string_view repeat) noexcept {
  if (repeat.size() == 1 && repeat[0] >= '0' && repeat[0] <= '9') return repeat[0] - '0';  // the common case
  if (repeat == ">1") return std::numeric_limits<std::int32_t>::max();
  if (auto n = ParseInt32(repeat)) return *n;
  // Reached only when the whole text is no integer: "1.5" gives 5, while "1." and "1.x" fall
  // through to 1.
  const std::size_t dot = repeat.rfind('.');
  if (dot == std::string_view::npos) return 1;
  if (auto n = ParseInt32(repeat.substr(dot + 1))) return *n;
  return 1;
}

std::int32_t GetMax(const Term& term) noexcept { return GetMax(std::string_view(term.R)); }

std::string GetSearchCode(std::string_view value) {
  std::string code;
  code.reserve(value.size() + 2);
  code.push_back(',');
  code.append(value);
  code.push_back(',');
  return code;
}

bool ContainsCode(std::string_view list, std::string_view value) noexcept {
  // A value with a comma would match a run of neighbouring codes ("00,01"
  // in ",00,01,"), which no single code is.
  if (value.find(',') != std::string_view::npos) return false;
  const char* data = list.data();
  std::size_t pos = 0;
  // Each comma may open a code. The comma that closes a candidate is not consumed, so in ",A,B,"
  // the middle one ends A and opens B. Text before the first comma or after the last is never a
  // code: "A,B" holds neither.
  while (pos < list.size()) {
    const void* hit = std::memchr(data + pos, ',', list.size() - pos);
    if (hit == nullptr) return false;
    pos = static_cast<std::size_t>(static_cast<const char*>(hit) - data) + 1;
    const std::size_t end = MatchAt(list, pos, value);
    // An empty value ends where it starts, so it is found only where two commas stand side by
    // side.
    if (end != std::string_view::npos && end < list.size() && list[end] == ',') return true;
  }
  return false;
}

bool IsCodeMatch(std::string_view value, std::string_view first, std::string_view second) noexcept {
  return ContainsCode(first, value) || (!second.empty() && ContainsCode(second, value));
}

namespace {

// The member place of a start ordinal: its first place among the start
// ordinals, when a member stands there.
std::optional<std::size_t> PlaceOf(std::span<const std::int32_t> startOrdinals, std::size_t memberCount,
                                   std::int32_t start) noexcept {
  const auto it = std::find(startOrdinals.begin(), startOrdinals.end(), start);
  const auto place = static_cast<std::size_t>(it - startOrdinals.begin());
  if (it == startOrdinals.end() || place >= memberCount) return std::nullopt;
  return place;
}

}  // namespace

bool SortAllSequence(std::span<const std::int32_t> startOrdinals, std::span<const std::int32_t> members,
                     std::span<const std::int32_t> seen, std::vector<std::int32_t>& sorted) {
  bool inOrder = true;
  std::optional<std::size_t> previous;
  for (const std::int32_t start : seen) {
    const std::optional<std::size_t> place = PlaceOf(startOrdinals, members.size(), start);
    if (!place || (previous && *place <= *previous)) {
      inOrder = false;
      break;
    }
    previous = place;
  }
  if (inOrder) return false;

  // Marks members by place, so each is written once even if seen repeats a start ordinal or names
  // an unknown one. With start ordinals 10, 20, 30 and seen 30, 10, the places are 2 and 0, and
  // the third member comes first, then the first, then the second.
  std::vector<bool> taken(members.size());
  sorted.clear();
  sorted.reserve(members.size());
  for (const std::int32_t start : seen) {
    const std::optional<std::size_t> place = PlaceOf(startOrdinals, members.size(), start);
    if (!place || taken[*place]) continue;
    taken[*place] = true;
    sorted.push_back(members[*place]);
  }
  // Members not placed above follow in model order, so sorted ends with as many entries as
  // members.
  for (std::size_t i = 0; i < members.size(); ++i)
    if (!taken[i]) sorted.push_back(members[i]);
  return true;
}

std::vector<std::int32_t> SortAllSequence(std::span<const std::int32_t> startOrdinals,
                                          std::span<const std::int32_t> members,
                                          std::span<const std::int32_t> seen) {
  std::vector<std::int32_t> sorted;
  if (!SortAllSequence(startOrdinals, members, seen, sorted)) sorted.assign(members.begin(), members.end());
  return sorted;
}

}  // namespace x12::SegmentHelper
