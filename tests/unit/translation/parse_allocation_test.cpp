// Parse runs for every segment: once its lists are warm it must not
// allocate.
#include <gtest/gtest.h>

#include "allocation_counter.h"

#include <string>
#include <vector>

#include "parse_test_util.h"

namespace x12 {
namespace {

struct SetSegments {
  MessageContext context;
  std::vector<std::string_view> segments;  // ST to SE
};

// The transaction sets of a fixture input, cut into segment views.
SetSegments SetOf(const std::string& input, std::string id, std::string version, std::string agency) {
  SetSegments out;
  out.context.Format = "X12";
  out.context.MessageId = std::move(id);
  out.context.Version = std::move(version);
  out.context.Agency = std::move(agency);
  X12Reader reader(input);
  bool inside = false;
  while (auto segment = reader.ReadSegment()) {
    if (segment->starts_with("ST*")) inside = true;
    if (inside) out.segments.push_back(*segment);
    if (segment->starts_with("SE*")) inside = false;
  }
  return out;
}

TEST(ParseAllocationTest, MatchingSegmentsDoesNotAllocateOnceWarm) {
  testing::ResetAllocationCount();
  const std::string po = testing::ReadX12Fixture("po850_repeats.x12");
  const std::string claim = testing::ReadX12Fixture("claim837_nested_hl.x12");
  const std::string unordered = testing::ReadX12Fixture("unordered_any_order.x12");
  const SetSegments sets[] = {SetOf(po, "850", "004010", "ASC"),
                              SetOf(claim, "837", "005010X222A1", "HIPAA"),
                              SetOf(unordered, "840", "004010", "ASC")};
  // One parse state per model: the fixture models share definition ids, so
  // one merged after another would lose some of its definitions.
  std::vector<ParseSet> states;
  for (std::size_t i = 0; i < std::size(sets); ++i) {
    states.push_back(testing::NewParseSet(testing::FixtureClient()));
    states.back().Data.emplace();
    states.back().Data->reserve(1 << 16);  // the map grows by doubling; that is not per segment
  }
  const Separators separators = testing::StarSeparators();

  std::int32_t index = 0;
  long matched = 0, segments = 0;
  for (int round = 0; round < 50; ++round) {
    for (std::size_t i = 0; i < std::size(sets); ++i) {
      ParseSet& set = states[i];
      set.StartParsing(sets[i].context);  // builds the key: once per set, not counted
      if (round > 0) testing::StartCountingAllocations();
      for (const std::string_view segment : sets[i].segments) {
        const std::string_view tag = SegmentHelper::GetTag(segment, separators, index);
        matched += set.Parse(index++, segment, tag, separators).Matched;
        ++segments;
      }
      set.ClearCandidates();
      testing::StopCountingAllocations();
    }
  }
  EXPECT_EQ(testing::AllocationsCounted(), 0);
  EXPECT_EQ(matched, segments);
  for (const ParseSet& set : states) EXPECT_TRUE(set.Errors.empty());
}

}  // namespace
}  // namespace x12
