/*
 * Decodes and encodes UTF-8 and builds case mapping, comparison, search, hashing and trimming on
 * top. Functions that walk a text pass a byte position through DecodeUtf8, which moves it forward
 * by at least one byte even on malformed input, so their loops end. Several take a shortcut for
 * ASCII that must give the same result as the decoding path. Classification and case mapping stop
 * at U+FFFF: code points above it belong to no category and map to themselves. No state is kept
 * between calls.
 */
#include "model/unicode_text.h"

#include <utf8proc.h>

#include <vector>

namespace x12::text {
namespace {

// Matches bytes of the form 10xxxxxx, 0x80 to 0xBF.
inline bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// The cut at 0x10000 means that a letter such as U+10400 is not reported as one.
inline bool IsBmpCategory(char32_t cp, std::initializer_list<utf8proc_category_t> categories) {
  if (cp >= 0x10000) return false;
  const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(cp));
  for (auto c : categories)
    if (category == c) return true;
  return false;
}

}  // namespace

// Needs pos < text.size(), as the lead byte is read unchecked. The lead gives the number of bytes
// to follow and the top bits, and each later byte adds six: E2 82 AC goes 0x2, 0x82, 0x20AC and
// moves pos by three.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) noexcept {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  const unsigned char lead = s[pos];
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t need;
  char32_t cp;
  // Narrowing the second byte rejects overlong forms after E0 and F0, and values above U+10FFFF
  // after F4. Later bytes need only be continuations.
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    // Stray continuation bytes, C0, C1 and F5 to FF can't start a sequence, so each is consumed
    // alone.
    ++pos;
    return kReplacement;
  }
  std::size_t i = pos + 1;
  for (std::size_t k = 0; k < need; ++k, ++i) {
    if (i >= n) {
      // A sequence cut off by the end of the text consumes what is left and yields one
      // replacement.
      pos = i;
      return kReplacement;
    }
    const unsigned char c = s[i];
    const bool ok = k == 0 ? (c >= lo && c <= hi) : IsContinuation(c);
    if (!ok) {
      // In E2 82 41 the first two bytes become one replacement and pos rests on 41, which the next
      // call reads as 'A'.
      pos = i;  // the maximal subpart ends before the offending byte
      return kReplacement;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  pos = i;
  return cp;
}

// Surrogates and values above U+10FFFF are encoded as the replacement character, so the output is
// valid UTF-8 for any input. U+00E9 becomes C3 A9. U+0000 gives one zero byte with size 1, so use
// size rather than a terminator.
Utf8Char EncodeUtf8(char32_t cp) noexcept {
  Utf8Char out{};
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.bytes[0] = static_cast<char>(cp);
    out.size = 1;
  } else if (cp < 0x800) {
    out.bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    out.bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
    out.size = 2;
  } else if (cp < 0x10000) {
    out.bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    out.bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out.bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
    out.size = 3;
  } else {
    out.bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
    out.bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out.bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out.bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
    out.size = 4;
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) { out.append(EncodeUtf8(cp).View()); }

// The result can outgrow the reserved size, since one bad byte becomes three: 'a', FF, 'b' turns
// into five bytes.
std::string ReplaceInvalidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      out.push_back(bytes[pos++]);
      continue;
    }
    const std::size_t start = pos;
    const char32_t cp = DecodeUtf8(bytes, pos);
    // A literal U+FFFD in the input is valid and stays as it is.
    if (cp != kReplacement) out.append(bytes.substr(start, pos - start));
    else AppendUtf8(out, kReplacement);
  }
  return out;
}

bool IsAscii(std::string_view text) noexcept {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// True only if the first decoded code point uses up the whole text and lies below 0x10000;
// otherwise unit is left untouched. A lone malformed sequence counts as the single unit U+FFFD.
bool IsOneUtf16Unit(std::string_view text, char16_t& unit) noexcept {
  if (text.empty()) return false;
  std::size_t pos = 0;
  const char32_t cp = DecodeUtf8(text, pos);
  if (pos != text.size() || cp >= 0x10000) return false;
  unit = static_cast<char16_t>(cp);
  return true;
}

// A malformed sequence counts as much as the replacement character it decodes to.
std::size_t Utf16Length(std::string_view text) noexcept {
  std::size_t units = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++units;
      ++pos;
      continue;
    }
    units += Utf16Units(DecodeUtf8(text, pos));
  }
  return units;
}

