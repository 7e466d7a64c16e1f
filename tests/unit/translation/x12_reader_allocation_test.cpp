// Reading an ordinary segment (match, JSON, bookkeeping) runs for every
// segment of an input: once the reader is warm it must not allocate. (The
// output grows through realloc, amortised over the document, and the
// segment map is reserved; neither is per segment.)
#include <gtest/gtest.h>

#include "allocation_counter.h"

#include <string>

#include "parse_test_util.h"
#include "translation/x12_reader.h"
#include "x12_text.h"

namespace x12 {
namespace {

TEST(X12ReaderAllocation, AWarmReaderDoesNotAllocatePerSegment) {
  std::string input = testing::Isa() + "GS*PO*S*R*20240115*1030*1*X*004010~ST*850*0001~BEG*00*SA*PO-1*20240115~"
                                       "PER*BD*JANE DOE*TE*5551234^5559999~N1*ST*WAREHOUSE*92*0042~N3*1 MAIN ST~";
  constexpr int kLines = 2000;
  for (int i = 0; i < kLines; ++i)
    input += "PO1*1*10*EA*4.25*VP*W100~PID*F*BLUE WIDGET, 40 MM~MEA*PD*WT*2.5*LB:1~MEA*PD*HT*10~";
  input += "CTT*2000*20000~SE*9*0001~GE*1*1~IEA*1*000000001~";

  for (const std::optional<Splitter>& split : {std::optional<Splitter>(), std::optional<Splitter>(Splitter("PO1", 1))}) {
    SCOPED_TRACE(split ? "split at PO1" : "whole document");
    ReadOptions options;
    options.Split = split;
    X12Reader reader(input, testing::FixtureClient(), OperationMode::Json, &options);
    reader.Payload().Data.emplace();
    reader.Payload().Data->reserve(kLines * 4 + 100);
    // Past the ST and a few loops: the model is loaded, the tables are sized.
    for (int i = 0; i < 7 + 4 * 20; ++i) ASSERT_TRUE(reader.Read());
    testing::ResetAllocationCount();
    testing::StartCountingAllocations();
    int reads = 0, pieces = 0;
    while (reader.Read()) {
      ++reads;
      pieces += reader.GetJson().empty() ? 0 : 1;
    }
    testing::StopCountingAllocations();
    EXPECT_EQ(testing::AllocationsCounted(), 0);
    EXPECT_EQ(reads, 4 * (kLines - 20) + 4);
    // The instance open when counting starts and every later one; CTT ends the last.
    EXPECT_EQ(pieces, split ? kLines - 19 : 0);
    EXPECT_TRUE(reader.Errors().empty());
  }
}

}  // namespace
}  // namespace x12
