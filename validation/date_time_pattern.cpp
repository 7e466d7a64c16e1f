/*
 * Judges a date or time value by one of two routes that end in the same range checks. The usual
 * digit-only patterns go to IsDigitDate or IsDigitTime, which read the value as one word where
 * byte order and size allow it, and digit by digit otherwise. Other patterns go to a Reader, which
 * walks pattern and value side by side. Both routes fill a Fields, and IsValidDate or IsValidTime
 * then decides whether its numbers name a real date or time.
 */
#include "validation/date_time_pattern.h"

#include <cstddef>
#include <cstdint>

#include "model/unicode_text.h"
#include "validation/digit_word.h"

namespace x12 {
namespace {

enum class Kind { Date, Time };

// The fields read so far; -1 marks a field the pattern has not given.
struct Fields {
  int year = -1;
  bool twoDigitYear = false;
  int month = -1;
  int day = -1;
  int hour = -1;
  int minute = -1;
  int second = -1;
  // Only the fact that a fraction was read is kept, to refuse a second run of f; its digits have
  // no range to check.
  bool fraction = false;
};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, since it indexes the table; IsValidDate checks that first. For month 2
// the year 2024 gives 29 and 1900 gives 28.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

class Reader {
 public:
  Reader(std::string_view value, std::string_view pattern, Kind kind)
      : value_(value), pattern_(pattern), kind_(kind) {}

  // Walks the pattern and the value together; false on any mismatch or
  // malformed pattern.
  bool Read() {
    while (p_ < pattern_.size()) {
      const char c = pattern_[p_];
      if (c == '\'' || c == '"') {
        if (!QuotedLiteral(c)) return false;
      } else if (c == '\\') {
        // The character after the backslash goes straight to Literal, so a field letter there is
        // matched as text: \d in a date pattern wants a d in the value.
        ++p_;
        if (p_ >= pattern_.size() || !Literal()) return false;
      } else if (IsFieldLetter(c)) {
        if (!Field(c)) return false;
      } else if (!Literal()) {
        return false;
      }
    }
    // Both must end together: "yyyy-MM-dd" refuses "2024-01-15Z", as the Z is left over.
    return v_ == value_.size();
  }

  const Fields& Result() const { return f_; }

 private:
  bool IsFieldLetter(char c) const {
    if (kind_ == Kind::Date) return c == 'y' || c == 'M' || c == 'd';
    return c == 'H' || c == 'h' || c == 'm' || c == 's' || c == 'f';
  }

  // The code point at the pattern position must stand in the value as is.
  bool Literal() {
    std::size_t end = p_;
    text::DecodeUtf8(pattern_, end);
    const std::string_view literal = pattern_.substr(p_, end - p_);
    p_ = end;
    // v_ never passes the value's end, so substr cannot throw; near the end it gives a shorter
    // piece, which differs from the literal.
    if (value_.substr(v_, literal.size()) != literal) return false;
    v_ += literal.size();
    return true;
  }

  bool QuotedLiteral(char quote) {
    ++p_;
    while (p_ < pattern_.size() && pattern_[p_] != quote) {
      if (pattern_[p_] == '\\' && ++p_ >= pattern_.size()) return false;
      if (!Literal()) return false;
    }
    if (p_ >= pattern_.size()) return false;  // unclosed quote
    ++p_;
    return true;
  }

  // Exactly width ASCII digits.
  bool Digits(std::size_t width, int& out) {
    if (value_.size() - v_ < width) return false;
    int n = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const char d = value_[v_ + i];
      if (d < '0' || d > '9') return false;
      n = n * 10 + (d - '0');
    }
    v_ += width;
    out = n;
    return true;
  }

  bool Set(int& field, std::size_t width) {
    if (field != -1) return false;  // given twice
    return Digits(width, field);
  }

  bool Field(char letter) {
    std::size_t run = 0;
    while (p_ + run < pattern_.size() && pattern_[p_ + run] == letter) ++run;
    // The whole run is taken before its width is judged, so MMM fails instead of being read as MM
    // and a stray M.
    p_ += run;
    switch (letter) {
      case 'y':
        if (run != 2 && run != 4) return false;
        f_.twoDigitYear = run == 2;
        return Set(f_.year, run);
      case 'M':
        return run == 2 && Set(f_.month, 2);
      case 'd':
        return run == 2 && Set(f_.day, 2);
      case 'H':
      case 'h':
        // HH and hh fill the same field, so Set refuses a pattern that has both.
        return run == 2 && Set(f_.hour, 2);
      case 'm':
        return run == 2 && Set(f_.minute, 2);
      case 's':
        return run == 2 && Set(f_.second, 2);
      case 'f': {
        if (run > 7 || f_.fraction) return false;
        f_.fraction = true;
        int ignored = 0;
        return Digits(run, ignored);
      }
      default:
        return false;
    }
  }

