// Text helpers shared by all subsystems. Text is UTF-8 inside the library,
// but lengths and positions count UTF-16 code units, and a character outside
// the Basic Multilingual Plane behaves like its two surrogates: it counts
// two, has no letter or digit category and no case mapping.
// Invalid UTF-8 is kept as bytes and reads as U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace x12::text {

inline constexpr char32_t kReplacement = U'\uFFFD';

// Decodes the code point at text[pos] and moves pos past it. An invalid
// sequence decodes to U+FFFD and consumes its maximal invalid subpart.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) noexcept;

// The UTF-8 bytes of one code point (U+FFFD for a value that is none).
struct Utf8Char {
  char bytes[4];
  std::uint8_t size;
  std::string_view View() const noexcept { return {bytes, size}; }
};
Utf8Char EncodeUtf8(char32_t cp) noexcept;
void AppendUtf8(std::string& out, char32_t cp);
// The bytes with every invalid sequence replaced by U+FFFD, as text decoded
// from them and encoded again reads.
std::string ReplaceInvalidUtf8(std::string_view bytes);

inline std::size_t Utf16Units(char32_t cp) noexcept { return cp >= 0x10000 ? 2 : 1; }
std::size_t Utf16Length(std::string_view text) noexcept;
// Whether the text is exactly one character of one UTF-16 unit; gives it.
bool IsOneUtf16Unit(std::string_view text, char16_t& unit) noexcept;
bool IsAscii(std::string_view text) noexcept;

bool IsLetter(char32_t cp) noexcept;
bool IsDecimalDigit(char32_t cp) noexcept;  // general category Nd
inline bool IsLetterOrDigit(char32_t cp) noexcept { return IsLetter(cp) || IsDecimalDigit(cp); }
bool IsWhiteSpace(char32_t cp) noexcept;    // the Unicode White_Space property

// Invariant simple case mappings.
char32_t ToUpperInvariant(char32_t cp) noexcept;
char32_t ToLowerInvariant(char32_t cp) noexcept;
std::string ToUpperInvariant(std::string_view text);
std::string ToLowerInvariant(std::string_view text);

// Comparisons that map both sides to upper case, character by character.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept;
// Byte offset of the first occurrence of needle in haystack, or npos.
std::size_t FindIgnoreCase(std::string_view haystack, std::string_view needle) noexcept;

// A hash that agrees with EqualsIgnoreCase, for hash maps whose keys compare
// ignoring case (heterogeneous lookup by string_view included).
std::size_t HashIgnoreCase(std::string_view text) noexcept;
struct IgnoreCaseHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return HashIgnoreCase(text); }
};
struct IgnoreCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return EqualsIgnoreCase(a, b); }
};

std::string_view TrimStartWhiteSpace(std::string_view text) noexcept;
std::string_view TrimEndWhiteSpace(std::string_view text) noexcept;
inline std::string_view TrimWhiteSpace(std::string_view text) noexcept {
  return TrimEndWhiteSpace(TrimStartWhiteSpace(text));
}

}  // namespace x12::text
