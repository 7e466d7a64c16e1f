// The two other modes of ByteBuffer: counting only, and writing into the
// caller's memory. Each must take the same writes as keeping them would.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "translation/byte_buffer.h"

namespace x12 {
namespace {

// Appends, reservations that commit less than they asked for, and pieces
// larger than any window.
void WriteSample(ByteBuffer& out) {
  for (int i = 0; i < 3000; ++i) {
    out.Append(std::to_string(i));
    char* p = out.Reserve(40);
    p[0] = ',';
    out.Commit(1);
    if (i % 500 == 0) out.Append(std::string(70000, static_cast<char>('a' + i % 26)));
  }
}

std::string Kept() {
  ByteBuffer kept;
  WriteSample(kept);
  return kept.ToString();
}

TEST(ByteBufferModes, CountingTakesTheSameWritesAndKeepsOnlyAWindow) {
  ByteBuffer counted;
  counted.CountOnly();
  WriteSample(counted);
  EXPECT_EQ(counted.Total(), Kept().size());
  EXPECT_LT(counted.capacity(), 80000u);
  counted.CountBytes(5);
  EXPECT_EQ(counted.Total(), Kept().size() + 5);
}

TEST(ByteBufferModes, TheCallersMemoryGetsTheBytesAndNothingBeyondIt) {
  const std::string expected = Kept();
  // Exactly the size, so that reservations near the end cannot fit there.
  std::string memory(expected.size() + 100, '#');
  ByteBuffer out;
  out.WriteInto(memory.data(), expected.size());
  WriteSample(out);
  ASSERT_TRUE(out.Settle());
  EXPECT_EQ(out.View(), expected);
  EXPECT_EQ(out.data(), memory.data());
  EXPECT_EQ(memory.substr(0, expected.size()), expected);
  EXPECT_EQ(memory.substr(expected.size()), std::string(100, '#'));
}

TEST(ByteBufferModes, MoreThanTheCallersMemoryDoesNotSettle) {
  std::string memory(16, '#');
  ByteBuffer out;
  out.WriteInto(memory.data(), 10);
  out.Append("0123456789abc");
  EXPECT_FALSE(out.Settle());
  EXPECT_EQ(memory.substr(10), std::string(6, '#'));
}

// A count passes the limit exactly where keeping the bytes does.
TEST(ByteBufferModes, ALimitRefusesTheSameWriteInEveryMode) {
  for (const std::size_t limit : {std::size_t{0}, std::size_t{100}, std::size_t{20000}, std::size_t{300000}}) {
    SCOPED_TRACE(limit);
    const auto refusedAt = [&](ByteBuffer& out) {
      out.LimitTo(limit);
      std::size_t done = 0;
      try {
        for (; done < 100000; ++done) {
          out.Append("abcdefg");
          out.Reserve(ByteBuffer::kReserveSlack);
          
        }
      } catch (const std::length_error&) {
      }
      return done;
    };
    ByteBuffer kept;
    const std::size_t expected = refusedAt(kept);
    ByteBuffer counted;
    counted.CountOnly();
    EXPECT_EQ(refusedAt(counted), expected);
  }
}

}  // namespace
}  // namespace x12
