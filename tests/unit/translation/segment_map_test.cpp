// The parse state's segment map gives back every entry as added, whatever
// the indexes do, across the blocks it keeps the ordinals in.
#include "translation/segment_map.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace x12 {
namespace {

// Index sequences: consecutive, with gaps, backwards, repeated, wrapping.
std::vector<SegmentOrdinal> Entries(int shape, std::size_t count) {
  std::vector<SegmentOrdinal> entries;
  std::int32_t index = shape == 3 ? INT32_MAX - 5 : 0;
  for (std::size_t i = 0; i < count; ++i) {
    entries.push_back({index, static_cast<std::int32_t>(i * 7 % 1000) - 3});
    switch (shape) {
      case 0: index += 1; break;
      case 1: index += i % 5000 == 4999 ? 3 : 1; break;  // a rare gap
      case 2: index = i % 2 == 0 ? index - 4 : index + 9; break;
      default: index = static_cast<std::int32_t>(static_cast<std::uint32_t>(index) + 1u); break;  // wraps
    }
  }
  return entries;
}

TEST(SegmentMap, GivesBackWhatWasAdded) {
  for (int shape = 0; shape < 8; ++shape) {
    SCOPED_TRACE(shape);
    // Past two blocks of ordinals; the second four with room reserved for
    // the first block and a half beforehand.
    const std::vector<SegmentOrdinal> entries = Entries(shape % 4, 40000);
    SegmentMap map;
    if (shape >= 4) map.reserve(24000);
    for (const SegmentOrdinal& e : entries) map.push_back(e);
    ASSERT_EQ(map.size(), entries.size());
    EXPECT_EQ(map, entries);
    for (const std::size_t at : {std::size_t{0}, std::size_t{16383}, std::size_t{16384}, std::size_t{39999}})
      EXPECT_EQ(map[at], entries[at]) << at;
    EXPECT_EQ(map.back(), entries.back());
    std::vector<SegmentOrdinal> slice;
    map.CopyTo(16380, 10, slice);
    EXPECT_EQ(slice, std::vector<SegmentOrdinal>(entries.begin() + 16380, entries.begin() + 16390));
    EXPECT_TRUE(map.HasIndex(entries[12345].Index));
    std::vector<std::int32_t> ordinals;
    map.CopyOrdinals(16000, 1000, ordinals);
    ASSERT_EQ(ordinals.size(), 1000u);
    for (std::size_t i = 0; i < ordinals.size(); ++i) EXPECT_EQ(ordinals[i], entries[16000 + i].Ordinal) << i;
    // Consecutive exactly where each index is one past the one before.
    for (const auto& [first, count] : {std::pair{0, 40000}, std::pair{4990, 20}, std::pair{100, 2}, std::pair{7, 1}}) {
      bool consecutive = true;
      for (int i = first + 1; i < first + count; ++i)
        consecutive = consecutive && std::int64_t{entries[i].Index} == std::int64_t{entries[i - 1].Index} + 1;
      EXPECT_EQ(map.Consecutive(first, count), consecutive) << first << "+" << count;
    }
  }
}

TEST(SegmentMap, FindsAnIndexOnlyWhereOneWasAdded) {
  SegmentMap map;
  for (const std::int32_t index : {5, 6, 7, 20, 21, 2})
    map.push_back({index, 1});
  for (const std::int32_t index : {5, 7, 20, 21, 2}) EXPECT_TRUE(map.HasIndex(index)) << index;
  for (const std::int32_t index : {4, 8, 19, 22, 3, INT32_MIN}) EXPECT_FALSE(map.HasIndex(index)) << index;
  EXPECT_FALSE(SegmentMap().HasIndex(0));
}

}  // namespace
}  // namespace x12
