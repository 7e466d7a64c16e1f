// A code list whose codes are all of one to three digits and capital
// letters (most lists are) as bits by the code's place among those texts,
// so that a lookup reads one word, and the codes a segment's values are
// drawn from lie in a few cache lines instead of a hash table at half load.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/code_list_index.h"

namespace x12 {
namespace code_bits {

// A byte's digit of base 37 in a key: 0 for the padding, 1 to 10 for a
// digit, 11 to 36 for a capital letter; for any other byte one that puts
// the key's place at or past the last.
inline constexpr std::uint16_t kNoSymbol = 37 * 37 * 37;
constexpr std::array<std::uint16_t, 256> Symbols() {
  std::array<std::uint16_t, 256> symbols{};
  for (auto& s : symbols) s = kNoSymbol;
  symbols[0x80] = 0;
  for (int c = '0'; c <= '9'; ++c) symbols[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(c - '0' + 1);
  for (int c = 'A'; c <= 'Z'; ++c) symbols[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(c - 'A' + 11);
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

  // Places of the texts of one to three digits and capital letters; a key
  // of any other text has a place at or past kPlaces, whose bit no table
  // sets.
  static constexpr std::uint64_t kPlaces = code_bits::kNoSymbol;
  // The words of the places of codes of one or two bytes.
  static constexpr std::size_t kShortWords = (37 * 37 + 63) / 64;

  // The place of a key (CodeListIndex::Key): its three first bytes as
  // digits of base 37, the first the lowest (0 for the key's padding, 1 to
  // 10 for a digit, 11 to 36 for a letter), so that the codes of one or two
  // bytes share the first 1,369 places and three-byte codes that differ in
  // their first byte lie side by side. A key of four bytes or more (its
  // fourth byte is no padding) lies beyond every table.
  static std::uint64_t Place(std::uint64_t key) noexcept {
    const std::uint64_t longer = (key ^ CodeListIndex::kNoKey) >> 24 << 16;
    return std::uint64_t{kSymbols[key & 0xFF]} + 37 * std::uint64_t{kSymbols[(key >> 8) & 0xFF]} +
           37 * 37 * std::uint64_t{kSymbols[(key >> 16) & 0xFF]} + longer;
  }

  // Whether the table among words holds the key (not CodeListIndex::kNoKey).
  static bool Find(const std::uint64_t* words, Table table, std::uint64_t key) noexcept {
    const std::uint64_t place = Place(key);
    if ((place >> 6) >= table.Count) [[unlikely]]
      return false;
    return (words[table.First + (place >> 6)] >> (place & 63)) & 1;
  }

  // The keys held in a CodeListIndex's slots as a table appended to words;
  // none when a key has no place, or when the words would outnumber the
  // slots and reach past the places of codes of one or two bytes (which
  // all lists of such codes may take, three cache lines).
  static std::optional<Table> Append(std::span<const std::uint64_t> slots, std::vector<std::uint64_t>& words) {
    std::uint64_t count = 0;
    for (const std::uint64_t key : slots) {
      if (key == CodeListIndex::kNoKey) continue;
      const std::uint64_t place = Place(key);
      if (place >= kPlaces) return std::nullopt;
      count = std::max(count, (place >> 6) + 1);
    }
    if (count > std::max(slots.size(), kShortWords)) return std::nullopt;
    const Table table{static_cast<std::uint32_t>(words.size()), static_cast<std::uint32_t>(count)};
    words.resize(words.size() + count, 0);
    for (const std::uint64_t key : slots) {
      if (key == CodeListIndex::kNoKey) continue;
      const std::uint64_t place = Place(key);
      words[table.First + (place >> 6)] |= std::uint64_t{1} << (place & 63);
    }
    return table;
  }

 private:
  static constexpr std::array<std::uint16_t, 256> kSymbols = code_bits::Symbols();
};

}  // namespace x12
