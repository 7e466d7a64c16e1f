// Any bytes as a model file, bound both ways: whatever the direct read of
// the bytes takes must bind to the same model through the checked DOM read.
#include <exception>
#include <memory>
#include <string>

#include "fuzz_checks.h"
#include "model/fset_context.h"
#include "tests/unit/model/model_dump.h"

using namespace x12;
using namespace x12::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string json(reinterpret_cast<const char*>(data), size);
  const std::unique_ptr<FSet> direct = FSetContext::FSetDirect(json);
  if (!direct) return 0;
  std::unique_ptr<FSet> checked;
  try {
    checked = FSetContext::FSetChecked(json);
  } catch (const std::exception& e) {
    Fail(std::string("the direct read takes a file the checked one refuses: ") + e.what());
  }
  Expect(checked != nullptr, "the direct read takes a file the checked one reads as null");
  Expect(testing::DumpModel(*direct) == testing::DumpModel(*checked), "the two reads bind different models");
  return 0;
}
