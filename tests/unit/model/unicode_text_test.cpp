/*
 * Pins the text functions that work on UTF-8 strings: decoding, repair, UTF-16 length, character
 * categories, and comparing and trimming beyond ASCII. Decoding, repair and counting agree on bad
 * input: a truncated sequence becomes one U+FFFD, and bytes that cannot begin or continue a
 * character become one each.
 */
#include "model/unicode_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace x12::text {
namespace {

TEST(UnicodeText, DecodesAndReplacesInvalidSequences) {
  struct Case {
    std::string bytes;
    std::u32string expected;
  };
  // After \xED only \x80 to \x9F may follow, so \xED\xA0\x80 falls into three separate bad bytes,
  // while \xE2\x82 is a proper beginning and gives one replacement. Literals are split before "A"
  // because a hex escape would swallow it as a further digit.
  const Case cases[] = {
      {"A", U"A"},
      {"\xC3\xA9", U"\u00E9"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xC3", U"\uFFFD"},                       // truncated
      {"\xE2\x82", U"\uFFFD"},                   // truncated: one replacement for the subpart
      {"\xE2\x82" "A", U"\uFFFD" U"A"},
      {"\xC0\xAF", U"\uFFFD\uFFFD"},             // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},   // a surrogate
      {"\xF5\x80", U"\uFFFD\uFFFD"},
      {"\x80", U"\uFFFD"},
  };
  for (const auto& c : cases) {
    std::u32string decoded;
    // DecodeUtf8 moves pos past what it consumed; it has to advance on bad bytes too, or the loop
    // would not end.
    std::size_t pos = 0;
    while (pos < c.bytes.size()) decoded.push_back(DecodeUtf8(c.bytes, pos));
    EXPECT_EQ(decoded, c.expected) << c.bytes;
  }
}

TEST(UnicodeText, ReplacesInvalidUtf8) {
  // A U+FFFD already in the input stays as it is. A repaired text can grow: the single byte \xFF
  // becomes three.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"\r\n", "\r\n"},
      {"a\xC3\xA9\xF0\x9F\x98\x80", "a\xC3\xA9\xF0\x9F\x98\x80"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xE2\x82" "A", "\xEF\xBF\xBD" "A"},
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"x\xC3", "x\xEF\xBF\xBD"},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(ReplaceInvalidUtf8(bytes), expected) << bytes;
}

TEST(UnicodeText, CountsUtf16Units) {
  EXPECT_EQ(Utf16Length(""), 0u);
  EXPECT_EQ(Utf16Length("ISA*00"), 6u);
  EXPECT_EQ(Utf16Length("\xC3\xA9"), 1u);
  // Characters above U+FFFF take a surrogate pair, hence 2 for four bytes.
  EXPECT_EQ(Utf16Length("\xF0\x9F\x98\x80"), 2u);
  EXPECT_EQ(Utf16Length("\xE2\x82"), 1u);
}

TEST(UnicodeText, Categories) {
  EXPECT_TRUE(IsLetter(U'a'));
  EXPECT_TRUE(IsLetter(U'\u00E9'));
  EXPECT_TRUE(IsLetter(U'\u02B0'));  // modifier letter
  EXPECT_FALSE(IsLetter(U'*'));
  EXPECT_TRUE(IsDecimalDigit(U'7'));
  EXPECT_TRUE(IsDecimalDigit(U'\u0663'));  // Arabic-Indic three
  EXPECT_FALSE(IsDecimalDigit(U'\u00B2'));  // superscript two is No, not Nd
  EXPECT_TRUE(IsWhiteSpace(U'\t'));
  EXPECT_TRUE(IsWhiteSpace(U'\u00A0'));
  EXPECT_TRUE(IsWhiteSpace(U'\u3000'));
  EXPECT_FALSE(IsWhiteSpace(U'\u200B'));
  // U+10400 is a letter in Unicode, yet the answer is false.
  EXPECT_FALSE(IsLetter(U'\U00010400'));  // outside the BMP: like a surrogate
}

TEST(UnicodeText, CaseInsensitiveComparisons) {
  EXPECT_TRUE(EqualsIgnoreCase("snip_level", "SNIP_LEVEL"));
  EXPECT_FALSE(EqualsIgnoreCase("sniplevel", "SNIP_LEVEL"));
  EXPECT_TRUE(EqualsIgnoreCase("\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"));
  // The comma at offset 3 closes AA and opens AB. With commas around the needle only a whole list
  // item matches.
  EXPECT_EQ(FindIgnoreCase(",AA,AB,", ",ab,"), 3u);
  EXPECT_EQ(FindIgnoreCase(",00,01,", ",02,"), std::string_view::npos);
  EXPECT_EQ(FindIgnoreCase(",\xC3\x89,", ",\xC3\xA9,"), 0u);
  EXPECT_EQ(ToLowerInvariant("837:005010X222A1"), "837:005010x222a1");
  EXPECT_EQ(ToUpperInvariant("\xC3\xA9"), "\xC3\x89");
}

TEST(UnicodeText, Trimming) {
  // The no-break space is two bytes and has to go as a whole; the blank at the end stays.
  EXPECT_EQ(TrimStartWhiteSpace(" \t\xC2\xA0" "GS*x "), "GS*x ");
  EXPECT_EQ(TrimEndWhiteSpace("12 \xE3\x80\x80"), "12");
  EXPECT_EQ(TrimWhiteSpace("   "), "");
}

}  // namespace
}  // namespace x12::text
