#include "validation/element_validator.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "model/unicode_text.h"
#include "validation/date_time_pattern.h"
#include "validation/regex_syntax.h"

namespace x12 {
namespace {

// `code` is the expected return value: 0 for an accepted value, otherwise the number of the fault,
// such as 29 from the numeric check.
struct ValueCase {
  std::string value;
  std::int32_t code;
};

// Gives options whose syntax set is present. Default options are a case of their own, in which the
// alphanumeric check accepts whatever text these tests give it.
ValidateOptions WithSyntax(const char* pattern) {
  ValidateOptions options;
  options.SyntaxSet = std::make_shared<const RegexSyntax>(pattern);
  return options;
}

TEST(ElementValidator, NumericAcceptsDigitsOfAnyScriptAndOneLeadingMinus) {
  // An empty value and a lone minus pass because this check looks at the kind of characters, not
  // at how many there are. ValidateLength is what refuses them, with 14, when a minimum is set.
  const ValueCase cases[] = {
      {"123", 0},
      {"-123", 0},
      {"", 0},
      {"-", 0},
      {"\u0661\u0662\u0663", 0},   // Arabic-Indic digits
      {"-\uFF11\uFF12", 0},        // full-width digits
      {"1-2", 29},
      {"+1", 29},
      {"1.5", 29},
      {"--1", 29},
      {" 1", 29},
      {"12a", 29},
      {"\u00B2", 29},              // superscript two is no decimal digit
      {"\U0001D7CF", 29},          // outside the BMP: two surrogates, no digits
      {"1\xFF", 29},               // invalid UTF-8 reads as U+FFFD
  };
  const ValidateOptions options;
  for (const auto& c : cases) EXPECT_EQ(ElementValidator::ValidateX12N(c.value, options), c.code) << c.value;
}

TEST(ElementValidator, DecimalAcceptsOneMarkAndALeadingMinus) {
  // No digit is required, so "-" and "." pass. The minus may stand in first place only and the
  // mark once: "1.2.3" fails on its second mark, "1,5" because the default mark is the point.
  const ValueCase cases[] = {
      {"1.5", 0},  {"-1.5", 0}, {".5", 0},    {"1.", 0},    {"-", 0},   {".", 0},
      {"-.5", 0},  {"15", 0},   {"\u0661.\u0662", 0},
      {"", 0},     // an empty repetition is left alone
      {"1.2.3", 30}, {"1,5", 30}, {"+1", 30}, {"1e5", 30}, {"--1", 30}, {"1-2", 30},
      {"..", 30},  {"1.5 ", 30},
  };
  const ValidateOptions options;
  for (const auto& c : cases) EXPECT_EQ(ElementValidator::ValidateR(c.value, options), c.code) << c.value;

  ValidateOptions comma;
  // The chosen mark replaces the point and does not join it, so "1.5" now fails.
  comma.DecimalMark = U',';
  EXPECT_EQ(ElementValidator::ValidateR("1,5", comma), 0);
  EXPECT_EQ(ElementValidator::ValidateR("1.5", comma), 30);
  EXPECT_EQ(ElementValidator::ValidateR("1,5,", comma), 30);
}

TEST(ElementValidator, AlphanumericUsesTheSyntaxSetOnlyWhenGiven) {
  const ValidateOptions none;
  // Without a syntax set even a byte that is no valid UTF-8 is accepted.
  for (const char* value : {"ABC", "abc", "\u00C4\u00D6", "\xFF", ""})
    EXPECT_EQ(ElementValidator::ValidateAN(value, none), 0) << value;

  const ValidateOptions upper = WithSyntax("^[A-Z]+$");
  // The empty value passes although the pattern asks for at least one letter, so it is settled
  // before the pattern is applied.
  const ValueCase cases[] = {
      {"ABC", 0}, {"ABc", 16}, {"A B", 16}, {"\u00C0BC", 16}, {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ElementValidator::ValidateAN(c.value, upper), c.code) << c.value;

  // A pattern that would match any character still refuses non-ASCII text.
  const ValidateOptions any = WithSyntax("^.+$");
  EXPECT_EQ(ElementValidator::ValidateAN("caf\u00E9", any), 16);
  EXPECT_EQ(ElementValidator::ValidateAN("cafe", any), 0);
}

TEST(ElementValidator, TypeDispatchFollowsTheTypeText) {
  // The upper-case set makes the alphanumeric check visible: "abc" gives 16 when that check runs,
  // so a 0 for "x12_an" or "X12_ANX" proves that it did not.
  const ValidateOptions upper = WithSyntax("^[A-Z]+$");
  struct Case {
    const char* type;
    const char* value;
    std::int32_t code;
  };
  // The numeric check takes "X12_N" with or without a digit after it, while the decimal check
  // wants "X12_R" exactly. A type text that matches no check accepts the value.
  const Case cases[] = {
      {"X12_N0", "12a", 29},   {"X12_N", "12a", 29},     {"X12_N2", "-12", 0},
      {"X12_R", "1e5", 30},    {"X12_DT", "20230229", 26}, {"X12_TM", "2400", 27},
      {"X12_AN", "abc", 16},   {"X12_AN", "ABC", 0},
      {"x12_an", "abc", 0},    // compared with case
      {"X12_R2", "1e5", 0},    // only the exact decimal type is checked
      {"X12_ANX", "abc", 0},   {"X12_B", "\x01", 0},       {"", "anything", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ElementValidator::ValidateX12Type(c.value, c.type, upper, ""), c.code) << c.type << " " << c.value;
}

TEST(ElementValidator, IdentifierSearchesTheFramedValueIgnoringCase) {
  struct Case {
    const char* codes;
    std::string value;
    std::int32_t code;
  };
  const ValidateOptions none;
  const Case cases[] = {
      {",00,01,", "01", 0},
      {",00,01,", "00", 0},
      {",00,01,", "1", 17},
      {",00,01,", "0", 17},
      {",00,01,", "001", 17},
      {",00,01,", "", 17},
      {",00,01,", "00,01", 17},        // a run of two codes is not a code
      {",00,01,", ",", 17},
      {",AB,", "ab", 0},
      {",ab,", "AB", 0},
      {",AB", "AB", 17},               // a code needs its closing comma
      {",\u00C9COLE,", "\u00E9cole", 0},
      {",\u00C9COLE,", "ecole", 17},
      {",A,", "\xFF", 17},
      {"", "anything", 0},             // no list: no check
      {",", "anything", 0},            // only commas: the alphanumeric check, no syntax set
      {",,,", "x", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ElementValidator::ValidateX12Type(c.value, "X12_ID_I01", none, c.codes), c.code)
        << c.codes << " " << c.value;

  const ValidateOptions upper = WithSyntax("^[A-Z]+$");
  EXPECT_EQ(ElementValidator::ValidateX12Type("ab", "X12_ID", upper, ","), 16);
  EXPECT_EQ(ElementValidator::ValidateX12Type("AB", "X12_ID", upper, ","), 0);
  // With real codes the list decides, not the syntax set.
  EXPECT_EQ(ElementValidator::ValidateX12Type("ab", "X12_ID", upper, ",AB,"), 0);
}

TEST(ElementValidator, DateChecksLengthThenTheCalendar) {
  // Six or eight characters are allowed, anything else is 18; only then is the calendar asked,
  // which gives 26. So " 240229 " with its two spaces has a good length and fails as a date. The
  // eight Arabic-Indic digits take sixteen bytes and still get 26, which shows that characters are
  // counted, not bytes. 1900 is no leap year, 2000 is, and year 0 is refused.
  const ValueCase cases[] = {
      {"20240229", 0},  {"20230229", 26}, {"19000229", 26}, {"20000229", 0},
      {"240229", 0},    {"230229", 26},
      {"000229", 0},    // 00 is 2000, a leap year
      {"500229", 26},   // 50 is 1950
      {"520229", 0},    // 1952
      {"491231", 0},    {"991231", 0},
      {"20241301", 26}, {"20240001", 26}, {"20240431", 26}, {"20240100", 26},
      {"00000101", 26}, {"99991231", 0},  {"2024022A", 26}, {" 240229 ", 26},
      {"\u0662\u0660\u0662\u0664\u0660\u0662\u0662\u0669", 26},  // digits are read in ASCII only
      {"2024023", 18},  {"", 18},         {"2024-02-29", 18},      {"24229", 18},
  };
  const ValidateOptions options;
  for (const auto& c : cases) EXPECT_EQ(ElementValidator::ValidateDate(c.value, options), c.code) << c.value;
}

TEST(ElementValidator, DateFormatReplacesThePatternButNotTheLengthRule) {
  struct Case {
    const char* format;
    const char* value;
    std::int32_t code;
  };
  // Both rules must hold. With "yyyy-MM-dd" no value can pass: ten characters fail the length with
  // 18, and eight can't fill the pattern and give 26. "yyyyMM" works because six is an allowed
  // length and a missing day counts as the first.
  const Case cases[] = {
      {"ddMMyyyy", "29022024", 0},
      {"ddMMyyyy", "20240229", 26},
      {"ddMMyyyy", "2902202", 18},       // seven characters: length first
      {"MMddyy", "022924", 0},
      {"MMddyy", "022923", 26},
      {"yyyy-MM-dd", "2024-02-29", 18},  // the pattern cannot widen the lengths
      {"yyyy-MM-dd", "20240229", 26},
      {"yyyyMM", "202402", 0},
      {"yyy", "20240229", 26},           // malformed: every value fails
      {"'yyyyMMdd", "20240229", 26},
      {"", "20240229", 0},               // empty: the built-in patterns
      {"", "20230229", 26},
  };
  for (const auto& c : cases) {
    // New options for each row, so that no format carries over to the next.
    ValidateOptions options;
    options.DateFormat = c.format;
    EXPECT_EQ(ElementValidator::ValidateDate(c.value, options), c.code) << c.format << " " << c.value;
  }
}

TEST(ElementValidator, TimeChecksLengthThenTheClock) {
  // Four, six, seven or eight characters are allowed, the last two for one or two fraction digits:
  // "2359599" is 23:59:59 and a fraction of 9. Other lengths give 19 before the clock is looked
  // at, so "-100" passes the length and fails with 27.
  const ValueCase cases[] = {
      {"2359", 0},     {"0000", 0},     {"235959", 0},  {"2359599", 0}, {"23595999", 0},
      {"2400", 27},    {"2360", 27},    {"235960", 27}, {"12a0", 27},   {"-100", 27},
      {"\u0661\u0662\u0663\u0664", 27},
      {"23595", 19},   {"", 19},        {"123", 19},    {"123456789", 19},
  };
  const ValidateOptions options;
  for (const auto& c : cases) EXPECT_EQ(ElementValidator::ValidateTime(c.value, options), c.code) << c.value;

  struct FormatCase {
    const char* format;
    const char* value;
    std::int32_t code;
  };
  // "mmHH" reads "2359" as minute 23 and hour 59, hence 27. Literals count toward the length:
  // "12h30m" is accepted because its six characters happen to be an allowed length.
  const FormatCase formats[] = {
      {"mmHH", "5923", 0},  {"mmHH", "2359", 27}, {"HHmm", "2400", 27},
      {"HH:mm", "12:30", 19},  // five characters: length first
      {"HH'h'mm'm'", "12h30m", 0}, {"HH'h'mm'm'", "12h60m", 27},
      {"hhh", "2359", 27},  // malformed
      {"", "2359", 0},
  };
  for (const auto& c : formats) {
    ValidateOptions with;
    with.TimeFormat = c.format;
    EXPECT_EQ(ElementValidator::ValidateTime(c.value, with), c.code) << c.format << " " << c.value;
  }
}

TEST(ElementValidator, DatePeriodsOfD8AndRd8) {
  struct Case {
    const char* qualifier;
    const char* value;
    std::int32_t code;
  };
  // D8 stands for one date and RD8 for at least two, split at the hyphens: a good second date
  // under D8 gives 32, a single good date under RD8 gives 31. A bad first date gives 26 before the
  // number of dates matters. Dates need eight digits here, so "240101" fails although ValidateDate
  // takes six. Spaces around a date are ignored, but an empty part, as after a trailing hyphen, is
  // 26. Other qualifiers are not checked at all.
  const Case cases[] = {
      {"D8", "20240229", 0},
      {"D8", "20240101-20240102", 32},
      {"D8", "2024013X-20240102", 26},  // the first date fails before the second is reached
      {"D8", "20240101--20240102", 32},
      {"D8", "240101", 26},
      {"D8", "20230229", 26},
      {"RD8", "20240101", 31},
      {"RD8", "20240101-20240102", 0},
      {"RD8", "20240102-20240101", 0},  // order is not checked
      {"RD8", "20240101-20240102-20240103", 0},
      {"RD8", " 20240101 - 20240102 ", 0},
      {"RD8", "20240101--20240102", 26},
      {"RD8", "20240101- -20240102", 26},
      {"RD8", "20240101-2024010", 26},
      {"RD8", "20230229-20240101", 26},
      {"D8", "-20240101", 26},
      {"RD8", "-20240101", 26},
      {"D8", "20240101-", 26},
      {"RD8", "20240101-20240102-", 26},
      {"D8", "", 26},
      {"RD8", "", 26},
      {"RD8", "-", 26},
      {"d8", "garbage", 0},  // qualifiers compare with case
      {"rd8", "garbage", 0},
      {"DB", "garbage", 0},
      {"", "", 0},
  };
  const ValidateOptions options;
  for (const auto& c : cases)
    EXPECT_EQ(ElementValidator::ValidateDtp(c.value, c.qualifier, options), c.code) << c.qualifier << " " << c.value;
}

// An element definition of the model, as the checks read it.
Element ElementDef(std::string type, std::int32_t min, std::int32_t max) {
  // Every field not set here keeps its default.
  Element element;
  element.T = std::move(type);
  element.Min = min;
  element.Max = max;
  return element;
}

TEST(ElementValidator, LengthCountsUtf16UnitsLeavingOutSignsAndTheMark) {
  struct Case {
    const char* type;
    std::string value;
    std::int32_t code;
  };
  // The limits are 1 and 3 in each row, so a single character counted or left out decides between
  // 0, 14 for too short and 15 for too long. "-12.34" as a decimal loses its sign and mark and
  // counts four, hence 15. "1.2.3" loses one mark and counts four as well. Identifiers and plain
  // text keep their minus: "-AB" counts three and just fits.
  const Case cases[] = {
      {"X12_N0", "-123", 0},
      {"X12_N0", "--12", 0},
      {"X12_N0", "1234", 15},
      {"X12_N0", "-", 14},
      {"X12_N0", "", 14},
      {"X12_N0", "\u0663\u0663\u0663", 0},  // six bytes, three units
      {"X12_N0", "12-", 0},                 // only leading signs are left out
      {"X12_N0", "1-23", 15},
      {"X12_R", "-1.23", 0},
      {"X12_R", "12.3", 0},
      {"X12_R", ".", 14},
      {"X12_R", "-.", 14},
      {"X12_R", "1234", 15},
      {"X12_R", "-12.34", 15},
      {"X12_R", "1.2.3", 15},               // one mark is left out, however many stand
      {"X12_ID_I01", "ABCD", 15},
      {"X12_ID_I01", "-AB", 0},
      {"X12_AN", "-ABC", 15},
      {"X12_AN", "\u00C0BC", 0},
      {"X12_AN", "\U0001F600A", 0},         // a supplementary character counts two
      {"X12_AN", "\U0001F600AB", 15},
      {"X12_AN", "", 14},
  };
  const ValidateOptions options;
  for (const auto& c : cases) {
    const Element def = ElementDef(c.type, 1, 3);
    EXPECT_EQ(ElementValidator::ValidateLength(c.value, def, options), c.code) << c.type << " " << c.value;
  }

  // Limits of 0 and 0 switch the check off, for a long value as for an empty one.
  const Element unchecked = ElementDef("X12_AN", 0, 0);
  EXPECT_EQ(ElementValidator::ValidateLength("ABCDEFGHIJ", unchecked, options), 0);
  EXPECT_EQ(ElementValidator::ValidateLength("", unchecked, options), 0);

  ValidateOptions comma;
  comma.DecimalMark = U',';
  const Element decimal = ElementDef("X12_R", 1, 3);
  // The comma is left out, which leaves three units. In the next line the point is an ordinary
  // character and the count is four.
  EXPECT_EQ(ElementValidator::ValidateLength("1,23", decimal, comma), 0);
  EXPECT_EQ(ElementValidator::ValidateLength("1.23", decimal, comma), 15);
}

TEST(ElementValidator, ElementDefinitionOverloadReadsTheTypeText) {
  const ValidateOptions options;
  const Element numeric = ElementDef("X12_N0", 1, 5);
  EXPECT_EQ(ElementValidator::ValidateX12Type("1a", numeric, options, ""), 29);
  // A definition without a type text checks nothing and counts every character.
  const Element untyped = ElementDef("", 1, 2);
  EXPECT_EQ(ElementValidator::ValidateX12Type("-1a", untyped, options, ""), 0);
  // All three characters count against a maximum of 2. As a numeric type the same text would count
  // one and pass.
  EXPECT_EQ(ElementValidator::ValidateLength("--1", untyped, options), 15);
}

TEST(ElementValidator, AnyBytesGiveACodeNeverACrash) {
  // Values and patterns of random bytes drawn mostly from the characters
  // that the checks treat specially.
  const std::string alphabet = "0123456789-.,'\"\\yMdHhmsf \xC3\xA9\xF0\x9F\x98\x80\xFF";
  // A fixed seed repeats the same inputs from run to run, so a failure can be reproduced.
  std::mt19937 random(12345);
  // Gives zero to maxLength bytes, both included. Bytes are drawn one at a time, so the multi-byte
  // characters of the alphabet are mostly torn apart and yield invalid UTF-8.
  auto text = [&](std::size_t maxLength) {
    std::string out(random() % (maxLength + 1), ' ');
    for (char& c : out) c = alphabet[random() % alphabet.size()];
    return out;
  };
  const char* types[] = {"X12_N0", "X12_R", "X12_ID_1", "X12_AN", "X12_DT", "X12_TM", ""};
  for (int i = 0; i < 20000; ++i) {
    ValidateOptions options;
    // Quotes, backslashes and field letters in the alphabet make many of these patterns malformed,
    // with unclosed quotes or trailing backslashes among them.
    options.DateFormat = text(12);
    options.TimeFormat = text(12);
    const std::string value = text(10);
    const std::string codes = text(16);
    // The 7 is the number of entries in `types` and has to change with it. The minimum runs from 0
    // to 3 and the maximum from 0 to 7, so a minimum above the maximum and the pair 0 and 0 occur
    // too.
    const Element def = ElementDef(types[i % 7], static_cast<std::int32_t>(random() % 4), static_cast<std::int32_t>(random() % 8));
    const std::int32_t type = ElementValidator::ValidateX12Type(value, def, options, codes);
    const std::int32_t length = ElementValidator::ValidateLength(value, def, options);
    const std::int32_t period = ElementValidator::ValidateDtp(value, i % 2 ? "D8" : "RD8", options);
    // This test is looser than the two below: it allows the whole span from 16 to 30, which takes
    // in the codes of all the type checks.
    EXPECT_TRUE(type == 0 || (type >= 16 && type <= 30)) << type;
    EXPECT_TRUE(length == 0 || length == 14 || length == 15) << length;
    EXPECT_TRUE(period == 0 || period == 26 || period == 31 || period == 32) << period;
  }
}

}  // namespace
}  // namespace x12

namespace x12 {
namespace {

// The checks as the validator runs them, from the facts learnt once per
// element term (the sorted check, the indexed code list, the ASCII test of
// the whole segment), answer as the checks by type text do.
TEST(ElementValidator, SortedChecksAnswerAsTheTypeTextDoes) {
  const char* const types[] = {"X12_N0", "X12_N2", "X12_ID", "X12_ID_I01", "X12_AN", "X12_R", "X12_R2",
                               "X12_DT", "X12_TM", "X12_B", ""};
  const char* const lists[] = {"", ",", ",,,", ",00,01,AB,", ",É,ab,LONGERCODE12,"};
  const char* const values[] = {"",       "0",        "01",  "ab", "AB",   "-12", "1.5",   "-.5",      "1.2.3",
                                "20240229", "240229", "2359", "É",  "é",    "LONGERCODE12", "a,b", "١٢", "x\xff",
                                "-",      "--1.5",    "1,5", "-1-", "1.-5"};
  const ValidateOptions plain;
  const ValidateOptions syntax = WithSyntax("^[A-Z0-9]*$");
  ValidateOptions comma, minus, wide;
  comma.DecimalMark = U',';
  minus.DecimalMark = U'-';
  wide.DecimalMark = U'\u00B7';
  const ValidateOptions* const all[] = {&plain, &syntax, &comma, &minus, &wide};
  for (const ValidateOptions* options : all)
    for (const char* type : types)
      for (const char* list : lists) {
        const ValueCheck check = ValueCheckOf(type, list);
        const CodeListIndex index(list);
        for (const char* value : values) {
          SCOPED_TRACE(std::string(type) + " [" + list + "] '" + value + "'");
          EXPECT_EQ(ElementValidator::ValidateX12Type(value, check, *options,
                                                      check == ValueCheck::Identifier ? &index : nullptr),
                    ElementValidator::ValidateX12Type(value, std::string_view(type), *options, list));
          for (const auto& [min, max] : {std::pair{0, 0}, std::pair{1, 3}, std::pair{2, 2}, std::pair{0, 8}})
            for (const bool ascii : {false, true}) {
              if (ascii && !text::IsAscii(value)) continue;
              EXPECT_EQ(ElementValidator::ValidateLength(value, LengthRuleOf(type), min, max, *options, ascii),
                        ElementValidator::ValidateLength(value, std::string_view(type), min, max, *options));
            }
        }
      }
}

// With the built-in patterns a date or time is judged by its length in
// UTF-16 units, then by the pattern of that length: the same answers as
// the pattern walk gives, for values of every length near the usual ones,
// with bytes beyond ASCII and other non-digits at every place.
TEST(ElementValidator, DatesAndTimesAnswerAsTheirPatterns) {
  const auto units = [](std::string_view value) {
    std::size_t n = 0;
    for (const char c : value) {
      const auto byte = static_cast<unsigned char>(c);
      n += (byte & 0xC0) != 0x80 ? (byte >= 0xF0 ? 2 : 1) : 0;  // four bytes: a surrogate pair
    }
    return n;
  };
  const ValidateOptions options;
  const auto check = [&](const std::string& value) {
    const std::size_t n = units(value);
    const std::int32_t date = n != 6 && n != 8                                                ? 18
                              : DateTimePattern::IsDate(value, n == 8 ? "yyyy''MMdd" : "yy''MMdd") ? 0
                                                                                                   : 26;
    static const char* const clocks[] = {"hh''mm", "", "hh''mmss", "hh''mmssf", "hh''mmssff"};
    const std::int32_t time = n < 4 || n > 8 || n == 5              ? 19
                              : DateTimePattern::IsTime(value, clocks[n - 4]) ? 0
                                                                              : 27;
    EXPECT_EQ(ElementValidator::ValidateDate(value, options), date) << value;
    EXPECT_EQ(ElementValidator::ValidateTime(value, options), time) << value;
  };
  const char* const odd[] = {"a", " ", "-", ":", "/", "\xC3\xA9", "\xD9\xA2", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
  for (const std::string base : {"20240229", "20230229", "240229", "230229", "1230", "123045", "1230456", "12304567",
                                 "2400", "12345", "123", "123456789"})
    for (std::size_t at = 0; at <= base.size(); ++at) {
      check(base.substr(0, at));
      for (const char* piece : odd) {
        std::string value = base;
        if (at < base.size()) value.replace(at, 1, piece);
        else value += piece;
        check(value);
      }
    }
}

// An ASCII number or decimal judged in one look answers as its type check
// and its length check do together, for every mark (one the look cannot
// take among them), rule and pair of limits, whether the check and the
// rule belong together or not.
TEST(ElementValidator, NumbersInOneLookAnswerAsTheTwoChecks) {
  const char* const values[] = {"",     "0",     "01",     "-",     "-1",    "--1",   "1-",   "1.5",    "-.5",
                                ".",    "..",    "1.2.3",  "1,5",   "-1,5",  ",5",    "1,",   "12345678", "-1234567.8",
                                "1.",   "a",     "1a",     "+1",    " 1",    "1 ",    "\x7f", "5.5.",   "-0.00",
                                "/",    ":",     "-,",     "9999",  "-9999", "00.000", "1-2",  "-1-"};
  ValidateOptions dot, comma, minus, digit, wide;
  comma.DecimalMark = U',';
  minus.DecimalMark = U'-';
  digit.DecimalMark = U'5';
  wide.DecimalMark = U'\u00B7';
  const ValidateOptions* const all[] = {&dot, &comma, &minus, &digit, &wide};
  // Every length up to past a word: a sign, one or two marks and a stray
  // byte at every place.
  std::vector<std::string> generated;
  for (std::size_t size = 1; size <= 10; ++size)
    for (std::size_t at = 0; at < size; ++at)
      for (const char odd : {'.', ',', '-', '/', ':', 'x', '\x7f', ' '}) {
        std::string value(size, '7');
        value[at] = odd;
        generated.push_back(value);
        value[0] = '-';
        generated.push_back(value);
        if (at + 1 < size) value[at + 1] = '.';
        generated.push_back(value);
      }
  std::vector<std::string> every(std::begin(values), std::end(values));
  every.insert(every.end(), generated.begin(), generated.end());
  const ValueCheck checks[] = {ValueCheck::Numeric, ValueCheck::Decimal};
  const LengthRule rules[] = {LengthRule::Characters, LengthRule::Numeric, LengthRule::Decimal};
  const std::pair<int, int> limits[] = {{0, 0}, {1, 1}, {1, 3}, {2, 2}, {0, 8}, {3, 5}, {4, 9}};
  for (const ValidateOptions* options : all)
    for (const ValueCheck check : checks)
      for (const LengthRule rule : rules)
        for (const auto& [min, max] : limits)
          for (const std::string& value : every) {
            const bool both = ElementValidator::ValidateX12Type(value, check, *options, nullptr) == 0 &&
                              ElementValidator::ValidateLength(value, rule, min, max, *options, true) == 0;
            EXPECT_EQ(ElementValidator::PassesAsciiNumber(value, check, rule, min, max, *options), both)
                << "'" << value << "' check " << static_cast<int>(check) << " rule " << static_cast<int>(rule)
                << " limits " << min << "-" << max << " mark " << static_cast<std::uint32_t>(options->DecimalMark);
          }
}

}  // namespace
}  // namespace x12
