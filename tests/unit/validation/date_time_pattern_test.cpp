#include "validation/date_time_pattern.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace x12 {
namespace {

struct PatternCase {
  const char* pattern;
  const char* value;
  bool valid;
};

TEST(DateTimePattern, DatePatterns) {
  const PatternCase cases[] = {
      {"yyyyMMdd", "20240229", true},
      {"yyyyMMdd", "2024022", false},     // the whole value must be used, no more, no less
      {"yyyyMMdd", "202402290", false},
      {"yyMMdd", "491231", true},
      {"yy/MM/dd", "24/02/29", true},     // other characters are literals
      {"yy/MM/dd", "24-02-29", false},
      {"yyyy'T'MMdd", "2024T0229", true}, // quoted literal
      {"yyyy\"-\"MMdd", "2024-0229", true},
      {"yyyy\\yMMdd", "2024y0229", true}, // escaped field letter
      {"'yy'yyMMdd", "yy240229", true},
      {"yyyyMMdd", "2024 229", false},
      {"yyyyMMdd", "+0240229", false},
      {"MMyyyy", "022024", true},         // no day: the first
      {"ddMM'24'", "2902", false},        // no year: malformed
      {"yyyyMMddyy", "2024022924", false},  // a field twice: malformed
      {"yyyMMdd", "2024229", false},
      {"yyyyMdd", "2024229", false},
      {"yyyyMMd", "2024022", false},
      {"yyyyMMdd'", "20240229", false},   // unclosed quote
      {"yyyyMMdd\\", "20240229", false},  // trailing backslash
      {"HHmm", "HHmm", false},            // time letters are literals in a date pattern: no year
      {"yyyy\u00E9MMdd", "2024\u00E90229", true},
      {"yyyy\u00E9MMdd", "2024e0229", false},
      {"", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(DateTimePattern::IsDate(c.value, c.pattern), c.valid) << c.pattern << " " << c.value;
}

TEST(DateTimePattern, TimePatterns) {
  const PatternCase cases[] = {
      {"hhmm", "2359", true},
      {"HHmm", "2359", true},
      {"hhmm", "2400", false},
      {"hhmmss", "000060", false},
      {"hhmmssf", "1234569", true},
      {"hhmmssff", "12345699", true},
      {"hhmmssfffffff", "1234561234567", true},
      {"hhmmssffffffff", "12345612345678", false},  // eight fraction digits: malformed
      {"hh:mm", "12:30", true},
      {"hh\\:mm", "12:30", true},
      {"hh'h'", "12h", true},
      {"mm", "59", true},                 // missing fields are zero
      {"mm", "60", false},
      {"hhmmhh", "101010", false},        // hours twice: malformed
      {"HHhh", "1010", false},            // hours twice, one in each case
      {"h", "1", false},
      {"hhmmF", "1234F", true},           // no optional fractions: a literal
      {"hhmm", "12 4", false},
      {"''", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(DateTimePattern::IsTime(c.value, c.pattern), c.valid) << c.pattern << " " << c.value;
}

// The usual patterns are read without walking them; an empty quoted
// literal makes the same pattern take the walk.
TEST(DateTimePattern, DigitPatternsAnswerAsTheWalkDoes) {
  const char* const values[] = {"20240229", "20230229", "00010101", "00000101", "20241301", "20240100", "20241231",
                                "20240431", "2024022",  "202402290", "2024 229", "+0240229", "2024022\xC3", "",
                                "240229",   "490229",   "500229",   "991231",   "000000",   "2359",  "2400",
                                "0060",     "235959",   "235960",   "1234569",  "12345699", "12:30", "12\xC3\xA9"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    EXPECT_EQ(DateTimePattern::IsDigitDate(value, 4), DateTimePattern::IsDate(value, "yyyy''MMdd"));
    EXPECT_EQ(DateTimePattern::IsDigitDate(value, 2), DateTimePattern::IsDate(value, "yy''MMdd"));
    EXPECT_EQ(DateTimePattern::IsDigitTime(value, 4), DateTimePattern::IsTime(value, "hh''mm"));
    EXPECT_EQ(DateTimePattern::IsDigitTime(value, 6), DateTimePattern::IsTime(value, "hh''mmss"));
    EXPECT_EQ(DateTimePattern::IsDigitTime(value, 7), DateTimePattern::IsTime(value, "hh''mmssf"));
    EXPECT_EQ(DateTimePattern::IsDigitTime(value, 8), DateTimePattern::IsTime(value, "hh''mmssff"));
  }
}

// The usual patterns are read as one word of the value's bytes: every
// calendar day and clock reading around the limits, and every byte that
// lies next to the digits (or shares a half-byte with them) at every place
// of a valid value, answer as the walk does.
TEST(DateTimePattern, WordReadsAnswerAsTheWalkDoes) {
  const auto date = [](std::string_view value, std::size_t yearDigits) {
    EXPECT_EQ(DateTimePattern::IsDigitDate(value, yearDigits),
              DateTimePattern::IsDate(value, yearDigits == 4 ? "yyyy''MMdd" : "yy''MMdd"))
        << value << " " << yearDigits;
  };
  const auto time = [](std::string_view value) {
    static const char* const walks[] = {"hh''mm", "", "hh''mmss", "hh''mmssf", "hh''mmssff"};
    EXPECT_EQ(DateTimePattern::IsDigitTime(value, value.size()), DateTimePattern::IsTime(value, walks[value.size() - 4]))
        << value;
  };
  char text[16];
  for (const int year : {0, 1, 49, 50, 99, 100, 1899, 1900, 1999, 2000, 2023, 2024, 2100, 9999})
    for (int month = 0; month <= 13; ++month)
      for (int day = 0; day <= 32; ++day) {
        std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
        date(text, 4);
        std::snprintf(text, sizeof text, "%02d%02d%02d", year % 100, month, day);
        date(text, 2);
      }
  for (int hour = 0; hour <= 25; ++hour)
    for (const int minute : {0, 9, 10, 58, 59, 60, 61, 99})
      for (const int second : {0, 59, 60, 99}) {
        std::snprintf(text, sizeof text, "%02d%02d", hour, minute);
        time(text);
        std::snprintf(text, sizeof text, "%02d%02d%02d", hour, minute, second);
        time(text);
        std::snprintf(text, sizeof text, "%02d%02d%02d7", hour, minute, second);
        time(text);
        std::snprintf(text, sizeof text, "%02d%02d%02d07", hour, minute, second);
        time(text);
      }
  const unsigned char odd[] = {0x00, ' ', '+', '-', '/', ':', '?', 'a', 0x7F, 0x80, 0xB0, 0xB9, 0xC3, 0xF9, 0xFF};
  for (const std::string base : {"20240229", "240229", "1230", "123045", "1230456", "12304567"})
    for (std::size_t at = 0; at < base.size(); ++at)
      for (const unsigned char byte : odd) {
        std::string value = base;
        value[at] = static_cast<char>(byte);
        if (value.size() == 8 || value.size() == 6) date(value, value.size() - 4);
        time(value);
      }
}

}  // namespace
}  // namespace x12
