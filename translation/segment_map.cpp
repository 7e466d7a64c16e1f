/*
 * Stores a growing sequence of index and ordinal pairs compactly. Ordinals lie in fixed-size
 * blocks, so growth never moves them; indexes are kept only as runs of consecutive values, each
 * run recording its first position and index. Indexes 5, 6, 7, 20 give the runs {0, 5} and {3,
 * 20}. Appending extends both parts, and lookups work from the runs.
 */
#include "translation/segment_map.h"

#include <algorithm>

namespace x12 {

void SegmentMap::PushSlow(SegmentOrdinal entry) {
  // An index one past the one before (without wrapping) goes on its run.
  if (size_ == 0 || static_cast<std::int64_t>(entry.Index) != following_)
    runs_.push_back({static_cast<std::uint32_t>(size_), entry.Index});
  if (size_ == capacity_) {
    blocks_.push_back(std::make_unique<std::int32_t[]>(kBlock));
    capacity_ += kBlock;
  }
  blocks_[size_ >> kBlockBits][size_ & kBlockMask] = entry.Ordinal;
  ++size_;
  // Widened before adding, so the largest index is followed by a value no entry can match and the
  // next push opens a run.
  following_ = static_cast<std::int64_t>(entry.Index) + 1;
}

void SegmentMap::reserve(std::size_t count) {
  while (capacity_ < count) {
    blocks_.push_back(std::make_unique<std::int32_t[]>(kBlock));
    capacity_ += kBlock;
  }
  // However the indexes jump.
  runs_.reserve(count);
}

const SegmentMap::Run& SegmentMap::RunOf(std::size_t position) const noexcept {
  if (runs_.size() == 1) return runs_.front();
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), position,
                                      [](std::size_t p, const Run& run) { return p < run.Position; });
  // The run before the first one starting beyond position; it exists because the first run starts
  // at 0.
  return *(after - 1);
}

bool SegmentMap::HasIndex(std::int32_t index) const noexcept {
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].Position : size_;
    const std::int64_t first = runs_[r].Index;
    if (index >= first && index < first + static_cast<std::int64_t>(end - runs_[r].Position)) return true;
  }
  return false;
}

void SegmentMap::CopyTo(std::size_t first, std::size_t count, std::vector<SegmentOrdinal>& out) const {
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = (*this)[first + i];
}

void SegmentMap::CopyOrdinals(std::size_t first, std::size_t count, std::vector<std::int32_t>& out) const {
  out.resize(count);
  for (std::size_t done = 0; done < count;) {
    const std::size_t at = first + done;
    // Limited to what is left of the current block, since blocks are not adjacent in memory.
    const std::size_t run = std::min(count - done, kBlock - (at & kBlockMask));
    std::copy_n(blocks_[at >> kBlockBits].get() + (at & kBlockMask), run, out.data() + done);
    done += run;
  }
}

std::vector<SegmentOrdinal> SegmentMap::ToVector() const {
  std::vector<SegmentOrdinal> entries;
  CopyTo(0, size_, entries);
  return entries;
}

}  // namespace x12
