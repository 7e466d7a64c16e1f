// The X12 writer's text counted only, or written into the caller's memory,
// is the text it keeps: the same length and the same bytes, for segments
// with escapes, repeats, composites, skipped positions and tags that begin
// with white space, with and without a postfix.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "model/unicode_text.h"
#include "translation/byte_buffer.h"
#include "translation/x12_writer.h"
#include "x12_writer_doc.h"

namespace x12 {
namespace {

using testing::WriterDoc;

const std::string kBodies[] = {
    R"("N1":{"A_1":"x","B_3":"\u00e9\"\\ q"})",
    R"("N1":[{"A_1":"x"},{"A_2":["a","b"]}],"C":{"C_1":{"D_1":"1","D_3":"3"},"E_2":[{"F_1":"y"},{"F_2":"z"}]})",
    R"(" N1_x":{"A_1":"blank tag"}," _1":{"A_2":"a tag of a space"},"N3":{"A_1":5,"A_3":"after a number"})",
    R"("_":{"A_1":"a tag of one underscore"},"":{"A_1":"no tag"},"LX":{"A_1":")" + std::string(70000, 'v') + R"("})"};

TEST(X12WriterModes, CountedAndWrittenInPlaceGiveTheKeptText) {
  for (const std::string& body : kBodies) {
    for (const std::optional<std::string_view> postfix : {std::optional<std::string_view>(), std::optional<std::string_view>("\r\n")}) {
      SCOPED_TRACE(body.substr(0, 60));
      const std::string doc = WriterDoc(body);
      const std::string kept = X12Writer(doc).WriteToEnd(postfix);
      ASSERT_FALSE(kept.empty());

      ByteBuffer counted;
      counted.CountOnly();
      EXPECT_EQ(X12Writer(doc).WriteToEnd(postfix, counted), kept.size());
      EXPECT_EQ(counted.Total(), kept.size());

      std::string memory(kept.size() + 8, '#');
      ByteBuffer caller;
      caller.WriteInto(memory.data(), kept.size());
      EXPECT_EQ(X12Writer(doc).WriteToEnd(postfix, caller), kept.size());
      ASSERT_TRUE(caller.Settle());
      EXPECT_EQ(memory, kept + std::string(8, '#'));
    }
  }
}

// Without a postfix the segments follow each other within one call; each
// is the one a Write on its own gives.
TEST(X12WriterModes, SegmentsWrittenToTheEndAreThoseWrittenOneAtATime) {
  for (const std::string& body : kBodies) {
    SCOPED_TRACE(body.substr(0, 60));
    const std::string doc = WriterDoc(body);
    X12Writer single(doc);
    std::string expected;
    while (single.Write()) expected += text::TrimStartWhiteSpace(single.SegmentText());
    EXPECT_EQ(X12Writer(doc).WriteToEnd(std::nullopt), expected);
    ByteBuffer counted;
    counted.CountOnly();
    EXPECT_EQ(X12Writer(doc).WriteToEnd(std::nullopt, counted), expected.size());
  }
}

}  // namespace
}  // namespace x12
