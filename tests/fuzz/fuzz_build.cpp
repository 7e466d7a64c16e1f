// "build" of any bytes as a translation JSON document; the first byte picks
// the postfix.
#include <iterator>

#include "fuzz_checks.h"

using namespace x12::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kPostfixes[] = {nullptr, "", "\r\n", "\n", "\xC3\xA9", "\xFF"};
  Input input(data, size);
  const char* postfix = kPostfixes[input.Byte() % std::size(kPostfixes)];
  const BuildOutcome built = CheckedBuild(input.Rest(), postfix);
  if (built.code == 0 && postfix != nullptr && postfix[0] == '\n')
    Expect(built.x12.back() == '\n', "the last segment lacks its postfix");
  return 0;
}
