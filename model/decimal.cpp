/*
 * Does decimal arithmetic on integer mantissas: operands are widened to 256 bits, combined
 * exactly, and only then brought back to 96 bits and 28 places. Sums and products end in Make,
 * which rounds through Fit and builds the value with FromParts. Parse collects its digits itself
 * and needs Fit only when it rounds up. Comparison shares the alignment of sums but never rounds,
 * so it cannot fail.
 */
#include "model/decimal.h"

#include <stdexcept>

namespace x12 {
namespace {

using u128 = unsigned __int128;

// Unsigned 256-bit intermediate, wide enough for a 96-bit mantissa scaled
// by 10^28 or for the product of two mantissas.
struct Wide {
  std::uint64_t w[4] = {0, 0, 0, 0};  // least significant first

  static Wide From(u128 v) noexcept {
    Wide r;
    r.w[0] = static_cast<std::uint64_t>(v);
    r.w[1] = static_cast<std::uint64_t>(v >> 64);
    return r;
  }
  bool FitsMantissa() const noexcept { return w[3] == 0 && w[2] == 0 && (w[1] >> 32) == 0; }
  u128 Low() const noexcept { return (static_cast<u128>(w[1]) << 64) | w[0]; }
  bool IsZero() const noexcept { return (w[0] | w[1] | w[2] | w[3]) == 0; }

  void MulSmall(std::uint64_t m) noexcept {  // the top bits of a real product never spill
    u128 carry = 0;
    for (auto& limb : w) {
      const u128 t = static_cast<u128>(limb) * m + carry;
      limb = static_cast<std::uint64_t>(t);
      carry = t >> 64;
    }
  }
  void Add(const Wide& b) noexcept {
    u128 carry = 0;
    for (int i = 0; i < 4; ++i) {
      const u128 t = static_cast<u128>(w[i]) + b.w[i] + carry;
      w[i] = static_cast<std::uint64_t>(t);
      carry = t >> 64;
    }
  }
  void Sub(const Wide& b) noexcept {  // requires *this >= b
    std::uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
      const std::uint64_t bi = b.w[i] + borrow;
      // A limb of all ones plus a borrow wraps to 0; bi < borrow catches that, and the borrow goes
      // on to the next limb.
      const bool under = bi < borrow || w[i] < bi;
      w[i] -= bi;
      borrow = under ? 1 : 0;
    }
  }
  // Long division from the top limb down. The remainder stays below 10, so each partial quotient
  // fits 64 bits.
  int DivMod10() noexcept {
    u128 rem = 0;
    for (int i = 3; i >= 0; --i) {
      const u128 cur = (rem << 64) | w[i];
      w[i] = static_cast<std::uint64_t>(cur / 10);
      rem = cur % 10;
    }
    return static_cast<int>(rem);
  }
  friend std::strong_ordering Compare(const Wide& a, const Wide& b) noexcept {
    for (int i = 3; i >= 0; --i)
      if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? std::strong_ordering::less : std::strong_ordering::greater;
    return std::strong_ordering::equal;
  }
};

// Multiplies by 10^digits. 10^19 is the largest power of ten that fits 64 bits, so 28 digits take
// two steps, 10^19 and then 10^9.
void ScaleUp(Wide& v, int digits) noexcept {
  while (digits >= 19) {
    v.MulSmall(10000000000000000000ull);
    digits -= 19;
  }
  std::uint64_t p = 1;
  while (digits-- > 0) p *= 10;
  v.MulSmall(p);
}

[[noreturn]] void Overflow() { throw std::overflow_error("Value was either too large or too small for a Decimal."); }

// Brings a wide magnitude at the given scale into range, rounding half to
// even where decimal places must go.
void Fit(Wide& m, int& scale) {
  int rem = 0;
  bool sticky = false;
  bool dropped = false;
  while (!m.FitsMantissa() || scale > Decimal::kMaxScale) {
    // No decimal place is left to give up, so the integer part itself is too large.
    if (scale == 0) Overflow();
    // rem is the digit dropped last; sticky remembers whether a nonzero one went before it, which
    // tells a true half from slightly more.
    if (rem != 0) sticky = true;
    rem = m.DivMod10();
    dropped = true;
    --scale;
  }
  // A lone dropped 5 leaves an even mantissa as it is and raises an odd one: 12|5 gives 12, 13|5
  // gives 14, but 12|51 gives 13.
  if (dropped && (rem > 5 || (rem == 5 && (sticky || (m.w[0] & 1))))) {
    m.Add(Wide::From(1));
    // Rounding 2^96 - 1 up gives 2^96, which no longer fits: one more digit must go, or at scale 0
    // the call overflows.
    if (!m.FitsMantissa()) Fit(m, scale);
  }
}

}  // namespace

