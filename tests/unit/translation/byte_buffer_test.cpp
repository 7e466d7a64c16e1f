/*
 * Checks the buffer in its normal, keeping mode: appending, reserving and then committing,
 * clearing, moving, swapping and refusing to grow. Reserve gives room to write into, and Commit
 * makes the bytes written there part of the content. A refused request throws std::length_error
 * and leaves the content as it was.
 */
#include "translation/byte_buffer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace x12 {
namespace {

TEST(ByteBuffer, GrowsAcrossManyAppendsKeepingEveryByte) {
  ByteBuffer buffer;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    // Every seventh piece is 300 bytes longer, so growth is met by both small and large appends.
    const std::string piece = std::to_string(i) + (i % 7 == 0 ? std::string(300, 'x') : "");
    buffer.Append(piece);
    buffer.Append(';');
    expected += piece;
    expected += ';';
  }
  EXPECT_EQ(buffer.View(), expected);
  EXPECT_GE(buffer.capacity(), buffer.size());
}

TEST(ByteBuffer, ReserveThenCommitOnlyWhatWasWritten) {
  ByteBuffer buffer;
  buffer.Append("ab");
  char* p = buffer.Reserve(1000);  // forces growth past the first block
  p[0] = 'c';
  p[1] = 'd';
  buffer.Commit(2);
  EXPECT_EQ(buffer.View(), "abcd");
  // Of the 1000 bytes reserved only 2 were committed, so at least 998 must remain free.
  EXPECT_GE(buffer.capacity() - buffer.size(), 998u);
}

TEST(ByteBuffer, EmptyAppendOnAFreshBufferStaysEmpty) {
  ByteBuffer buffer;
  buffer.Append(std::string_view());
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.View(), "");
}

TEST(ByteBuffer, ClearKeepsMemoryAndMoveHandsItOver) {
  ByteBuffer a;
  a.Append(std::string(1000, 'z'));
  const std::size_t capacity = a.capacity();
  a.Clear();
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(a.capacity(), capacity);
  a.Append("kept");

  ByteBuffer b(std::move(a));
  EXPECT_EQ(b.View(), "kept");
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty by contract
  a.Append("again");       // a moved-from buffer is usable
  EXPECT_EQ(a.View(), "again");

  ByteBuffer c;
  c.Append("old");
  c = std::move(b);
  EXPECT_EQ(c.View(), "kept");
}

TEST(ByteBuffer, RefusesASizeThatCannotBeAddressed) {
  ByteBuffer buffer;
  buffer.Append("x");
  // The largest std::size_t added to the one byte held would wrap around to 0, so the sum must not
  // be trusted.
  EXPECT_THROW(buffer.Reserve(static_cast<std::size_t>(-1)), std::length_error);
  EXPECT_EQ(buffer.View(), "x");
}

TEST(ByteBuffer, ALimitRefusesGrowthPastItAndItsReservationSlack) {
  ByteBuffer buffer;
  buffer.LimitTo(1000);
  buffer.Append(std::string(1000, 'a'));  // exactly the limit
  // A reservation may ask a little more than it commits.
  char* p = buffer.Reserve(ByteBuffer::kReserveSlack);
  p[0] = 'b';
  buffer.Commit(1);
  EXPECT_LE(buffer.capacity(), 1000 + ByteBuffer::kReserveSlack);
  try {
    // 1001 bytes are held, so this append would end one byte past the limit plus the slack.
    buffer.Append(std::string(ByteBuffer::kReserveSlack, 'c'));
    ADD_FAILURE() << "no failure";
  } catch (const std::length_error& e) {
    EXPECT_STREQ(e.what(), "The output exceeds 2147483647 bytes.");
  }
  EXPECT_EQ(buffer.size(), 1001u);  // nothing of the refused append
  // The limit moves with the memory.
  ByteBuffer other;
  other.swap(buffer);
  // The 1001 bytes and their limit are now in other, while buffer has taken over the unlimited
  // state.
  EXPECT_THROW(other.Reserve(1000), std::length_error);
  EXPECT_NO_THROW(buffer.Reserve(100000));
}

}  // namespace
}  // namespace x12
