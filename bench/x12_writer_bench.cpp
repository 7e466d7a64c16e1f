// Throughput of the X12 writer over a large translation JSON, against one
// simdjson DOM parse of the same bytes in the same run, and the heap
// allocations it makes per segment once warmed up.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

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

// One interchange with a purchase order of `lines` line items.
std::string PurchaseOrder(int lines) {
  std::string doc =
      R"([{"SegmentDelimiter":"~","DataElementDelimiter":"*","ISA":{"AuthorizationInformationQualifier_1":"00",)"
      R"("AuthorizationInformation_2":"          ","SecurityInformationQualifier_3":"00",)"
      R"("SecurityInformation_4":"          ","SenderIDQualifier_5":"ZZ","InterchangeSenderID_6":"ACME           ",)"
      R"("ReceiverIDQualifier_7":"ZZ","InterchangeReceiverID_8":"MART           ","InterchangeDate_9":"240115",)"
      R"("InterchangeTime_10":"1030","InterchangeControlStandardsIdentifier_11":"^",)"
      R"("InterchangeControlVersionNumber_12":"00501","InterchangeControlNumber_13":"000000101",)"
      R"("AcknowledgementRequested_14":"0","UsageIndicator_15":"P","ComponentElementSeparator_16":">"},)"
      R"("Groups":[{"GS":{"CodeIdentifyingInformationType_1":"PO","SenderIDCode_2":"ACME","ReceiverIDCode_3":"MART",)"
      R"("Date_4":"20240115","Time_5":"1030","GroupControlNumber_6":"101","TransactionTypeCode_7":"X",)"
      R"("VersionAndRelease_8":"005010"},"Transactions":[{"ST":{"E143_1":"850","E329_2":"0001"},)"
      R"("BEG":{"E353_1":"00","E92_2":"SA","E324_3":"PO-45821","E373_5":"20240115"},"Loop_PO1":[)";
  for (int k = 0; k < lines; ++k) {
    if (k) doc += ',';
    const std::string n = std::to_string(k + 1);
    doc += R"({"PO1":{"E350_1":")" + n + R"(","E330_2":"120","E355_3":"EA","E212_4":"4.25","E235_6":"VP",)"
           R"("E234_7":"WID-)" + n + R"("},"Loop_PID":[{"PID":{"E349_1":"F","E352_5":"Blue widget \u00e9, 40 mm"}}],)"
           R"("REF":[{"E128_1":"ZZ","C040_4":{"E128_1":"AB","E127_2":"X)" + n + R"("}}]})";
  }
  doc += R"(],"SE":{"E96_1":"9","E329_2":"0001"},"Model":"850"}],"GE":{"NumberOfIncludedSets_1":"1",)"
         R"("GroupControlNumber_2":"101"}}],"IEA":{"NumberOfIncludedGroups_1":"1","InterchangeControlNumber_2":"1"}}])";
  return doc;
}

const std::string& Document() {
  static const std::string doc = PurchaseOrder(20000);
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

// Keeps the time per iteration of each benchmark to print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        seconds_[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
  }
  void PrintRatios() const {
    const auto baseline = seconds_.find("SimdjsonParseBaseline");
    if (baseline == seconds_.end()) return;
    for (const auto& [name, seconds] : seconds_)
      if (name != baseline->first)
        std::printf("%s takes %.2f times a simdjson DOM parse of the same document\n", name.c_str(),
                    seconds / baseline->second);
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
