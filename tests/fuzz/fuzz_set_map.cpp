// "set_map" of any bytes as the model map JSON; a map it installs then
// serves "parse" of fixture inputs. Relative paths resolve in the fixture
// models folder; a map that could name a path elsewhere (a "/" or an escape
// in it) is only installed, never read from, so no device or far file is
// opened.
#include <unistd.h>

#include <string>

#include "fuzz_checks.h"
#include "x12.h"

using namespace x12::fuzz;

namespace {

std::string purchaseOrder, claim;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  purchaseOrder = ReadFile(FixturesDir() + "/x12/po850_basic.x12");
  claim = ReadFile(FixturesDir() + "/x12/claim837_nested_hl.x12");
  if (chdir((FixturesDir() + "/models").c_str()) != 0) Fail("cannot enter the models folder");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  clear_cache();
  const std::int32_t code = set_map(data, static_cast<std::int32_t>(size));
  ExpectKnownCode(code, "set_map");
  if (code != 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.find_first_of("/\\") != std::string_view::npos) return 0;
  CheckedParse(purchaseOrder, RunMode{}, "");
  CheckedParse(claim, RunMode{}, "");
  return 0;
}
