// Writing a segment's JSON runs for every segment: once the writer is warm
// it must not allocate. (Byte buffers grow through realloc, amortised
// over the document, and are not counted.)
#include <gtest/gtest.h>

#include "allocation_counter.h"

#include <vector>

#include "j_writer_po850.h"
#include "j_writer_test_util.h"

namespace x12 {
namespace {

using namespace testing;

// The arguments of one WriteX12 call, worked out beforehand so that the model lookups stay out of
// the counted stretch.
struct Prepared {
  std::string text;
  std::int32_t ordinal;
  // A view, so the text it refers to must stay alive while the set is written; the model lives for
  // the whole test.
  std::optional<std::string_view> loopId;
  bool st;
};

// One transaction set with every kind of member: loops nested two deep,
// repeating segments, elements and composites.
std::vector<Prepared> OneSet(const FSet& model) {
  const std::vector<Seg> segments = {kStSeg,
                                     {kBeg, kBegName},
                                     {"PER*IC*JOHN*TE*555^666", "PER_AdministrativeCommunicationsContact"},
                                     {"N1*ST*NAME*92*1", "N1_Name"},
                                     {"N3*A*B", "N3_AddressInformation"},
                                     {"N3*C", "N3_AddressInformation"},
                                     {"N1*BT*O'NAME & CO", "N1_Name"},
                                     {"PO1*1*2*EA*3*BP*X", "PO1_BaselineItemData"},
                                     {"PID*F*DESC", "PID_ProductItemDescription"},
                                     {"MEA*PD*WT*5*EA:1:2", "MEA_Measurements"},
                                     {"MEA*PD*HT*7", "MEA_Measurements"},
                                     {"PID*F*MORE", "PID_ProductItemDescription"},
                                     {"PO1*2*1", "PO1_BaselineItemData"},
                                     {"CTT*2*3", "CTT_TransactionTotals"},
                                     kSeSeg};
  std::vector<Prepared> out;
  for (const Seg& s : segments) {
    const std::int32_t ordinal = OrdinalOf(model, s);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    out.push_back({s.text, ordinal, model.GetParentLoopId(ordinal), s.text.rfind("ST*", 0) == 0});
  }
  return out;
}

TEST(JWriterAllocation, WarmWriterDoesNotAllocatePerSegment) {
  const auto model = MergedModel("po850.json");
  const std::string key = OnlyMessageKey(*model);
  const std::vector<Prepared> set = OneSet(*model);
  const std::int32_t isa = OrdinalOf(*model, kIsaSeg), gs = OrdinalOf(*model, kGsSeg);
  // No split, a split at each ST, and a split at PID, which occurs twice in the set.
  const std::optional<Splitter> splitters[] = {std::nullopt, Splitter("ST", 0), Splitter("PID", 2)};
  for (const auto& splitter : splitters) {
    SCOPED_TRACE(splitter ? *splitter->SegmentId : "no split");
    JWriter writer(StarSeparators(), splitter);
    writer.WriteStartArray();
    writer.WriteX12(kIsaSeg.text, isa, *model, std::nullopt, std::nullopt);
    writer.WriteX12(kGs, gs, *model, std::nullopt, std::nullopt);
    const auto writeSets = [&](int count) {
      std::size_t pieces = 0;
      for (int n = 0; n < count; ++n)
        for (const Prepared& p : set) {
          // Only the ST segment carries the message key; the rest of the set is written without
          // one.
          writer.WriteX12(p.text, p.ordinal, *model, p.loopId,
                          p.st ? std::optional<std::string_view>(key) : std::nullopt);
          // Result is asked after each write, and text in it means that a piece was handed out.
          // Without a splitter it stays empty until End.
          pieces += writer.Result().empty() ? 0 : 1;
        }
      return pieces;
    };
    writeSets(3);  // warm: level tables, member sets, buffers
    testing::ResetAllocationCount();
    testing::StartCountingAllocations();
    // The warm-up has already absorbed the irregular start, so the count is exact: 200 sets give
    // 200 pieces when split at ST and 200 x 2 = 400 when split at PID.
    const std::size_t pieces = writeSets(200);
    testing::StopCountingAllocations();
    // Counting is stopped before the checks, because the test macros may allocate themselves.
    EXPECT_EQ(testing::AllocationsCounted(), 0);
    EXPECT_EQ(pieces, !splitter ? 0u : *splitter->SegmentId == "ST" ? 200u : 400u);
    writer.End();
    EXPECT_TRUE(IsValidJson(writer.Result()));
  }
}

}  // namespace
}  // namespace x12
