// Throughput of the X12 writer over a large translation JSON, against one
// simdjson DOM parse of the same bytes in the same run, and the heap
// allocations it makes per segment once warmed up.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include <simdjson.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "purchase_order_json.h"
#include "translation/x12_writer.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// Counts every allocation; the pairs below only forward to the C allocator.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const std::string& Document() {
  static const std::string doc = x12::bench::PurchaseOrderJson(20000);
  return doc;
}

void X12WriterBuild(benchmark::State& state) {
  const std::string& doc = Document();
  for (auto _ : state) {
    x12::X12Writer writer(doc);
    benchmark::DoNotOptimize(writer.WriteToEnd(std::string_view("\n")));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(X12WriterBuild)->Unit(benchmark::kMillisecond);

void X12WriterSegmentBySegment(benchmark::State& state) {
  const std::string& doc = Document();
  long segments = 0;
  long allocated = 0;
  for (auto _ : state) {
    x12::X12Writer writer(doc);
    // Warm up: the segment text and the names reach their working size.
    for (int k = 0; k < 64 && writer.Write(); ++k) {
    }
    const long before = allocations.load();
    while (writer.Write()) {
      benchmark::DoNotOptimize(writer.SegmentText().data());
      ++segments;
    }
    allocated += allocations.load() - before;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
  state.counters["allocs_per_segment"] = segments ? static_cast<double>(allocated) / segments : 0.0;
}
BENCHMARK(X12WriterSegmentBySegment)->Unit(benchmark::kMillisecond);

void SimdjsonParseBaseline(benchmark::State& state) {
  const std::string& doc = Document();
  simdjson::dom::parser parser;
  const simdjson::padded_string padded(doc);
  for (auto _ : state) {
    auto result = parser.parse(padded);
    benchmark::DoNotOptimize(result.error());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(SimdjsonParseBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& [name, seconds] : reporter.AllSeconds())
    if (const auto ratio = reporter.Ratio(name, "SimdjsonParseBaseline"); ratio && name != "SimdjsonParseBaseline")
      std::printf("%s takes %.2f times a simdjson DOM parse of the same document\n", name.c_str(), *ratio);
  benchmark::Shutdown();
  return 0;
}