Decimal Decimal::FromParts(bool negative, u128 mantissa, int scale) {
  if (mantissa > kMaxMantissa || scale < 0 || scale > kMaxScale) Overflow();
  Decimal d;
  d.mantissa_ = mantissa;
  d.scale_ = static_cast<std::uint8_t>(scale);
  d.negative_ = negative;
  return d;
}

Decimal Decimal::FromInt(std::int64_t value) noexcept {
  Decimal d;
  d.negative_ = value < 0;
  const auto bits = static_cast<std::uint64_t>(value);
  // Negates in unsigned arithmetic, so that the smallest int64, which has no positive int64,
  // correctly gives 2^63.
  d.mantissa_ = d.negative_ ? static_cast<u128>(~bits) + 1 : static_cast<u128>(bits);
  return d;
}

std::optional<Decimal> Decimal::Parse(std::string_view text) noexcept {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  u128 mantissa = 0;
  int scale = 0;
  bool anyDigit = false;
  bool full = false;  // no further digit fits; the rest only rounds
  int roundDigit = -1;
  bool sticky = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    anyDigit = true;
    const int digit = c - '0';
    if (full) {
      if (!point) return std::nullopt;  // integer part too large
      if (roundDigit < 0)
        roundDigit = digit;
      else if (digit != 0)
        sticky = true;
      continue;
    }
    // The first test holds exactly when mantissa * 10 + digit stays within 96 bits; after the
    // point a decimal place must be left as well.
    const bool fits = mantissa <= (kMaxMantissa - digit) / 10 && (!point || scale < kMaxScale);
    if (!fits) {
      if (!point) return std::nullopt;
      full = true;
      // The first digit that does not fit decides the rounding. Later ones are still checked to be
      // digits, but count only as zero or nonzero.
      roundDigit = digit;
      continue;
    }
    mantissa = mantissa * 10 + digit;
    if (point) ++scale;
  }
  if (!anyDigit) return std::nullopt;
  if (roundDigit > 5 || (roundDigit == 5 && (sticky || (mantissa & 1)))) {
    Wide m = Wide::From(mantissa);
    m.Add(Wide::From(1));
    // The carry may leave the 96 bits. Fit then gives up a decimal place, or throws at scale 0, as
    // for the largest mantissa followed by ".5"; this function is noexcept, so the failure becomes
    // an empty result.
    try {
      Fit(m, scale);
    } catch (const std::overflow_error&) {
      return std::nullopt;
    }
    mantissa = m.Low();
  }
  Decimal d;
  d.mantissa_ = mantissa;
  d.scale_ = static_cast<std::uint8_t>(scale);
  d.negative_ = negative;
  return d;
}

// The flag flips for zero too; IsNegative hides it there.
Decimal Decimal::operator-() const noexcept {
  Decimal d = *this;
  d.negative_ = !negative_;
  return d;
}

