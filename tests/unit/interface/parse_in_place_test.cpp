// "parse" counts the document first and writes it into the caller's buffer
// only after the input read cleanly. Checked against the one-pass way that
// split sessions still take (the reader writes the document into its own
// buffer, which is then copied), on the fixtures and on mutations of them,
// in all three modes: the same code, lengths and bytes; and a call that
// does not return 0 leaves the caller's buffer as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "interface/export_frame.h"
#include "interface/finish_document.h"
#include "interface/process_state.h"
#include "interface/reader_steps.h"
#include "mutated_inputs.h"
#include "parse_calls.h"
#include "translation/operation_mode.h"
#include "translation/output_limit.h"

namespace x12 {
namespace {

using testing::ParseCall;

// The steps of "parse" in one pass, with the document kept by the reader.
ParseCall OnePass(const std::string& input, std::int32_t mode) {
  ParseCall call;
  call.total = 0;
  call.json = 0;
  call.code = RunExport([&]() -> std::int32_t {
    std::unique_ptr<X12Reader> reader;
    if (const std::int32_t code =
            BuildReader(reader, input, TheProcessState().modelClient.load(), FromMode(mode), ReadOptions{}))
      return code;
    while (reader->Read()) {
    }
    reader->Flush();
    if (const std::int32_t code = ReportFirstError(*reader)) return code;
    const FinishedDocument done = FinishDocument(*reader, AckOptions{});
    if (done.Code == codes::kParserFailed) return done.Code;
    call.total = CheckedLength(done.Json.size());
    if (done.Code != codes::kSuccess) return done.Code;
    call.total = CheckedLength(done.Json.size() + done.Validation.size());
    if (mode != 1) call.json = static_cast<std::int32_t>(done.Json.size());
    call.output.assign(done.Json);
    call.output.append(done.Validation.View());
    return 0;
  });
  if (call.code != 0) call.output.clear();
  return call;
}

// A parse into a buffer larger than asked for, filled with a pattern
// beforehand: where the call fails, every byte keeps the pattern; where it
// succeeds, every byte past the output does.
void ExpectOnlyTheOutputWritten(const std::string& input, std::int32_t mode, std::int32_t capacity) {
  std::string buffer(static_cast<std::size_t>(capacity) + 256, '\x5a');
  std::int32_t total = -1, json = -1;
  const std::int32_t code = parse(reinterpret_cast<const std::uint8_t*>(input.data()),
                                  static_cast<std::int32_t>(input.size()), mode, nullptr, 0,
                                  reinterpret_cast<std::uint8_t*>(buffer.data()), capacity, &total, &json);
  const std::size_t written = code == 0 ? static_cast<std::size_t>(total) : 0;
  EXPECT_EQ(buffer.find_first_not_of('\x5a', written), std::string::npos) << "code " << code;
}

void ExpectSameAsOnePass(const std::string& input, std::int32_t mode) {
  if (input.empty()) return;  // refused before anything is read
  ParseCall expected = OnePass(input, mode);
  ParseCall call = testing::Parse(input, mode);
  if (mode != 1 && !(call == expected)) {
    // An acknowledgment carries the minute it was written in: the clock may
    // have turned between the two calls, but not again right after.
    expected = OnePass(input, mode);
    call = testing::Parse(input, mode);
  }
  ASSERT_EQ(call, expected) << "mode " << mode;
  if (call.total > 0) {
    ExpectOnlyTheOutputWritten(input, mode, call.total);
    ExpectOnlyTheOutputWritten(input, mode, call.total - 1);  // too small: 1, nothing written
  } else {
    ExpectOnlyTheOutputWritten(input, mode, 4096);
  }
}

class ParseInPlaceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(testing::SetMap(testing::FixtureMap()), 0); }
  void TearDown() override { SetOutputLimitForTesting(0); }
};

TEST_F(ParseInPlaceTest, FixturesGiveWhatOnePassGives) {
  for (const char* seed : testing::kSeeds) {
    SCOPED_TRACE(seed);
    const std::string input = testing::Fixture(std::string("x12/") + seed);
    for (const std::int32_t mode : {1, 2, 3}) ExpectSameAsOnePass(input, mode);
  }
}

TEST_F(ParseInPlaceTest, MutatedInputsGiveWhatOnePassGives) {
  std::mt19937 random(17);
  for (const char* seed : testing::kSeeds) {
    SCOPED_TRACE(seed);
    const std::string input = testing::Fixture(std::string("x12/") + seed);
    for (int i = 0; i < 120; ++i) {
      const std::string mutated = testing::Mutate(input, random);
      ExpectSameAsOnePass(mutated, 1 + static_cast<std::int32_t>(random() % 3));
      if (HasFailure()) {
        ADD_FAILURE() << "input: " << mutated;
        return;
      }
    }
  }
}

// The output limit refuses a document while it is counted as it did while
// it was written: at the same size, with the same code.
TEST_F(ParseInPlaceTest, TheOutputLimitRefusesWhatOnePassRefuses) {
  const std::string input = testing::Fixture("x12/po850_then_claim837.x12");
  const ParseCall whole = testing::Parse(input, 1);
  ASSERT_EQ(whole.code, 0);
  for (std::int32_t less = 0; less <= static_cast<std::int32_t>(ByteBuffer::kReserveSlack) + 2; ++less) {
    SCOPED_TRACE(less);
    SetOutputLimitForTesting(static_cast<std::size_t>(whole.total - less));
    ExpectSameAsOnePass(input, 1);
    ExpectSameAsOnePass(input, 2);
  }
}

}  // namespace
}  // namespace x12
