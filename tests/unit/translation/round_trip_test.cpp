// Every X12 fixture whose segments all reach the translation JSON reads back
// from it as the same segments: the JSON writer and the X12 writer agree on
// the format. New fixtures join by being put in the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "model/unicode_text.h"
#include "parse_test_util.h"
#include "translation/x12_reader.h"
#include "translation/x12_writer.h"

namespace x12 {
namespace {

std::vector<std::string> X12Fixtures() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(X12_FIXTURES_DIR) + "/x12"))
    if (entry.is_regular_file() && entry.path().extension() == ".x12") names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The input's segments as the X12 writer writes them: each with its
// terminator, without leading white space and the line breaks after it.
std::string SegmentsOf(const std::string& input) {
  X12Reader reader(input);
  const std::string terminator(text::EncodeUtf8(*reader.GetSeparators()->Segment).View());
  std::string out;
  while (const auto segment = reader.ReadSegment()) {
    if (segment->empty()) continue;
    out += *segment;
    out += terminator;
  }
  return out;
}

class RoundTripTest : public ::testing::TestWithParam<std::string> {};

TEST_P(RoundTripTest, TheTranslationJsonReadsBackAsTheInput) {
  const std::string input = testing::ReadX12Fixture(GetParam());
  X12Reader reader(input, testing::FixtureClient(), OperationMode::Json);
  while (reader.Read()) {
  }
  reader.Flush();
  // A missing trailer (202) or a misplaced ST (430) loses nothing; any other
  // recorded error leaves a segment out of the JSON or stops the reading.
  for (const ErrorSet& error : reader.Errors())
    if (error.Code != 202 && error.Code != 430)
      GTEST_SKIP() << "not every segment reaches the JSON: " << error.Code << " at " << error.Index;
  const std::string json(reader.GetJson());
  X12Writer writer(json);
  EXPECT_EQ(writer.WriteToEnd(std::nullopt), SegmentsOf(input)) << json;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.size() - 4);
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTripTest, ::testing::ValuesIn(X12Fixtures()), TestName);

}  // namespace
}  // namespace x12
