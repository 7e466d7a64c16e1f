// A merge session over any bytes as a translation JSON document: its
// segments, joined, must be what "build" writes of the same document, and
// it must fail where "build" fails.
#include <string>
#include <vector>

#include "fuzz_checks.h"
#include "x12.h"

using namespace x12::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto length = static_cast<std::int32_t>(size);
  const std::int32_t started = start_merge(data, length);
  ExpectKnownCode(started, "start_merge");
  const BuildOutcome built = CheckedBuild(Input(data, size).Rest(), nullptr);
  if (started != 0) {
    Expect(built.code == started, "start_merge gave " + std::to_string(started) + ", build " +
                                      std::to_string(built.code));
    return 0;
  }

  std::string merged;
  std::int32_t ended = 0;
  for (;;) {
    std::int32_t part = -1;
    const std::int32_t code = merge(&part);
    ExpectKnownCode(code, "merge");
    if (code == 624) continue;  // an empty segment: the session goes on behind it
    if (code != 0) {
      ended = code;
      break;
    }
    if (part == 0) break;
    Expect(part > 0, "merge gave a negative length");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(part));
    Expect(get_result(bytes.data(), part) == 0, "get_result refused the exact length");
    merged.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  if (ended != 0) {
    Expect(built.code == ended, "merge failed with " + std::to_string(ended) + ", build gave " +
                                    std::to_string(built.code));
  } else if (merged.empty()) {
    Expect(built.code == 624, "merge gave no text, build gave " + std::to_string(built.code));
  } else {
    Expect(built.code == 0, "merge succeeded, build gave " + std::to_string(built.code));
    Expect(built.x12 == merged, "the merged segments differ from what build wrote");
  }
  // Sessions read the caller's memory: none may outlive this input.
  clear_cache();
  return 0;
}
