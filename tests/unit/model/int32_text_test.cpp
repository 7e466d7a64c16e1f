#include "model/int32_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <optional>
#include <string>

namespace x12 {
namespace {

struct Case {
  std::string text;
  std::optional<std::int32_t> value;
};

const Case kCases[] = {
    {"0", 0},
    {"7", 7},
    {"0042", 42},
    {"+42", 42},
    {"-42", -42},
    {"-0", 0},
    {"2147483647", 2147483647},
    {"-2147483648", -2147483647 - 1},
    {"+0000000000002147483647", 2147483647},  // leading zeros do not count towards the range
    {" \t\n\v\f\r12\r\f\v\n\t ", 12},         // the six blanks, on both sides
    {"  -3  ", -3},
    {"\t+3", 3},
    // Failures.
    {"", std::nullopt},
    {" ", std::nullopt},
    {"\t\r\n", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {" - ", std::nullopt},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"4294967296", std::nullopt},  // wraps to 0 in 32 bits
    {"99999999999999999999", std::nullopt},
    {"--1", std::nullopt},
    {"+-1", std::nullopt},
    {"- 1", std::nullopt},  // nothing between the sign and the digits
    {"1-", std::nullopt},
    {"1 2", std::nullopt},
    {"1,000", std::nullopt},
    {"1.0", std::nullopt},
    {"1e3", std::nullopt},
    {"0x10", std::nullopt},
    {"12a", std::nullopt},
    {std::string("1\0", 2), std::nullopt},
    {"\xC2\xA0" "1", std::nullopt},          // a no-break space is no blank here
    {"\xD9\xA1", std::nullopt},              // an Arabic-Indic digit is no ASCII digit
    {"\xEF\xBC\x91", std::nullopt},          // nor is a full-width one
    {"\xE2\x88\x92" "1", std::nullopt},      // nor a minus sign other than '-'
};

TEST(ReadInt32, ReadsAsciiDigitsWithOneSignAndBlanksAround) {
  for (const Case& c : kCases) EXPECT_EQ(ReadInt32(c.text), c.value) << '"' << c.text << '"';
}

// A number format that groups digits and writes its own signs.
struct OddPunctuation : std::numpunct<char> {
  char do_thousands_sep() const override { return '.'; }
  char do_decimal_point() const override { return ','; }
  std::string do_grouping() const override { return "\3"; }
};

TEST(ReadInt32, IgnoresTheProcessLocale) {
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new OddPunctuation));
  const std::string cBefore = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C.UTF-8");
  for (const Case& c : kCases) EXPECT_EQ(ReadInt32(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(ReadInt32("1.000"), std::nullopt);
  std::setlocale(LC_ALL, cBefore.c_str());
  std::locale::global(before);
}

}  // namespace
}  // namespace x12
