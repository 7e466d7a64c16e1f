// The codes of a list whose codes are all of one to three digits and
// capital letters (most lists are) as bits by the code's place among those
// texts, so that a lookup reads one word, and the codes a segment's values
// are drawn from lie in a few cache lines instead of a hash table at half
// load.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

namespace x12 {
namespace code_bits {

// A byte's digit of base 37 in a place: 1 to 10 for a digit, 11 to 36 for
// a letter (a small one as its capital); for any other byte one that puts
// the place at or past the last. A position past the text counts 0.
inline constexpr std::uint16_t kNoSymbol = 37 * 37 * 37;
constexpr std::array<std::uint16_t, 256> Symbols() {
  std::array<std::uint16_t, 256> symbols{};
  for (auto& s : symbols) s = kNoSymbol;
  for (int c = '0'; c <= '9'; ++c) symbols[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(c - '0' + 1);
  for (int c = 'A'; c <= 'Z'; ++c) {
    symbols[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(c - 'A' + 11);
    symbols[static_cast<std::size_t>(c - 'A' + 'a')] = static_cast<std::uint16_t>(c - 'A' + 11);
  }
  return symbols;
}

}  // namespace code_bits

class CodeBits {
 public:
  // Where a list's words lie among words: from First, the words of the
  // first Count places / 64 (those past them hold no code).
  struct Table {
    std::uint32_t First = 0;
    std::uint32_t Count = 0;
  };

  // Places of the texts of one to three digits and letters; any other text
  // or key has a place at or past kPlaces, whose bit no table sets.
  static constexpr std::uint64_t kPlaces = code_bits::kNoSymbol;
  // The words of the places of codes of one or two bytes.
  static constexpr std::size_t kShortWords = (37 * 37 + 63) / 64;
  static constexpr std::uint64_t kPadding = 0x8080808080808080ull;

  // The place of a text of one to three bytes: its bytes as digits of
  // base 37, the first the lowest, a position past its end 0 (so that the
  // codes of one or two bytes share the first 1,369 places and three-byte
  // codes that differ in their first byte lie side by side); at or past
  // kPlaces when a byte is no digit or letter (one of 0x80 and up too).
  // Reads only the text's bytes.
  static std::uint64_t PlaceOf(const char* text, std::size_t size) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const std::uint64_t second = kSymbols[p[size > 1]] & (std::uint64_t{0} - (size > 1));
    const std::uint64_t third = kSymbols[p[size - 1]] & (std::uint64_t{0} - (size > 2));
    return std::uint64_t{kSymbols[p[0]]} + 37 * second + 37 * 37 * third;
  }
  // The place of a key (CodeListIndex::Key: a text's bytes, all below
  // 0x80, then padding of 0x80); kPlaces for one of more than three bytes.
  static std::uint64_t Place(std::uint64_t key) noexcept {
    const auto size = static_cast<std::size_t>(std::countr_zero(key & kPadding) >> 3);
    if (size - 1 >= 3) return kPlaces;
    const char bytes[3] = {static_cast<char>(key), static_cast<char>(key >> 8), static_cast<char>(key >> 16)};
    return PlaceOf(bytes, size);
  }

  // Whether the table among words holds the place.
  static bool Holds(const std::uint64_t* words, Table table, std::uint64_t place) noexcept {
    if ((place >> 6) >= table.Count) [[unlikely]]
      return false;
    return (words[table.First + (place >> 6)] >> (place & 63)) & 1;
  }
  // Whether the table among words holds the key (of a text of 1 to 8 bytes).
  static bool Find(const std::uint64_t* words, Table table, std::uint64_t key) noexcept {
    return Holds(words, table, Place(key));
  }
  // Whether the table among words holds the text, when it is one to three
  // digits and letters; false for any other text.
  static bool FindText(const std::uint64_t* words, Table table, std::string_view text) noexcept {
    return text.size() - 1 < 3 && Holds(words, table, PlaceOf(text.data(), text.size()));
  }

  // The words a table of the keys takes; kNone when one has no place.
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  static std::size_t WordsFor(std::span<const std::uint64_t> keys) noexcept {
    std::size_t count = 0;
    for (const std::uint64_t key : keys) {
      const std::uint64_t place = Place(key);
      if (place >= kPlaces) return kNone;
      count = std::max(count, static_cast<std::size_t>(place >> 6) + 1);
    }
    return count;
  }
  // Sets the keys' bits among the words (as many as WordsFor tells, zeroed).
  static void Set(std::span<const std::uint64_t> keys, std::uint64_t* words) noexcept {
    for (const std::uint64_t key : keys) {
      const std::uint64_t place = Place(key);
      words[place >> 6] |= std::uint64_t{1} << (place & 63);
    }
  }

 private:
  static constexpr std::array<std::uint16_t, 256> kSymbols = code_bits::Symbols();
};

}  // namespace x12
