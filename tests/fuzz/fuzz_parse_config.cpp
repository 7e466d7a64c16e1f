// The configuration JSON of "parse" and "start_split": any bytes, over a
// fixture input against the fixture models; the first byte gives the mode.
#include <string>

#include "fuzz_checks.h"

using namespace x12::fuzz;

namespace {

std::string purchaseOrder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InstallFixtureMap();
  purchaseOrder = ReadFile(FixturesDir() + "/x12/po850_repeats.x12");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const RunMode mode = RunMode::From(input.Byte());
  const std::string_view config = input.Rest();
  CheckedParse(purchaseOrder, mode, config);
  if (!config.empty()) CheckedSplit(purchaseOrder, mode, config);
  return 0;
}
