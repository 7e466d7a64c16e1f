// The codes of one code list (",00,01,"), upper-cased once, so that the
// usual search of a code list, for a short ASCII value without a comma, is
// one look at one cache line instead of a walk of the list: one word of
// bits where the codes allow (CodeBits), else a hash table. Every other
// value takes the substring search; the answer is
// SegmentHelper::ContainsCode's either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/code_bits.h"

namespace x12 {

class CodeListIndex {
 public:
  // Where a hash table lies among slots and how many it has: the first
  // slot and the mask of its count (a power of two, at least twice the
  // codes).
  struct Table {
    std::uint32_t First = 0;
    std::uint32_t Mask = 0;
  };

  explicit CodeListIndex(std::string_view list);

  // SegmentHelper::ContainsCode(list, value).
  bool Contains(std::string_view value) const noexcept {
    if (bits_ && value.size() - 1 < 3) {
      // Read from the value's bytes; one not of digits and letters takes its key.
      const std::uint64_t place = CodeBits::PlaceOf(value.data(), value.size());
      if (place < CodeBits::kPlaces) return CodeBits::Holds(slots_.data(), {0, extent_}, place);
    }
    const std::uint64_t key = Key(value);
    if (key == kNoKey) [[unlikely]]
      return Search(value);
    if (bits_) return CodeBits::Find(slots_.data(), {0, extent_}, key);
    return Find(slots_.data(), {0, extent_}, key);
  }
  std::string_view List() const noexcept { return list_; }
  // The list's table, for a copy: words of bits looked up with
  // CodeBits::Find (Bits()), else slots looked up with Find.
  std::span<const std::uint64_t> Slots() const noexcept { return slots_; }
  bool Bits() const noexcept { return bits_; }
  // The substring search, for a value without a key.
  bool Search(std::string_view value) const noexcept;

  // Values of at most this many bytes have a key; longer ones are searched.
  static constexpr std::size_t kMaxPacked = 8;
  // The key of no code: the empty text's, which never is looked up.
  static constexpr std::uint64_t kNoKey = CodeBits::kPadding;

  // The key of an ASCII text of 1 to kMaxPacked bytes without a comma,
  // upper-cased: its bytes, padded with 0x80 (never an ASCII byte), so that
  // codes of different lengths differ; kNoKey for any other text. Reads
  // only the text's own bytes, without a branch on its length.
  static std::uint64_t Key(std::string_view text) noexcept {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    static constexpr unsigned char kNone[4] = {0x80, 0x80, 0x80, 0x80};
    const std::size_t n = text.size();
    const bool packable = n - 1 < kMaxPacked;  // not empty, not too long
    const bool wide = n >= 4;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    // Of 4 to 8 bytes, two overlapping loads (the bytes both hold are
    // equal); of 1 to 3, the first, middle and last bytes. Each load reads
    // the text or a constant, whatever n is.
    const unsigned char* head = wide && packable ? p : kNone;
    const unsigned char* tail = wide && packable ? p + n - 4 : kNone;
    std::uint32_t first, last;
    std::memcpy(&first, head, 4);
    std::memcpy(&last, tail, 4);
    const std::size_t shift = wide && packable ? 8 * (n - 4) : 0;
    const std::uint64_t four = first | static_cast<std::uint64_t>(last) << shift;
    const std::size_t small = packable && !wide ? n : 1;
    const unsigned char* q = packable && !wide ? p : kNone;
    const std::uint64_t three = q[0] | static_cast<std::uint64_t>(q[small >> 1]) << (8 * (small >> 1)) |
                                static_cast<std::uint64_t>(q[small - 1]) << (8 * (small - 1));
    std::uint64_t key = wide ? four : three;
    // The bytes past n are 0x80 or an ASCII byte of the text: the pad below
    // sets them, and a byte of 0x80 and up among the first n refuses the key.
    const std::uint64_t within = n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * (n & 7))) - 1;
    key = (key & within) | (kHighs & ~within);
    const std::uint64_t high = key & kHighs & within;
    // A comma is a zero byte of key ^ ','; the pad bytes stay non-zero.
    const std::uint64_t commas = key ^ (kOnes * ',');
    const std::uint64_t comma = (commas - kOnes) & ~commas & kHighs;
    // Bytes below 0x80 do not carry: the high bit tells a byte from 'a' on,
    // and one past 'z'. Pad bytes (0x80) stay as they are.
    const std::uint64_t lower = ((key + kOnes * (0x80 - 'a')) & ~(key + kOnes * (0x80 - 'z' - 1))) & kHighs & within;
    key -= lower >> 2;
    return packable && (high | comma) == 0 ? key : kNoKey;
  }

  // Whether the table among slots holds the key (not kNoKey): open
  // addressing, nearly always in the key's first slot.
  static bool Find(const std::uint64_t* slots, Table table, std::uint64_t key) noexcept {
    for (std::uint32_t at = Home(key, table.Mask);; at = (at + 1) & table.Mask) {
      const std::uint64_t slot = slots[table.First + at];
      if (slot == key) return true;
      if (slot == kNoKey) return false;
    }
  }

 private:
  static std::uint32_t Home(std::uint64_t key, std::uint32_t mask) noexcept {
    return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }
  void Insert(std::uint64_t key);

  std::string list_;
  std::vector<std::uint64_t> slots_;
  std::uint32_t extent_ = 0;  // of bits their count, of slots their mask
  bool bits_ = false;
};

}  // namespace x12
