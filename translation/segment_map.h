// The parse state's map of segment index to term ordinal, in the order the
// segments were matched. The indexes nearly always follow one another, so
// only the ordinals are kept, four bytes a segment in blocks that never
// move, and apart from them the rare places where the indexes jump: the map
// of a long split session costs little more than its ordinals.
#pragma once

#include <cstddef>
#include <iterator>
#include <cstdint>
#include <memory>
#include <vector>

namespace x12 {

// One entry of the map: the segment at Index (0-based) is the term Ordinal.
struct SegmentOrdinal {
  std::int32_t Index = 0;
  std::int32_t Ordinal = 0;
  friend bool operator==(const SegmentOrdinal&, const SegmentOrdinal&) = default;
};

class SegmentMap {
 public:
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  SegmentOrdinal operator[](std::size_t position) const noexcept {
    return {IndexAt(position), blocks_[position >> kBlockBits][position & kBlockMask]};
  }
  SegmentOrdinal back() const noexcept { return (*this)[size_ - 1]; }

  // The entries in order, each given by value.
  class Iterator {
   public:
    using value_type = SegmentOrdinal;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    Iterator(const SegmentMap* map, std::size_t position) noexcept : map_(map), position_(position) {}
    SegmentOrdinal operator*() const noexcept { return (*map_)[position_]; }
    Iterator& operator++() noexcept {
      ++position_;
      return *this;
    }
    Iterator operator++(int) noexcept {
      Iterator before = *this;
      ++position_;
      return before;
    }
    bool operator==(const Iterator& other) const noexcept { return position_ == other.position_; }

   private:
    const SegmentMap* map_ = nullptr;
    std::size_t position_ = 0;
  };
  Iterator begin() const noexcept { return {this, 0}; }
  Iterator end() const noexcept { return {this, size_}; }

  // Inline for an index one past the one before while the block has room.
  void push_back(SegmentOrdinal entry) {
    if (static_cast<std::int64_t>(entry.Index) == following_ && size_ < capacity_) [[likely]] {
      blocks_[size_ >> kBlockBits][size_ & kBlockMask] = entry.Ordinal;
      ++size_;
      ++following_;
      return;
    }
    PushSlow(entry);
  }
  // Room for count entries in all, so that adding up to them allocates nothing.
  void reserve(std::size_t count);
  std::size_t capacity() const noexcept { return capacity_; }

  // Whether an entry has the index.
  bool HasIndex(std::int32_t index) const noexcept;
  // Whether the indexes of entries [first, first + count) follow one
  // another (each one past the one before, without wrapping).
  bool Consecutive(std::size_t first, std::size_t count) const noexcept {
    return count == 0 || &RunOf(first) == &RunOf(first + count - 1);
  }
  // The ordinals of entries [first, first + count), in place of out's contents.
  void CopyOrdinals(std::size_t first, std::size_t count, std::vector<std::int32_t>& out) const;
  // Entries [first, first + count), in order, in place of out's contents.
  void CopyTo(std::size_t first, std::size_t count, std::vector<SegmentOrdinal>& out) const;
  std::vector<SegmentOrdinal> ToVector() const;

  friend bool operator==(const SegmentMap& map, const std::vector<SegmentOrdinal>& entries) {
    return map.ToVector() == entries;
  }

 private:
  static constexpr std::size_t kBlockBits = 14;
  static constexpr std::size_t kBlock = std::size_t{1} << kBlockBits;  // entries, 64 KB
  static constexpr std::size_t kBlockMask = kBlock - 1;

  // From entry Position on, the indexes count up from Index, until the next run.
  struct Run {
    std::uint32_t Position;
    std::int32_t Index;
  };
  // The run that holds entry position.
  const Run& RunOf(std::size_t position) const noexcept;
  std::int32_t IndexAt(std::size_t position) const noexcept {
    const Run& run = RunOf(position);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(run.Index) +
                                     static_cast<std::int64_t>(position - run.Position));
  }

  void PushSlow(SegmentOrdinal entry);

  std::vector<std::unique_ptr<std::int32_t[]>> blocks_;
  std::vector<Run> runs_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // blocks_.size() * kBlock
  // The index that continues the last run: one past the last entry's, as a
  // 64-bit number so that no 32-bit index follows the largest; none before
  // the first entry.
  std::int64_t following_ = INT64_MIN;
};

}  // namespace x12
