#include "validation/date_time_pattern.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace x12
