// A short ASCII value read as one word, so that a date, a time or a number
// of up to eight bytes is judged without a branch per byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace x12::digit_word {

// The word's byte k is the value's byte k: only where bytes lie so.
inline constexpr bool kUsable = std::endian::native == std::endian::little;
inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kZeros = 0x30 * kOnes;

// The n bytes (1 to 8) of p as a little-endian word, those past them '0';
// reads no byte outside them.
inline std::uint64_t Of(const char* p, std::size_t n) noexcept {
  std::uint64_t word;
  if (n >= 4) {
    std::uint32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + n - 4, 4);  // overlaps low for fewer than eight bytes
    word = low | static_cast<std::uint64_t>(high) << (8 * (n - 4));
  } else {
    // The first, middle and last bytes: the same byte where they meet.
    const auto at = [p](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i); };
    word = at(0) | at(n / 2) | at(n - 1);
  }
  return word | (kZeros << (8 * n - 1)) << 1;
}

// Whether every byte is a digit: its high half is 3, and adding 6 leaves it
// so (no byte carries into the next once every high half is 3).
inline bool AllDigits(std::uint64_t word) noexcept {
  constexpr std::uint64_t kHighHalves = 0xF0 * kOnes;
  return ((word & kHighHalves) ^ kZeros) == 0 && (((word + 6 * kOnes) & kHighHalves) ^ kZeros) == 0;
}

}  // namespace x12::digit_word
