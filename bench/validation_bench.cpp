// "parse" with validation beside "parse" in mode 1, on the same large claim
// input in the same run: mode 2 at check levels 2 and 4 and mode 3 at level
// 2, in MB/s and as ratios to mode 1. Targets: level 2 at least 0.6 of mode
// 1, level 4 at least 0.5, mode 3 at most 5% more time than mode 2.
//
// Three inputs: sets that validate cleanly at level 2 (with the realistic
// model), sets that validate cleanly at level 4 too (they also keep the
// syntax rules of their segments), and the mode 1 benchmark's own, whose
// sets parse cleanly but carry validation errors. The error limit is set past anything an input
// can reach, so every segment is checked; the errors each input carries
// are printed with the figures, since the records and their JSON cost time
// too. Repetitions take turns and the fastest of each counts.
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
  std::string name;
  const std::string* input;
  std::int32_t mode;
  std::string config;
};

std::string Config(int level) {
  return R"({"validate":{"snip_level":)" + std::to_string(level) + R"(,"max_errors":2147483647}})";
}

// The clean inputs and the mode 1 benchmark's own, whose sets parse cleanly
// but carry validation errors; one output buffer serves every call.
struct Setup {
  bench::ClaimInput clean;
  bench::ClaimInput clean4;  // clean at level 4 too
  bench::ClaimInput faulty;
  std::vector<Variant> variants;
  std::vector<std::uint8_t> output;
};

std::int32_t Parse(const Variant& v, std::uint8_t* output, std::int32_t capacity, std::int32_t* total,
                   std::int32_t* json) {
  return parse(reinterpret_cast<const std::uint8_t*>(v.input->data()), static_cast<std::int32_t>(v.input->size()),
               v.mode, v.config.empty() ? nullptr : reinterpret_cast<const std::uint8_t*>(v.config.data()),
               static_cast<std::int32_t>(v.config.size()), output, capacity, total, json);
}

long NumberAfter(std::string_view json, std::string_view key, std::size_t& from) {
  const std::size_t at = json.find(key, from);
  if (at == std::string_view::npos) return -1;
  from = at + key.size();
  return std::strtol(json.data() + from, nullptr, 10);
}

// The errors of a validation JSON: their count and the count per code.
void PrintErrors(const std::string& name, std::string_view json) {
  std::map<long, long> byCode;
  for (std::size_t from = 0;;) {
    const long code = NumberAfter(json, R"("code":)", from);
    if (code < 0) break;
    ++byCode[code];
  }
  std::size_t from = 0;
  std::printf("%s: %ld validation errors (", name.c_str(), NumberAfter(json, R"("errors_count":)", from));
  const char* comma = "";
  for (const auto& [code, count] : byCode) {
    std::printf("%s%ld x code %ld", comma, count, code);
    comma = ", ";
  }
  std::printf("), %ld segments, validation JSON %.1f MB\n", NumberAfter(json, R"("data_count":)", from),
              static_cast<double>(json.size()) / 1e6);
}

// The benchmark names' prefixes and their inputs.
std::vector<std::pair<std::string, const std::string*>> Inputs(const Setup& s) {
  return {{"BM_Clean", &s.clean.large}, {"BM_Clean4", &s.clean4.large}, {"BM_Faulty", &s.faulty.large}};
}

Setup& TheSetup() {
  static Setup setup = [] {
    Setup s{bench::ClaimInput::Make(kLargeBytes, true), bench::ClaimInput::Make(kLargeBytes, true, 4),
            bench::ClaimInput::Make(kLargeBytes), {}, {}};
    for (const auto& [prefix, input] : Inputs(s)) {
      const std::string p = prefix;
      s.variants.push_back({p + "Mode1", input, 1, ""});
      s.variants.push_back({p + "Mode2Level2", input, 2, Config(2)});
      s.variants.push_back({p + "Mode2Level4", input, 2, Config(4)});
      s.variants.push_back({p + "Mode3Level2", input, 3, Config(2)});
    }
    for (const Variant& v : s.variants) {
      std::int32_t total = 0, json = 0;
      if (Parse(v, nullptr, 0, &total, &json) != 1) std::abort();
      if (s.output.size() < static_cast<std::size_t>(total)) s.output.resize(static_cast<std::size_t>(total));
      if (Parse(v, s.output.data(), total, &total, &json) != 0) std::abort();
      if (v.mode > 1)
        PrintErrors(v.name, std::string_view(reinterpret_cast<const char*>(s.output.data()) + json,
                                             static_cast<std::size_t>(total - json)));
    }
    return s;
  }();
  return setup;
}

void RunParse(benchmark::State& state, const Variant& v) {
  Setup& s = TheSetup();
  for (auto _ : state) {
    std::int32_t total = 0, json = 0;
    if (Parse(v, s.output.data(), static_cast<std::int32_t>(s.output.size()), &total, &json) != 0)
      state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(s.output.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * v.input->size()));
}

}  // namespace

int main(int argc, char** argv) {
  InitializeInterleaved(argc, argv);
  Setup& s = TheSetup();
  std::printf("%s: %.0f KB; clean input %.1f MB, clean4 input (%s) %.1f MB, faulty input (the mode 1 benchmark's) "
              "%.1f MB\n",
              s.clean.description.c_str(), static_cast<double>(s.clean.modelJson.size()) / 1e3,
              static_cast<double>(s.clean.large.size()) / 1e6,
              s.clean4.clean ? "clean at check level 4 too" : "the clean input's sets",
              static_cast<double>(s.clean4.large.size()) / 1e6, static_cast<double>(s.faulty.large.size()) / 1e6);
  for (const Variant& v : s.variants)
    benchmark::RegisterBenchmark(v.name.c_str(), [&v](benchmark::State& state) { RunParse(state, v); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5)
        ->Repetitions(5)
        ->ReportAggregatesOnly(false);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const bench::ClaimInput* input : {&s.clean, &s.clean4, &s.faulty})
    if (!input->scratch.empty()) std::filesystem::remove_all(input->scratch);

  for (const auto& [prefix, input] : Inputs(s)) {
    const std::string p = prefix;
    const double mb = static_cast<double>(input->size()) / 1e6;
    const auto rate = [&](const std::string& name) {
      const auto seconds = reporter.Seconds(p + name);
      return seconds ? mb / *seconds : 0.0;
    };
    // Mode 1's time over this one's: its rate as a share of mode 1's.
    const auto share = [&](const std::string& name) { return reporter.Ratio(p + "Mode1", p + name).value_or(0.0); };
    std::printf("%s input: parse mode 1 %.0f MB/s\n", p.c_str() + 3, rate("Mode1"));
    std::printf("  mode 2 level 2: %.0f MB/s, %.2f of mode 1 (target 0.60)\n", rate("Mode2Level2"),
                share("Mode2Level2"));
    std::printf("  mode 2 level 4: %.0f MB/s, %.2f of mode 1 (target 0.50)\n", rate("Mode2Level4"),
                share("Mode2Level4"));
    if (const auto extra = reporter.Ratio(p + "Mode3Level2", p + "Mode2Level2"))
      std::printf("  mode 3 level 2: %.0f MB/s, %.2f of mode 1; %+.1f%% time over mode 2 (target at most +5%%)\n",
                  rate("Mode3Level2"), share("Mode3Level2"), (*extra - 1) * 100);
  }
  return 0;
}
