// "parse" in mode 1 on a large input of many claim-sized transaction sets,
// in MB/s of input, beside a baseline measured in the same run: a memchr
// split of the same bytes into segments and elements that writes a naive
// JSON array of them. Target: "parse" reaches half the baseline's rate.
// Also the time of one small "parse" (a few KB) whose model is large, split
// into the model binding and the rest.
//
// The model is the realistic 837 model when the shared models folder is
// there (X12_MODELS_DIR overrides where it is looked for), else a generated
// claim-like model.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "claim_input.h"
#include "model/fset_context.h"
#include "naive_json.h"
#include "ratio_reporter.h"
#include "x12.h"

namespace {

constexpr std::size_t kLargeBytes = 32u << 20;

struct Setup : bench::ClaimInput {
  std::vector<std::uint8_t> output;
};

std::int32_t Parse(const std::string& input, std::uint8_t* output, std::int32_t capacity, std::int32_t* total) {
  std::int32_t json = 0;
  return parse(reinterpret_cast<const std::uint8_t*>(input.data()), static_cast<std::int32_t>(input.size()), 1,
               nullptr, 0, output, capacity, total, &json);
}

Setup& TheSetup() {
  static Setup setup = [] {
    Setup s{bench::ClaimInput::Make(kLargeBytes), {}};
    std::int32_t total = 0;
    if (Parse(s.large, nullptr, 0, &total) != 1) std::abort();
    s.output.resize(static_cast<std::size_t>(total));
    return s;
  }();
  return setup;
}

void BM_Parse(benchmark::State& state) {
  Setup& s = TheSetup();
  for (auto _ : state) {
    std::int32_t total = 0;
    if (Parse(s.large, s.output.data(), static_cast<std::int32_t>(s.output.size()), &total) != 0)
      state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(s.output.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.large.size()));
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

// Each call writes a new document into fresh memory, as each "parse" does.
void BM_BaselineSplit(benchmark::State& state) {
  Setup& s = TheSetup();
  for (auto _ : state) {
    std::string out;
    out.reserve(s.large.size() * 2);
    NaiveJson(s.large, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.large.size()));
}
BENCHMARK(BM_BaselineSplit)->Unit(benchmark::kMillisecond);

void BM_SmallParse(benchmark::State& state) {
  Setup& s = TheSetup();
  std::vector<std::uint8_t> output(1u << 20);
  for (auto _ : state) {
    std::int32_t total = 0;
    if (Parse(s.small, output.data(), static_cast<std::int32_t>(output.size()), &total) != 0)
      state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(output.data());
  }
}
BENCHMARK(BM_SmallParse)->Unit(benchmark::kMicrosecond);

// The part of a small parse that binds the message model.
void BM_SmallModelBinding(benchmark::State& state) {
  Setup& s = TheSetup();
  for (auto _ : state) {
    auto model = x12::FSetContext::FSet(s.modelJson);
    benchmark::DoNotOptimize(model.get());
  }
}
BENCHMARK(BM_SmallModelBinding)->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Setup& s = TheSetup();
  std::printf("%s: %.0f KB\nlarge input: %.1f MB; small input: %.1f KB\n", s.description.c_str(),
              static_cast<double>(s.modelJson.size()) / 1e3, static_cast<double>(s.large.size()) / 1e6,
              static_cast<double>(s.small.size()) / 1e3);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (!s.scratch.empty()) std::filesystem::remove_all(s.scratch);

  const auto time = [&](const char* name) { return reporter.Seconds(name).value_or(0.0); };
  const double parseSeconds = time("BM_Parse"), baselineSeconds = time("BM_BaselineSplit");
  if (parseSeconds > 0 && baselineSeconds > 0) {
    const double mb = static_cast<double>(s.large.size()) / 1e6;
    const double ratio = (mb / parseSeconds) / (mb / baselineSeconds);
    std::printf("parse mode 1: %.0f MB/s; memchr split + naive JSON: %.0f MB/s; ratio %.2f (target 0.50)\n",
                mb / parseSeconds, mb / baselineSeconds, ratio);
    std::printf("translation JSON: %.2f bytes per input byte\n", static_cast<double>(s.output.size()) / s.large.size());
  }
  const double small = time("BM_SmallParse"), binding = time("BM_SmallModelBinding");
  if (small > 0 && binding > 0)
    std::printf("small parse: %.0f us = model binding %.0f us + the rest %.0f us\n", small * 1e6, binding * 1e6,
                (small - binding) * 1e6);
  return 0;
}
