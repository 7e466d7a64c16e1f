// Exact decimal number of the balancing rules: a sign, a 96-bit mantissa
// and a scale of 0 to 28 decimal places. Sums keep the larger scale of
// their terms ("10.50" + "2.5" reads "13.00"); a result whose integer part
// does not fit 96 bits fails, while digits beyond the 28th decimal place
// or beyond the mantissa's precision are rounded half to even.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace x12 {

class Decimal {
 public:
  static constexpr int kMaxScale = 28;
  static constexpr unsigned __int128 kMaxMantissa = (static_cast<unsigned __int128>(1) << 96) - 1;

  constexpr Decimal() noexcept = default;  // zero, scale 0

  // Fails with std::overflow_error when mantissa or scale is out of range.
  static Decimal FromParts(bool negative, unsigned __int128 mantissa, int scale);
  static Decimal FromInt(std::int64_t value) noexcept;

  // Plain decimal text: an optional '+' or '-', digits, and optionally '.'
  // followed by digits; at least one digit in all. Nothing else is accepted
  // (no blanks, no group separators, no exponent). Nothing is given for
  // other text or for a number whose integer part is out of range.
  static std::optional<Decimal> Parse(std::string_view text) noexcept;

  unsigned __int128 Mantissa() const noexcept { return mantissa_; }
  int Scale() const noexcept { return scale_; }
  bool IsZero() const noexcept { return mantissa_ == 0; }
  // Below zero; a zero of either sign is not negative.
  bool IsNegative() const noexcept { return negative_ && mantissa_ != 0; }

  Decimal operator-() const noexcept;
  // Exact at the larger scale (the sum of the scales for products); fail
  // with std::overflow_error when the result leaves the range.
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  Decimal& operator+=(const Decimal& b) { return *this = *this + b; }
  Decimal& operator-=(const Decimal& b) { return *this = *this - b; }

  // Numeric comparison: 1.5 equals 1.50, and -0 equals 0.
  friend bool operator==(const Decimal& a, const Decimal& b) noexcept;
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) noexcept;

  // All decimal places of the scale are written; zero carries no sign.
  std::string ToString(std::string_view decimalSeparator = ".",
                       std::string_view negativeSign = "-") const;

 private:
  unsigned __int128 mantissa_ = 0;
  std::uint8_t scale_ = 0;
  bool negative_ = false;
};

}  // namespace x12
