// The output limit of "parse" and "split" fires while the JSON is written,
// not once the document is whole. The limit is lowered through the
// library's internal seam so that small inputs reach it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "interface/process_state.h"
#include "split_calls.h"
#include "translation/byte_buffer.h"
#include "translation/output_limit.h"
#include "translation/x12_reader.h"
#include "x12.h"

namespace x12 {
namespace {

using testing::FixtureMap;
using testing::Parse;
using testing::PurchaseOrders;
using testing::SetMap;
using testing::SplitAll;

class OutputLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(clear_cache(), 0);
    ASSERT_EQ(SetMap(FixtureMap()), 0);
  }
  void TearDown() override {
    SetOutputLimitForTesting(0);
    clear_cache();
  }
};

TEST_F(OutputLimitTest, TheReaderStopsAtTheSegmentThatPassesTheLimit) {
  const std::string input = PurchaseOrders(400);
  SetOutputLimitForTesting(4096);
  X12Reader reader(input, TheProcessState().modelClient.load(), OperationMode::Json);
  std::int32_t reads = 0;
  while (reader.Read()) ++reads;
  ASSERT_FALSE(reader.Errors().empty());
  const ErrorSet& error = reader.Errors().front();
  EXPECT_EQ(error.Code, 501);
  EXPECT_EQ(error.Message, "The output exceeds 2147483647 bytes.");
  // Thousands of segments follow: none of them was read or written.
  EXPECT_LT(reads, 200);
  EXPECT_EQ(error.Index, reads + 1);
  reader.Flush();
  EXPECT_LE(reader.GetJson().size(), 4096u + ByteBuffer::kReserveSlack + 64);
}

TEST_F(OutputLimitTest, ParseAcceptsADocumentOfExactlyTheLimit) {
  const std::string input = PurchaseOrders(30);
  const testing::ParseCall whole = Parse(input);
  ASSERT_EQ(whole.code, 0);
  const auto size = static_cast<std::size_t>(whole.total);

  SetOutputLimitForTesting(size);
  EXPECT_EQ(Parse(input), whole);
  // One byte less, or far less, is refused with the text of the limit.
  for (const std::size_t limit : {size - 1, size - ByteBuffer::kReserveSlack, size / 3}) {
    SCOPED_TRACE(limit);
    SetOutputLimitForTesting(limit);
    const testing::ParseCall refused = Parse(input);
    EXPECT_EQ(refused.code, 501);
    EXPECT_EQ(refused.total, 0);
  }
}

TEST_F(OutputLimitTest, SplitRefusesAPieceOrARestPastTheLimit) {
  const std::string input = PurchaseOrders(6);
  const std::string config = R"({"split":{"segment_id":"ST","segment_depth":0}})";
  const testing::SplitRun whole = SplitAll(input, config);
  ASSERT_EQ(whole.code, 0);
  ASSERT_EQ(whole.pieces.size(), 6u);

  std::size_t largest = 0;
  for (const std::string& piece : whole.pieces) largest = std::max(largest, piece.size());
  SetOutputLimitForTesting(std::max(largest, whole.last.size()));
  EXPECT_EQ(SplitAll(input, config).pieces, whole.pieces);

  // A piece one byte over: the session reports 501 and stays stuck on it.
  SetOutputLimitForTesting(largest - 1);
  const testing::SplitRun refused = SplitAll(input, config);
  EXPECT_EQ(refused.code, 501);
  EXPECT_LT(refused.pieces.size(), 6u);
  EXPECT_EQ(testing::Split().code, 501);

  // Pieces that fit, and a rest of the document that does not.
  ASSERT_LT(largest, whole.last.size());
  SetOutputLimitForTesting(whole.last.size() - 1);
  const testing::SplitRun rest = SplitAll(input, config);
  EXPECT_EQ(rest.code, 501);
  EXPECT_EQ(rest.pieces, whole.pieces);
}

}  // namespace
}  // namespace x12
