// The X12 writer's text counted only, or written into the caller's memory,
// is the text it keeps: the same length and the same bytes, for segments
// with escapes, repeats, composites, skipped positions and tags that begin
// with white space, with and without a postfix.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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

// Segments of one to a dozen plain members of every length up to 40 bytes,
// with skipped positions: runs read from the windows that end at every
// place in the caller's memory, up to its last byte.
std::string MemberRuns() {
  std::string body;
  for (int segment = 0; segment < 60; ++segment) {
    if (segment != 0) body += ',';
    body += "\"S" + std::to_string(segment) + "\":{";
    for (int member = 0; member <= segment % 12; ++member) {
      if (member != 0) body += ',';
      const int position = 1 + member + (segment + member) % 3 * (member % 4);
      body += "\"Member_" + std::to_string(position) + "\":\"" +
              std::string(static_cast<std::size_t>((segment * 7 + member * 5) % 41), 'v') + '"';
    }
    body += '}';
  }
  return body;
}

// Segments, and array items of a segment, straight after one another, each
// holding members (up to twenty positions) that skip more than eight
// positions first, in the middle or last, so that they go the token way:
// every segment counts its positions from the start again, and the next
// one's often begin past where the last one's ended.
std::string PositionsAcrossSegments() {
  std::string body;
  const auto member = [](int position, int length) {
    return "\"A_" + std::to_string(position) + "\":\"" + std::string(static_cast<std::size_t>(length), 'p') + '"';
  };
  for (int segment = 0; segment < 48; ++segment) {
    if (segment != 0) body += ',';
    const auto members = [&](int k) {
      std::string m = "{";
      switch (k % 4) {
        case 0: m += member(10 + k % 7, k % 5) + "," + member(12 + k % 7, 3); break;
        case 1: m += member(1 + k % 3, 2) + "," + member(13 + k % 5, k % 9) + "," + member(20, 1); break;
        case 2: m += member(2, 4) + "," + member(3, 0) + "," + member(12 + k % 6, 6); break;
        default: m += member(3 + k % 8, k % 11); break;
      }
      return m + '}';
    };
    body += "\"P" + std::to_string(segment % 10) + "\":";
    body += segment % 5 == 4 ? "[" + members(segment) + "," + members(segment + 1) + "]" : members(segment);
  }
  return body;
}

const std::string kBodies[] = {
    MemberRuns(),
    PositionsAcrossSegments(),
    testing::ShortNameRuns(),
    R"("N1":{"A_1":"x","B_3":"\u00e9\"\\ q"})",
    R"("N1":[{"A_1":"x"},{"A_2":["a","b"]}],"C":{"C_1":{"D_1":"1","D_3":"3"},"E_2":[{"F_1":"y"},{"F_2":"z"}]})",
    R"(" N1_x":{"A_1":"blank tag"}," _1":{"A_2":"a tag of a space"},"N3":{"A_1":5,"A_3":"after a number"})",
    R"("_":{"A_1":"a tag of one underscore"},"":{"A_1":"no tag"},"LX":{"A_1":")" + std::string(70000, 'v') + R"("})"};

// The text of doc read one way (wide: 128-byte windows where the processor
// has AVX2, else 64-byte ones) is kept, counted and written into caller
// memory of exactly its size, each giving the kept text; returns it.
std::string ExpectCountedAndWrittenAsKept(std::string_view doc, std::optional<std::string_view> postfix,
                                          bool wide) {
  X12Writer keeping(doc);
  keeping.UseWideMembers(wide);
  const std::string kept = keeping.WriteToEnd(postfix);

  ByteBuffer counted;
  counted.CountOnly();
  X12Writer counting(doc);
  counting.UseWideMembers(wide);
  EXPECT_EQ(counting.WriteToEnd(postfix, counted), kept.size());
  EXPECT_EQ(counted.Total(), kept.size());

  std::string memory(kept.size() + 8, '#');
  ByteBuffer caller;
  caller.WriteInto(memory.data(), kept.size());
  X12Writer writing(doc);
  writing.UseWideMembers(wide);
  EXPECT_EQ(writing.WriteToEnd(postfix, caller), kept.size());
  EXPECT_TRUE(caller.Settle());
  EXPECT_EQ(memory, kept + std::string(8, '#'));
  return kept;
}

// Both ways of reading runs of members.
TEST(X12WriterModes, CountedAndWrittenInPlaceGiveTheKeptText) {
  for (const std::string& body : kBodies) {
    for (const std::optional<std::string_view> postfix : {std::optional<std::string_view>(), std::optional<std::string_view>("\r\n")}) {
      for (const bool wide : {true, false}) {
        SCOPED_TRACE(body.substr(0, 60));
        SCOPED_TRACE(wide ? "wide" : "64-byte windows");
        const std::string doc = WriterDoc(body);
        const std::string kept = ExpectCountedAndWrittenAsKept(doc, postfix, wide);
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(kept, X12Writer(doc).WriteToEnd(postfix));
      }
    }
  }
}

// A run whose last values lie within the last 32 bytes of the input, held
// in memory of exactly its length: every value length up to 40 bytes, as
// elements and as a composite's components, counted and written both ways,
// reads no byte past the input's end and writes what a copy in a string
// gives.
TEST(X12WriterModes, RunsAtTheEndOfTheInputReadNoFurther) {
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string value(length, 'v');
    for (const bool composite : {false, true}) {
      const std::string last = composite ? R"("C_2":{"E_1":"a","E_3":")" + value + R"("})"
                                         : R"("B_2":"a","B_4":")" + value + '"';
      const std::string doc = WriterDoc(R"("N1":{"A_1":"x"},"LX":{"A_1":"y",)" + last + "}");
      SCOPED_TRACE(doc.substr(doc.size() - 50));
      const std::string kept = X12Writer(doc).WriteToEnd(std::nullopt);
      const auto input = std::make_unique<char[]>(doc.size());
      std::memcpy(input.get(), doc.data(), doc.size());
      const std::string_view exact(input.get(), doc.size());
      for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "wide" : "64-byte windows");
        EXPECT_EQ(ExpectCountedAndWrittenAsKept(exact, std::nullopt, wide), kept);
      }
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
