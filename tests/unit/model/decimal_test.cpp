/*
 * Pins down the arithmetic and text rules of a decimal number made of a sign, a mantissa up to
 * 79228162514264337593543950335 and a scale of 0 to 28 places. Literals go in through D, and
 * results mostly come out through ToString, since equality ignores the scale and would miss a lost
 * trailing zero. Text that does not fit makes Parse return no value, while arithmetic and
 * FromParts throw std::overflow_error.
 */
#include "model/decimal.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace x12 {
namespace {

// A literal that Parse refuses throws here, so a typing error in a test fails that test instead of
// dereferencing an empty optional.
Decimal D(const char* text) {
  auto d = Decimal::Parse(text);
  if (!d) throw std::invalid_argument(text);
  return *d;
}

struct ParseCase {
  const char* text;
  const char* shown;  // nullptr: not a number
};

TEST(DecimalTest, ParsesPlainDecimalText) {
  // A sign on zero is dropped but its places stay, so -0.00 shows as 0.00. For the case ending in
  // 033.55, one decimal place would need a mantissa ending in 0336, one above the maximum, so the
  // value is rounded to a whole number.
  const ParseCase cases[] = {
      {"0", "0"},
      {"1.5", "1.5"},
      {"-1.50", "-1.50"},
      {"+2", "2"},
      {".5", "0.5"},
      {"5.", "5"},
      {"007.100", "7.100"},
      {"-0.00", "0.00"},
      {"0.0000000000000000000000000001", "0.0000000000000000000000000001"},
      {"79228162514264337593543950335", "79228162514264337593543950335"},
      {"-79228162514264337593543950335", "-79228162514264337593543950335"},
      // Digits past the 28th place or past the mantissa round half to even.
      {"0.00000000000000000000000000015", "0.0000000000000000000000000002"},
      {"0.00000000000000000000000000025", "0.0000000000000000000000000002"},
      {"0.000000000000000000000000000251", "0.0000000000000000000000000003"},
      {"7922816251426433759354395033.45", "7922816251426433759354395033.4"},
      {"7922816251426433759354395033.451", "7922816251426433759354395033.5"},
      {"7922816251426433759354395033.55", "7922816251426433759354395034"},  // .6 would not fit
      {"79228162514264337593543950335.4", "79228162514264337593543950335"},
      {"79228162514264337593543950336", nullptr},
      {"79228162514264337593543950335.5", nullptr},
      {"100000000000000000000000000000", nullptr},
      {"", nullptr},
      {"-", nullptr},
      {".", nullptr},
      {"1.2.3", nullptr},
      {" 1", nullptr},
      {"1 ", nullptr},
      {"1e3", nullptr},
      {"1,000", nullptr},
      {"--1", nullptr},
      {"1-", nullptr},
      {"abc", nullptr},
  };
  for (const auto& c : cases) {
    const auto d = Decimal::Parse(c.text);
    if (c.shown == nullptr) {
      EXPECT_FALSE(d.has_value()) << c.text;
    } else {
      // ASSERT leaves the test here, because the next line dereferences d.
      ASSERT_TRUE(d.has_value()) << c.text;
      EXPECT_EQ(d->ToString(), c.shown) << c.text;
    }
  }
}

TEST(DecimalTest, SumsKeepTheLargerScale) {
  // 1050 + 250 = 1300 at scale 2, hence 13.00 and not 13.
  EXPECT_EQ((D("10.50") + D("2.5")).ToString(), "13.00");
  EXPECT_EQ((D("100") - D("60") - D("40")).ToString(), "0");
  EXPECT_EQ((D("1.25") - D("2")).ToString(), "-0.75");
  EXPECT_EQ((D("-1.25") + D("2")).ToString(), "0.75");
  EXPECT_EQ((D("-1") + D("-0.001")).ToString(), "-1.001");
  EXPECT_EQ((D("0.5") - D("0.50")).ToString(), "0.00");
  Decimal sum;
  for (const char* v : {"0.1", "0.2", "0.3"}) sum += D(v);
  EXPECT_EQ(sum, D("0.6"));
}

TEST(DecimalTest, ComparesNumerically) {
  EXPECT_EQ(D("1.5"), D("1.50"));
  EXPECT_EQ(D("-0"), D("0.000"));
  EXPECT_NE(D("1.5"), D("-1.5"));
  EXPECT_LT(D("-2"), D("-1.99"));
  EXPECT_LT(D("0.0000000000000000000000000001"), D("0.000000000000000000000000001"));
  // Both mantissas hold the same digits and differ only in scale, so comparing mantissas alone
  // would call them equal.
  EXPECT_GT(D("79228162514264337593543950335"), D("7922816251426433759354395033.5"));
  EXPECT_FALSE(D("-0.00").IsNegative());
  EXPECT_TRUE(D("-0.01").IsNegative());
  EXPECT_TRUE(D("-0.00").IsZero());
}

TEST(DecimalTest, MultipliesExactlyWithinRange) {
  // Scales add up: 15 * 225 = 3375 at scale 1 + 2 = 3.
  EXPECT_EQ((D("1.5") * D("2.25")).ToString(), "3.375");
  EXPECT_EQ((D("-2") * D("3")).ToString(), "-6");
  EXPECT_EQ((D("-2") * D("-0.5")).ToString(), "1.0");
  EXPECT_EQ((D("0") * D("-3")).ToString(), "0");
  // 29 decimal places round to 28.
  EXPECT_EQ((D("0.00000000000001") * D("0.000000000000015")).ToString(), "0.0000000000000000000000000002");
  EXPECT_EQ((D("4294967296") * D("4294967296")).ToString(), "18446744073709551616");
}

TEST(DecimalTest, ResultsOutsideTheRangeFail) {
  const Decimal max = D("79228162514264337593543950335");
  EXPECT_THROW(max + D("1"), std::overflow_error);
  EXPECT_THROW(-max - D("1"), std::overflow_error);
  EXPECT_THROW(max + D("0.5"), std::overflow_error);  // rounds up past the mantissa
  EXPECT_EQ(max + D("0.4"), max);                     // rounds back to the integer
  EXPECT_THROW(max * D("2"), std::overflow_error);
  EXPECT_THROW(D("10000000000000000") * D("10000000000000000"), std::overflow_error);
  EXPECT_EQ(max - max, Decimal{});
}

TEST(DecimalTest, FormatsWithGivenSymbols) {
  // The literal is split after the minus sign because a hex escape takes in any hex digits that
  // follow, here those of 1234.
  EXPECT_EQ(D("-1234.50").ToString(",", "\xE2\x88\x92"), "\xE2\x88\x92" "1234,50");
  EXPECT_EQ(D("0.05").ToString(), "0.05");
  // Written as a subtraction because 9223372036854775808 does not fit a signed 64-bit literal.
  EXPECT_EQ(Decimal::FromInt(-9223372036854775807 - 1).ToString(), "-9223372036854775808");
  EXPECT_EQ(Decimal::FromInt(42).ToString(), "42");
}

TEST(DecimalTest, FromPartsChecksItsRange) {
  EXPECT_EQ(Decimal::FromParts(true, 150, 2).ToString(), "-1.50");
  EXPECT_THROW(Decimal::FromParts(false, Decimal::kMaxMantissa + 1, 0), std::overflow_error);
  // Too many places are an error here, whereas Parse rounds them away.
  EXPECT_THROW(Decimal::FromParts(false, 1, 29), std::overflow_error);
  EXPECT_THROW(Decimal::FromParts(false, 1, -1), std::overflow_error);
}

}  // namespace
}  // namespace x12
