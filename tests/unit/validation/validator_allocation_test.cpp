// Validating an ordinary segment (its elements, components, repetitions,
// syntax rules and balancing sums) runs for every segment of an input: once
// the validator is warm it must not allocate. (The reader's segment map is
// reserved, and the JSON grows through realloc, amortised over the
// document; neither is per segment.)
#include <gtest/gtest.h>

#include "allocation_counter.h"

#include <string>

#include "translation/x12_text.h"
#include "validator_test_util.h"

namespace x12 {
namespace {

TEST(ValidatorAllocation, AWarmValidatorDoesNotAllocatePerSegment) {
  std::string input = testing::Isa() + "GS*PO*S*R*20240115*1030*1*X*004010~ST*850*0001~BEG*00*SA*PO-1*20240115~"
                                       "PER*BD*JANE DOE*TE*5551234^5559999~N1*ST*WAREHOUSE*92*0042~N3*1 MAIN ST~";
  constexpr int kLines = 2000;
  for (int i = 0; i < kLines; ++i)
    input += "PO1*1*10*EA*4.25*VP*W100~PID*F*BLUE WIDGET, 40 MM~MEA*PD*WT*2.5*LB:1~MEA*PD*HT*10~";
  input += "CTT*2000*20000~SE*" + std::to_string(4 * kLines + 7) + "*0001~GE*1*1~IEA*1*000000001~";

  for (const std::int32_t level : {2, 3, 4}) {
    SCOPED_TRACE(level);
    ReadOptions read;
    read.ValidatorOptions = testing::Level(level);
    read.ValidatorOptions->MaxErrors = 1000000;
    read.ValidatorFactory = &X12Validator::Create;
    X12Reader reader(input, testing::ValidatorClient(), OperationMode::Json | OperationMode::Validate, &read);
    reader.Payload().Data.emplace();
    reader.Payload().Data->reserve(kLines * 4 + 100);
    // Past the ST and a few loops: the model is loaded, its facts learnt.
    for (int i = 0; i < 7 + 4 * 20; ++i) ASSERT_TRUE(reader.Read());
    testing::ResetAllocationCount();
    testing::StartCountingAllocations();
    int reads = 0;
    while (reads < 4 * (kLines - 20) && reader.Read()) ++reads;
    testing::StopCountingAllocations();
    EXPECT_EQ(testing::AllocationsCounted(), 0);
    EXPECT_EQ(reads, 4 * (kLines - 20));
    while (reader.Read()) {
    }
    reader.Flush();
    EXPECT_TRUE(reader.Errors().empty());
    ValidationSet* result = reader.GetErrors();
    ASSERT_NE(result, nullptr);
    for (const ErrorSet& e : result->Errors()) ADD_FAILURE() << testing::Describe(e, true) << " " << e.Message;
  }
}

}  // namespace
}  // namespace x12
