// What the JSON writer learns of the objects and arrays it opens and
// closes: each distinct nesting (what is open at every level) kept once, and
// for a nesting and a segment term the bytes that closing and opening write
// there and the nesting they lead to. A segment met again in the same place
// then costs a lookup and a copy of those bytes instead of the walk over the
// levels. Bounded: a hostile input could otherwise make it grow per segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace x12 {

class TransitionTable {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // At most this many nestings and transitions, and bytes of both, are kept.
  static constexpr std::size_t kMaxEntries = std::size_t{1} << 14;
  static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;

  // One level of a nesting: the ordinal of the term whose object, and of
  // the one whose array, is open there (Slot of none: nothing).
  static constexpr std::uint64_t kEmpty = 0;
  static std::uint64_t Slot(std::int32_t ordinal) noexcept {
    return std::uint64_t{1} << 32 | static_cast<std::uint32_t>(ordinal);
  }
  static std::int32_t OrdinalOf(std::uint64_t slot) noexcept { return static_cast<std::int32_t>(slot & 0xFFFFFFFFu); }

  // A nesting: levels[2 * l] the object and levels[2 * l + 1] the array at
  // level l, for the depth levels below depth, and whether the terms that
  // follow are skipped.
  struct Nesting {
    std::span<const std::uint64_t> Levels;
    std::size_t Depth = 0;
    bool Skip = false;
  };
  // The id of the nesting, kept now if it is new; kNone when the table is full.
  std::uint32_t Intern(std::span<const std::uint64_t> levels, bool skip);
  Nesting NestingOf(std::uint32_t id) const noexcept {
    const Kept& kept = nestings_[id];
    return {{words_.data() + kept.First, kept.Size}, kept.Size / 2, kept.Skip};
  }

  // What the closing and opening of a segment term writes from a state
  // (a nesting id and whether a comma is due, as StateOf packs them).
  struct Transition {
    std::uint32_t Next = kNone;  // the state they lead to
    std::uint32_t Bytes = 0, Size = 0;
    // The writer's plan of the segment's members, kNone for none.
    std::uint32_t Plan = kNone;
    bool Members = false;  // the segment's members are written
  };
  static std::uint32_t StateOf(std::uint32_t nesting, bool comma) noexcept { return nesting << 1 | (comma ? 1 : 0); }
  static std::uint32_t NestingOfState(std::uint32_t state) noexcept { return state >> 1; }
  static bool CommaOf(std::uint32_t state) noexcept { return (state & 1) != 0; }

  const Transition* Find(std::uint32_t state, std::int32_t ordinal) const noexcept {
    if (transitions_.empty()) return nullptr;
    const std::uint64_t key = KeyOf(state, ordinal);
    const std::size_t mask = transitions_.size() - 1;
    for (std::size_t at = HashOf(key) & mask;; at = (at + 1) & mask) {
      const Entry& entry = transitions_[at];
      if (entry.Key == key) return &entry.Value;
      if (entry.Key == kFree) return nullptr;
    }
  }
  // Keeps the transition unless the table is full.
  void Add(std::uint32_t state, std::int32_t ordinal, std::uint32_t next, bool members, std::string_view bytes,
           std::uint32_t plan = kNone);
  // Followed by at least kPadding readable bytes, so that they can be
  // copied in whole blocks.
  std::string_view BytesOf(const Transition& transition) const noexcept {
    return {bytes_.data() + transition.Bytes, transition.Size};
  }
  static constexpr std::size_t kPadding = 48;

  // Forgets everything and keeps the memory.
  void Clear() noexcept;
  // Room for a few hundred transitions, taken at a merge rather than while
  // segments are read.
  void Reserve();
  void swap(TransitionTable& other) noexcept;

 private:
  static constexpr std::uint64_t kFree = ~std::uint64_t{0};
  static std::uint64_t KeyOf(std::uint32_t state, std::int32_t ordinal) noexcept {
    return static_cast<std::uint64_t>(state) << 32 | static_cast<std::uint32_t>(ordinal);
  }
  static std::size_t HashOf(std::uint64_t key) noexcept {
    const std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
  static std::uint64_t HashOf(std::span<const std::uint64_t> levels, bool skip) noexcept;
  struct Kept {
    std::uint32_t First = 0, Size = 0;  // words_[First, First + Size)
    bool Skip = false;
    std::uint64_t Hash = 0;
  };
  struct Entry {
    std::uint64_t Key = kFree;
    Transition Value;
  };
  struct Head {
    std::uint64_t Hash = 0;
    std::uint32_t Id = kNone;  // kNone: empty
  };
  void GrowTransitions();

  std::vector<Kept> nestings_;
  std::vector<std::uint64_t> words_;
  std::vector<Head> byHash_;  // open addressing by nesting hash; equal hashes probe on
  std::vector<Entry> transitions_;
  std::size_t transitionCount_ = 0;
  std::vector<char> bytes_;  // bytesUsed_ of them, then kPadding zeros
  std::size_t bytesUsed_ = 0;
};

}  // namespace x12