// Setting bit 0x20 folds upper case onto lower: 'A' 0x41 becomes 0x61, while '@' becomes 0x60 and
// '[' becomes 0x7B, both just outside the range.
bool IsLetter(char32_t cp) noexcept {
  if (cp < 0x80) return (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z';
  return IsBmpCategory(cp, {UTF8PROC_CATEGORY_LU, UTF8PROC_CATEGORY_LL, UTF8PROC_CATEGORY_LT,
                            UTF8PROC_CATEGORY_LM, UTF8PROC_CATEGORY_LO});
}

// Digits of other scripts count, such as U+0663, but superscripts such as U+00B2 don't, being of
// another category. Code that turns a digit into a value can't just subtract '0'.
bool IsDecimalDigit(char32_t cp) noexcept {
  if (cp < 0x80) return cp >= '0' && cp <= '9';
  return IsBmpCategory(cp, {UTF8PROC_CATEGORY_ND});
}

// The zero width space U+200B falls just past the last range and is not white space here.
bool IsWhiteSpace(char32_t cp) noexcept {
  if (cp < 0x80) return cp == ' ' || (cp >= 0x09 && cp <= 0x0D);
  switch (cp) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

// Maps one code point to one, but the encoded length may change: U+2C65 takes three bytes and its
// upper case U+023A takes two.
char32_t ToUpperInvariant(char32_t cp) noexcept {
  if (cp < 0x80) return static_cast<char32_t>(AsciiUpper(static_cast<char>(cp)));
  if (cp >= 0x10000) return cp;
  return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(cp)));
}

char32_t ToLowerInvariant(char32_t cp) noexcept {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
  if (cp >= 0x10000) return cp;
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp)));
}

namespace {
// Map is a template argument, so upper and lower case share this loop. The result may differ in
// length from the input, hence the appending instead of changing bytes in place.
template <char32_t (*Map)(char32_t) noexcept>
std::string MapText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = DecodeUtf8(text, pos);
    // kReplacement alone can't tell a genuine U+FFFD from bad input, and nor can the length, as a
    // cut-off F0 90 80 is three bytes too. Only the bytes EF BF BD themselves go on to Map.
    if (cp == kReplacement && !(pos - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD")) {
      out.append(text.substr(start, pos - start));  // keep invalid bytes as they are
      continue;
    }
    AppendUtf8(out, Map(cp));
  }
  return out;
}
}  // namespace

std::string ToUpperInvariant(std::string_view text) {
  if (IsAscii(text)) {
    std::string out(text);
    for (char& c : out) c = AsciiUpper(c);
    return out;
  }
  // The cast picks the code point overload, as the bare name also stands for this function.
  return MapText<static_cast<char32_t (*)(char32_t) noexcept>(&ToUpperInvariant)>(text);
}

std::string ToLowerInvariant(std::string_view text) {
  if (IsAscii(text)) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return out;
  }
  return MapText<static_cast<char32_t (*)(char32_t) noexcept>(&ToLowerInvariant)>(text);
}

namespace {
// Upper-cased code points of a text, for the non-ASCII comparisons.
std::u32string UpperCodePoints(std::string_view text) {
  // Reserving the byte count is enough, since each code point takes at least one byte. The
  // allocation may throw, which matters to noexcept callers.
  std::u32string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) out.push_back(ToUpperInvariant(DecodeUtf8(text, pos)));
  return out;
}
}  // namespace