  std::string_view value_;
  std::string_view pattern_;
  Kind kind_;
  std::size_t p_ = 0;
  std::size_t v_ = 0;
  Fields f_;
};

// The usual patterns are runs of digits only: a value of the pattern's
// size in ASCII digits, read in place without walking the pattern.
bool AllDigits(std::string_view value) noexcept {
  for (const char d : value)
    if (d < '0' || d > '9') return false;
  return true;
}

int Number(std::string_view digits, std::size_t at, std::size_t width) noexcept {
  int n = 0;
  for (std::size_t i = at; i < at + width; ++i) n = n * 10 + (digits[i] - '0');
  return n;
}

bool IsValidDate(Fields f) noexcept {
  if (f.year == -1) return false;  // the day's validity depends on the year
  // f is a copy, so the century can be added in place: 49 becomes 2049 and 50 becomes 1950.
  if (f.twoDigitYear) f.year += f.year < 50 ? 2000 : 1900;
  if (f.year < 1) return false;
  // A month or day the pattern lacks counts as 1, so "yyyyMM" can be judged, and a dd without MM
  // is held to January's 31 days.
  const int month = f.month == -1 ? 1 : f.month;
  const int day = f.day == -1 ? 1 : f.day;
  if (month < 1 || month > 12) return false;
  return day >= 1 && day <= DaysInMonth(f.year, month);
}

// Upper bounds suffice: digits give no negative number, and the -1 of a field that was not read
// passes.
bool IsValidTime(const Fields& f) noexcept { return f.hour <= 23 && f.minute <= 59 && f.second <= 59; }

// Values of four to eight bytes, the usual dates and times, are read as one
// word (digit_word); byte 2k of Pairs is the number of digits 2k and 2k + 1.
std::uint64_t Pairs(std::uint64_t word) noexcept {
  const std::uint64_t digits = word - digit_word::kZeros;
  // Each byte becomes its digit times ten plus the next digit, at most 99, so nothing carries
  // between bytes. "1230" gives 12 in byte 0, 23 in byte 1 and 30 in byte 2; the odd bytes
  // straddle two pairs and are not used. The word must have passed digit_word::AllDigits.
  return digits * 10 + (digits >> 8);
}

int PairAt(std::uint64_t pairs, int k) noexcept { return static_cast<int>((pairs >> (16 * k)) & 0xFF); }

bool IsWordDate(std::string_view value, std::size_t yearDigits) noexcept {
  const std::uint64_t word = digit_word::Of(value.data(), value.size());
  if (!digit_word::AllDigits(word)) return false;
  const std::uint64_t pairs = Pairs(word);
  Fields f;
  // "20240115" has the pairs 20, 24, 1 and 15, so the year takes two and the month is pair 2.
  // "240115" has 24, 1 and 15, so the year takes one and the month is pair 1.
  const int yearPairs = static_cast<int>(yearDigits / 2);
  f.year = yearPairs == 2 ? PairAt(pairs, 0) * 100 + PairAt(pairs, 1) : PairAt(pairs, 0);
  f.twoDigitYear = yearPairs == 1;
  f.month = PairAt(pairs, yearPairs);
  f.day = PairAt(pairs, yearPairs + 1);
  return IsValidDate(f);
}

bool IsWordTime(std::string_view value) noexcept {
  const std::uint64_t word = digit_word::Of(value.data(), value.size());
  if (!digit_word::AllDigits(word)) return false;
  const std::uint64_t pairs = Pairs(word);
  Fields f;
  f.hour = PairAt(pairs, 0);
  f.minute = PairAt(pairs, 1);
  if (value.size() >= 6) f.second = PairAt(pairs, 2);
  return IsValidTime(f);
}

}  // namespace

bool DateTimePattern::IsDigitDate(std::string_view value, std::size_t yearDigits) noexcept {
  if (value.size() != yearDigits + 4) return false;
  if (digit_word::kUsable && (yearDigits == 2 || yearDigits == 4)) return IsWordDate(value, yearDigits);
  if (!AllDigits(value)) return false;
  Fields f;
  f.year = Number(value, 0, yearDigits);
  f.twoDigitYear = yearDigits == 2;
  f.month = Number(value, yearDigits, 2);
  f.day = Number(value, yearDigits + 2, 2);
  return IsValidDate(f);
}

bool DateTimePattern::IsDigitTime(std::string_view value, std::size_t digits) noexcept {
  if (value.size() != digits) return false;
  if (digit_word::kUsable && digits >= 4 && digits <= 8) return IsWordTime(value);
  if (!AllDigits(value)) return false;
  Fields f;
  f.hour = Number(value, 0, 2);
  f.minute = Number(value, 2, 2);
  // Digits past the seconds are a fraction, which AllDigits has already checked.
  if (digits >= 6) f.second = Number(value, 4, 2);
  return IsValidTime(f);
}

bool DateTimePattern::IsDate(std::string_view value, std::string_view pattern) noexcept {
  // Taking off the four characters of MMdd leaves the year's width, 4 or 2.
  if (pattern == "yyyyMMdd" || pattern == "yyMMdd") return IsDigitDate(value, pattern.size() - 4);
  Reader reader(value, pattern, Kind::Date);
  return reader.Read() && IsValidDate(reader.Result());
}

bool DateTimePattern::IsTime(std::string_view value, std::string_view pattern) noexcept {
  if (pattern == "hhmm" || pattern == "hhmmss" || pattern == "hhmmssf" || pattern == "hhmmssff")
    return IsDigitTime(value, pattern.size());
  Reader reader(value, pattern, Kind::Time);
  return reader.Read() && IsValidTime(reader.Result());
}

}  // namespace x12
