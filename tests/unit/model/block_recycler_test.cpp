#include "model/block_recycler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "model/term_table.h"
#include "model/text_store.h"

namespace x12 {
namespace {

constexpr std::size_t kLarge = 256 * 1024;

// On a thread of its own, whose kept blocks start empty.
void ReuseOnAFreshThread() {
  void* first = BlockRecycler::Allocate(kLarge);
  std::memset(first, 1, kLarge);
  BlockRecycler::Deallocate(first, kLarge);
  void* smaller = BlockRecycler::Allocate(kLarge / 2);
  EXPECT_EQ(smaller, first);
  void* larger = BlockRecycler::Allocate(kLarge * 2);  // does not fit the kept one
  EXPECT_NE(larger, first);
  std::memset(larger, 2, kLarge * 2);
  // A block handed out for fewer bytes is kept at its real size.
  BlockRecycler::Deallocate(smaller, kLarge / 2);
  void* again = BlockRecycler::Allocate(kLarge);
  EXPECT_EQ(again, first);
  BlockRecycler::Deallocate(again, kLarge);
  BlockRecycler::Deallocate(larger, kLarge * 2);
}

TEST(BlockRecyclerTest, AFreedLargeBlockServesTheNextRequestThatFits) { std::thread(ReuseOnAFreshThread).join(); }

TEST(BlockRecyclerTest, BlocksMayBeFreedOnAnotherThread) {
  std::vector<void*> blocks;
  for (std::size_t n = 1; n <= 8; ++n) blocks.push_back(BlockRecycler::Allocate(kLarge * n));
  std::thread([&] {
    for (std::size_t n = 1; n <= 8; ++n) BlockRecycler::Deallocate(blocks[n - 1], kLarge * n);
    // Kept by this thread until it ends, then freed with it.
    void* reused = BlockRecycler::Allocate(kLarge);
    BlockRecycler::Deallocate(reused, kLarge);
  }).join();
}

TEST(BlockRecyclerTest, ATermTableOnARecycledBlockStartsEmpty) {
  for (int round = 0; round < 3; ++round) {
    TermTable table;
    TextStore texts;
    table.Reserve(10000);
    EXPECT_TRUE(table.empty());
    for (std::int32_t k = 0; k < 10000; ++k) table.Renew(k).D = texts.Keep("Name_" + std::to_string(k + round));
    ASSERT_EQ(table.size(), 10000u);
    EXPECT_EQ(*table.Find(9999)->D, "Name_" + std::to_string(9999 + round));
  }
}

}  // namespace
}  // namespace x12
