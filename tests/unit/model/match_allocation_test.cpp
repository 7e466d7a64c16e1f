// Matching runs for every segment: it must not allocate. This program's
#include <gtest/gtest.h>

#include "allocation_counter.h"

#include "model/fset.h"
#include "model/segment_helper.h"
#include "model_test_util.h"

namespace x12 {
namespace {

TEST(MatchAllocationTest, MatchingAsciiSegmentsDoesNotAllocate) {
  const auto claim = testing::LoadFixture("claim837.json");
  const auto envelope = FSet::CreateInstance("X12");
  const Separators s = testing::StarSeparators();
  struct Case {
    std::int32_t candidate;
    const char* segment;
  };
  // Fixtures, ordinals and this table are made before counting starts, because building them may
  // allocate.
  const Case cases[] = {
      {testing::OrdinalOf(*claim, "Loop_2000A"), "HL*1**20*1"},
      {testing::OrdinalOf(*claim, "Loop_2000B"), "HL*2*1*22*0"},
      {testing::OrdinalOf(*claim, "Loop_2000B"), "HL*2*1*20*0"},
      {testing::OrdinalOf(*claim, "Loop_2010AA"), "NM1*85*2*CLINIC WITH A LONG NAME*****XX*1234567893"},
      {testing::OrdinalOf(*claim, "DTP_Date"), "DTP*431*D8*20240101"},
      {testing::OrdinalOf(*claim, "DTP_Date"), "DTP*431*rd8*20240101-20240131"},
      {testing::OrdinalOf(*claim, "SE_TransactionSetTrailer"), "SE*25*0001"},
  };
  // Adding up the results also shows that the calls did their work and did not just return early.
  long matched = 0;
  testing::ResetAllocationCount();
  testing::StartCountingAllocations();
  for (int round = 0; round < 100; ++round) {
    for (const auto& c : cases) {
      const std::string_view seg(c.segment);
      matched += claim->TryMatch(seg, seg.substr(0, seg.find('*')), c.candidate, s).Matched;
    }
    std::int32_t ordinal;
    matched += envelope->TryGetFromControls("GS", ordinal);
    matched += SegmentHelper::IsCodeMatch("gf", envelope->GetCodeSet(993089498), {});
    matched += SegmentHelper::ContainsCode(envelope->GetCodeSet(993089498), "A LONG VALUE THAT IS NO CODE AT ALL");
  }
  // Counting stops before the checks, which may allocate themselves.
  testing::StopCountingAllocations();
  EXPECT_EQ(testing::AllocationsCounted(), 0);
  // Each round gives 8 matches: six of the seven segments, since code 20 does not open Loop_2000B,
  // then the GS lookup and the lower-case gf. The long value is in no list and adds 0.
  EXPECT_EQ(matched, 100 * 8);
}

}  // namespace
}  // namespace x12
