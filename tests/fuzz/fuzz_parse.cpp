// "parse" of any X12 bytes against the fixture models; the first byte gives
// the mode and check level.
#include "fuzz_checks.h"

using namespace x12::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InstallFixtureMap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const RunMode mode = RunMode::From(input.Byte());
  CheckedParse(input.Rest(), mode, mode.Config());
  return 0;
}