namespace {

struct Aligned {
  Wide a, b;
  int scale;
};

// Scales differ by at most 28, so a scaled mantissa stays below 2^190 and the alignment is exact.
// 10.50 and 2.5 become 1050 and 250 at scale 2.
Aligned Align(const Decimal& x, const Decimal& y) noexcept {
  Aligned r{Wide::From(x.Mantissa()), Wide::From(y.Mantissa()), x.Scale() > y.Scale() ? x.Scale() : y.Scale()};
  ScaleUp(r.a, r.scale - x.Scale());
  ScaleUp(r.b, r.scale - y.Scale());
  return r;
}

Decimal Make(bool negative, Wide m, int scale) {
  Fit(m, scale);
  // The zero test comes after Fit, because rounding can turn a tiny negative value into zero.
  return Decimal::FromParts(negative && !m.IsZero(), m.Low(), scale);
}

}  // namespace

Decimal operator+(const Decimal& x, const Decimal& y) {
  Aligned al = Align(x, y);
  const bool xn = x.IsNegative(), yn = y.IsNegative();
  if (xn == yn) {
    al.a.Add(al.b);
    return Make(xn, al.a, al.scale);
  }
  // With different signs the smaller magnitude is taken from the larger, as Sub cannot go below
  // zero, and the larger one's sign stands: 2 + -5 computes 5 - 2 and gives -3.
  if (Compare(al.a, al.b) >= 0) {
    al.a.Sub(al.b);
    return Make(xn, al.a, al.scale);
  }
  al.b.Sub(al.a);
  return Make(yn, al.b, al.scale);
}

Decimal operator-(const Decimal& x, const Decimal& y) { return x + (-y); }

Decimal operator*(const Decimal& x, const Decimal& y) {
  const u128 a = x.Mantissa(), b = y.Mantissa();
  // 96 x 96 bits: multiply 64-bit halves into four limbs.
  const std::uint64_t a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
  const std::uint64_t b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
  Wide p = Wide::From(static_cast<u128>(a0) * b0);
  Wide mid = Wide::From(static_cast<u128>(a0) * b1);
  Wide mid2 = Wide::From(static_cast<u128>(a1) * b0);
  // The upper halves hold at most 32 bits, so each cross product has at most 96 and their sum
  // cannot spill out of mid.
  mid.Add(mid2);
  Wide shifted;  // mid << 64
  shifted.w[1] = mid.w[0];
  shifted.w[2] = mid.w[1];
  shifted.w[3] = mid.w[2];
  p.Add(shifted);
  Wide high = Wide::From(static_cast<u128>(a1) * b1);
  Wide high2;
  high2.w[2] = high.w[0];
  high2.w[3] = high.w[1];
  p.Add(high2);
  // The scales add up to at most 56, and Fit drops what exceeds 28. 0.5 * 0.5 is 25 at scale 2, or
  // 0.25.
  return Make(x.IsNegative() != y.IsNegative(), p, x.Scale() + y.Scale());
}

bool operator==(const Decimal& x, const Decimal& y) noexcept { return (x <=> y) == 0; }

std::strong_ordering operator<=>(const Decimal& x, const Decimal& y) noexcept {
  const bool xn = x.IsNegative(), yn = y.IsNegative();
  if (xn != yn) return xn ? std::strong_ordering::less : std::strong_ordering::greater;
  const Aligned al = Align(x, y);
  const auto magnitude = Compare(al.a, al.b);
  // Between two negatives the order of the magnitudes is reversed: 3 is above 2, but -3 is below
  // -2.
  return xn ? 0 <=> magnitude : magnitude;
}

std::string Decimal::ToString(std::string_view decimalSeparator, std::string_view negativeSign) const {
  // Digits are collected last first. A 96-bit mantissa has at most 29, and padding for scale 28
  // also ends at 29, so the buffer suffices. Mantissa 5 at scale 2 is padded to three digits and
  // reads "0.05".
  char digits[40];
  int n = 0;
  u128 m = mantissa_;
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
  } while (m != 0);
  while (n <= scale_) digits[n++] = '0';  // at least one digit before the separator
  std::string out;
  if (IsNegative()) out.append(negativeSign);
  for (int i = n - 1; i >= 0; --i) {
    out.push_back(digits[i]);
    if (i == scale_ && i != 0) out.append(decimalSeparator);
  }
  return out;
}

}  // namespace x12
