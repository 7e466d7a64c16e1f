// Prints benchmarks as Google Benchmark does and keeps each one's real time
// per iteration, keyed by the benchmark function's name, so a program can
// report ratios measured in one run. Of repetitions the fastest counts, so
// that other work on the machine weighs less.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
        const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
        const auto [it, added] = seconds_.emplace(run.run_name.function_name, seconds);
        if (!added) it->second = std::min(it->second, seconds);
      }
    ConsoleReporter::ReportRuns(runs);
  }

  // Seconds per iteration, or nothing when the benchmark did not run.
  std::optional<double> Seconds(std::string_view function) const {
    const auto it = seconds_.find(std::string(function));
    if (it == seconds_.end() || it->second <= 0) return std::nullopt;
    return it->second;
  }

  // How many times as long `measured` took as `baseline`.
  std::optional<double> Ratio(std::string_view measured, std::string_view baseline) const {
    const auto m = Seconds(measured), b = Seconds(baseline);
    if (!m || !b) return std::nullopt;
    return *m / *b;
  }

  const std::map<std::string, double>& AllSeconds() const { return seconds_; }

 private:
  std::map<std::string, double> seconds_;
};

// Starts Google Benchmark with repetitions of the registered benchmarks
// taking turns, so that a spell of other work on the machine falls on all
// of them alike rather than on one.
inline void InitializeInterleaved(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
}
