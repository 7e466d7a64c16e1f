// "parse" with validation beside "parse" in mode 1, on the same large claim
// input in the same run: mode 2 at check levels 2 and 4 and mode 3 at level
// 2, in MB/s and as ratios to mode 1. Targets: level 2 at least 0.6 of mode
// 1, level 4 at least 0.5, mode 3 at most 5% more time than mode 2.
//
// The error limit is set past anything the input can reach, so every
// segment is checked; the number of errors the input carries is printed
// with the figures, since the records and their JSON cost time too.
// Repetitions of the four take turns and the fastest of each counts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "claim_input.h"
#include "ratio_reporter.h"
#include "x12.h"

namespace {

constexpr std::size_t kLargeBytes = 32u << 20;

struct Variant {
  const char* name;
  std::int32_t mode;
  std::string config;
  std::vector<std::uint8_t> output;
  std::int32_t jsonLength = 0;  // of the translation JSON, the rest is the validation JSON
};

std::string Config(int level) {
  return R"({"validate":{"snip_level":)" + std::to_string(level) + R"(,"max_errors":2147483647}})";
}

struct Setup : bench::ClaimInput {
  std::vector<Variant> variants;
};

std::int32_t Parse(const std::string& input, Variant& v, std::uint8_t* output, std::int32_t capacity,
                   std::int32_t* total) {
  return parse(reinterpret_cast<const std::uint8_t*>(input.data()), static_cast<std::int32_t>(input.size()), v.mode,
               v.config.empty() ? nullptr : reinterpret_cast<const std::uint8_t*>(v.config.data()),
               static_cast<std::int32_t>(v.config.size()), output, capacity, total, &v.jsonLength);
}

Setup& TheSetup() {
  static Setup setup = [] {
    Setup s{bench::ClaimInput::Make(kLargeBytes), {}};
    s.variants.push_back({"BM_Mode1", 1, "", {}});
    s.variants.push_back({"BM_Mode2Level2", 2, Config(2), {}});
    s.variants.push_back({"BM_Mode2Level4", 2, Config(4), {}});
    s.variants.push_back({"BM_Mode3Level2", 3, Config(2), {}});
    for (Variant& v : s.variants) {
      std::int32_t total = 0;
      if (Parse(s.large, v, nullptr, 0, &total) != 1) std::abort();
      v.output.resize(static_cast<std::size_t>(total));
      if (Parse(s.large, v, v.output.data(), total, &total) != 0) std::abort();
    }
    return s;
  }();
  return setup;
}

void RunParse(benchmark::State& state, Variant& v) {
  Setup& s = TheSetup();
  for (auto _ : state) {
    std::int32_t total = 0;
    if (Parse(s.large, v, v.output.data(), static_cast<std::int32_t>(v.output.size()), &total) != 0)
      state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(v.output.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.large.size()));
}

// The validation JSON of a variant: its error count and the count per code.
std::string_view ValidationJson(const Variant& v) {
  return std::string_view(reinterpret_cast<const char*>(v.output.data()), v.output.size())
      .substr(static_cast<std::size_t>(v.jsonLength));
}

long NumberAfter(std::string_view json, std::string_view key, std::size_t& from) {
  const std::size_t at = json.find(key, from);
  if (at == std::string_view::npos) return -1;
  from = at + key.size();
  return std::strtol(json.data() + from, nullptr, 10);
}

void PrintErrors(const Variant& v) {
  const std::string_view json = ValidationJson(v);
  std::map<long, long> byCode;
  for (std::size_t from = 0;;) {
    const long code = NumberAfter(json, R"("code":)", from);
    if (code < 0) break;
    ++byCode[code];
  }
  std::size_t from = 0;
  std::printf("%s: %ld validation errors (", v.name, NumberAfter(json, R"("errors_count":)", from));
  const char* comma = "";
  for (const auto& [code, count] : byCode) {
    std::printf("%s%ld x code %ld", comma, count, code);
    comma = ", ";
  }
  std::printf("), %ld segments, validation JSON %.1f MB\n", NumberAfter(json, R"("data_count":)", from),
              static_cast<double>(json.size()) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  Setup& s = TheSetup();
  std::printf("%s: %.0f KB; input %.1f MB\n", s.description.c_str(), static_cast<double>(s.modelJson.size()) / 1e3,
              static_cast<double>(s.large.size()) / 1e6);
  for (const Variant& v : s.variants)
    if (v.mode > 1) PrintErrors(v);
  for (Variant& v : s.variants)
    benchmark::RegisterBenchmark(v.name, [&v](benchmark::State& state) { RunParse(state, v); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5)
        ->Repetitions(5)
        ->ReportAggregatesOnly(false);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (!s.scratch.empty()) std::filesystem::remove_all(s.scratch);

  const double mb = static_cast<double>(s.large.size()) / 1e6;
  const auto rate = [&](const char* name) {
    const auto seconds = reporter.Seconds(name);
    return seconds ? mb / *seconds : 0.0;
  };
  const auto ratio = [&](const char* name) {
    const auto r = reporter.Ratio("BM_Mode1", name);  // time of mode 1 over this one's: its rate over mode 1's
    return r ? *r : 0.0;
  };
  std::printf("parse mode 1: %.0f MB/s\n", rate("BM_Mode1"));
  std::printf("mode 2 level 2: %.0f MB/s, %.2f of mode 1 (target 0.60)\n", rate("BM_Mode2Level2"),
              ratio("BM_Mode2Level2"));
  std::printf("mode 2 level 4: %.0f MB/s, %.2f of mode 1 (target 0.50)\n", rate("BM_Mode2Level4"),
              ratio("BM_Mode2Level4"));
  if (const auto extra = reporter.Ratio("BM_Mode3Level2", "BM_Mode2Level2"))
    std::printf("mode 3 level 2: %.0f MB/s, %.2f of mode 1; %+.1f%% time over mode 2 (target at most +5%%)\n",
                rate("BM_Mode3Level2"), ratio("BM_Mode3Level2"), (*extra - 1) * 100);
  return 0;
}