// Sizes are compared up front only when both texts are ASCII, because case variants of other
// letters can differ in byte length. The slow path therefore moves i and j separately. Malformed
// sequences decode to kReplacement and so equal each other and a real U+FFFD.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept {
  if (IsAscii(a) && IsAscii(b)) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
  }
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (ToUpperInvariant(DecodeUtf8(a, i)) != ToUpperInvariant(DecodeUtf8(b, j))) return false;
  // Both must be used up, or a text would equal any longer one that it begins.
  return i == a.size() && j == b.size();
}

// Returns a byte offset into haystack, not a count of characters, and 0 for an empty needle even
// when haystack is empty too.
std::size_t FindIgnoreCase(std::string_view haystack, std::string_view needle) noexcept {
  if (needle.empty()) return 0;
  if (IsAscii(needle) && IsAscii(haystack)) {
    if (needle.size() > haystack.size()) return std::string_view::npos;
    const char first = AsciiUpper(needle[0]);
    for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
      if (AsciiUpper(haystack[i]) != first) continue;
      std::size_t k = 1;
      while (k < needle.size() && AsciiUpper(haystack[i + k]) == AsciiUpper(needle[k])) ++k;
      if (k == needle.size()) return i;
    }
    return std::string_view::npos;
  }
  // UpperCodePoints allocates, and an exception leaving a noexcept function would end the program,
  // so a failed allocation is reported as not found.
  try {
    const std::u32string n = UpperCodePoints(needle);
    std::size_t pos = 0;
    // Tries a match at each code point start; probe runs ahead while pos advances by one code
    // point. Searching "Zürich" for "RICH" returns 3, because ü takes two bytes.
    while (pos < haystack.size()) {
      const std::size_t start = pos;
      std::size_t probe = pos;
      std::size_t k = 0;
      while (k < n.size() && probe < haystack.size() &&
             ToUpperInvariant(DecodeUtf8(haystack, probe)) == n[k])
        ++k;
      if (k == n.size()) return start;
      DecodeUtf8(haystack, pos);
    }
  } catch (...) {
  }
  return std::string_view::npos;
}

// Texts that EqualsIgnoreCase calls equal must hash alike, so change the two together. The inline
// ASCII branch only saves a decode: ToUpperInvariant gives the same value below 0x80.
std::size_t HashIgnoreCase(std::string_view text) noexcept {
  // FNV-1a over the upper-cased code points, as EqualsIgnoreCase compares them.
  std::uint64_t hash = 14695981039346656037ull;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = static_cast<unsigned char>(text[pos]);
    const char32_t cp = c < 0x80 ? (++pos, static_cast<char32_t>(AsciiUpper(static_cast<char>(c))))
                                 : ToUpperInvariant(DecodeUtf8(text, pos));
    hash = (hash ^ static_cast<std::uint64_t>(cp)) * 1099511628211ull;
  }
  return static_cast<std::size_t>(hash);
}

// Decodes on a copy of the position and commits it only for white space, so the first other
// character stays in the view. Malformed bytes stop the trim.
std::string_view TrimStartWhiteSpace(std::string_view text) noexcept {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    if (!IsWhiteSpace(DecodeUtf8(text, next))) break;
    pos = next;
  }
  return text.substr(pos);
}

std::string_view TrimEndWhiteSpace(std::string_view text) noexcept {
  std::size_t end = text.size();
  while (end > 0) {
    // Step back to the start of the last code point.
    std::size_t start = end - 1;
    // Goes back at most four bytes, the longest sequence. With 41 E3 80 80, start moves from 3 to
    // 1, the bytes decode to U+3000 and end becomes 1.
    while (start > 0 && end - start < 4 && IsContinuation(static_cast<unsigned char>(text[start])))
      --start;
    std::size_t probe = start;
    const char32_t cp = DecodeUtf8(text.substr(0, end), probe);
    // The decoded character must reach end exactly. In 20 80 the step back lands on the space, but
    // decoding it stops one byte short, so the stray byte and the space both stay.
    if (probe != end || !IsWhiteSpace(cp)) break;
    end = start;
  }
  return text.substr(0, end);
}

}  // namespace x12::text
