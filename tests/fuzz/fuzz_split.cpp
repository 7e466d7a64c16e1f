// A split session over any X12 bytes against the fixture models, cut at a
// transaction set or at a loop, with or without its loop id. The first byte
// gives the mode and check level, the second where to cut. "parse" of the
// same bytes must end with the same code: one reader decides both.
#include <iterator>
#include <string>

#include "fuzz_checks.h"

using namespace x12::fuzz;

namespace {

struct CutAt {
  const char* segment;
  const char* loop;  // none: any loop
};
constexpr CutAt kCuts[] = {
    {"ST", nullptr},  {"N1", nullptr},   {"N1", "N1"},       {"PO1", "PO1"},    {"PID", nullptr},
    {"PID", "PID"},   {"HL", nullptr},   {"HL", "2000B"},    {"NM1", "2010AA"}, {"CLM", "2300"},
    {"LX", "2400"},   {"REF", nullptr},  {"N1", "Loop_N1"},  {"LX", nullptr},   {"GS", nullptr},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InstallFixtureMap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const RunMode mode = RunMode::From(input.Byte());
  const std::uint8_t where = input.Byte();
  const CutAt& cut = kCuts[where % std::size(kCuts)];
  const int depth = where / std::size(kCuts) % 5;
  std::string splitter = std::string(R"("split":{"segment_id":")") + cut.segment +
                         R"(","segment_depth":)" + std::to_string(depth);
  if (cut.loop != nullptr) splitter += std::string(R"(,"loop_id":")") + cut.loop + "\"";
  splitter += "}";

  const std::string_view x12 = input.Rest();
  std::string result;
  const std::int32_t code = CheckedSplit(x12, mode, mode.Config(splitter), &result);
  const ParseOutcome parsed = CheckedParse(x12, mode, mode.Config());
  Expect(code == parsed.code,
         "split ended with " + std::to_string(code) + ", parse with " + std::to_string(parsed.code));
  // The same validation; an acknowledgment may carry another minute.
  if (code == 0 && mode.mode == 2) Expect(result == parsed.result, "split validated otherwise than parse");
  return 0;
}
