// Peak memory of a merge session above its input's own size, for two inputs
// ten times apart, each merged segment by segment through the exported
// functions in a child process of its own so that the peaks do not mix. The
// session reads the caller's JSON in place, so the larger input must not need
// more than 1.2 times the extra memory of the smaller.
//
// Usage: merge_memory_bench [small size in MB, default 20]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "purchase_order_json.h"
#include "peak_memory.h"
#include "x12.h"

namespace {

constexpr double kAllowedRatio = 1.2;

struct Measure {
  std::size_t inputBytes = 0;
  long segments = 0;
  long outputBytes = 0;
  long baseKb = 0;  // resident memory with the input in place, before the session
  long peakKb = 0;  // peak resident memory at the end of the session
  bool peakReset = false;
  double seconds = 0;
  int32_t code = -1;  // the first result code other than 0, or 0
};

long LinesFor(std::size_t bytes) {
  x12::bench::ByteCounter sample;
  x12::bench::WritePurchaseOrder(sample, 1000);
  return static_cast<long>(static_cast<double>(bytes) / (static_cast<double>(sample.size) / 1000.0));
}

Measure MergeDocument(std::size_t targetBytes) {
  Measure m;
  // Allocated once at its exact size: generating it leaves no peak above it.
  const std::string json = x12::bench::PurchaseOrderJson(LinesFor(targetBytes));
  m.inputBytes = json.size();
  std::vector<uint8_t> part(4096);

  m.peakReset = x12::bench::ResetPeak();
  // Without a reset the peak so far is the fairest baseline there is.
  m.baseKb = x12::bench::StatusKb(m.peakReset ? "VmRSS" : "VmHWM");
  const auto start = std::chrono::steady_clock::now();
  m.code = start_merge(reinterpret_cast<const uint8_t*>(json.data()), static_cast<int32_t>(json.size()));
  while (m.code == 0) {
    int32_t length = 0;
    m.code = merge(&length);
    if (m.code != 0 || length == 0) break;
    if (part.size() < static_cast<std::size_t>(length)) part.resize(static_cast<std::size_t>(length));
    m.code = get_result(part.data(), length);
    ++m.segments;
    m.outputBytes += length;
  }
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peakKb = x12::bench::StatusKb("VmHWM");
  return m;
}

void Print(const Measure& m) {
  const double mb = static_cast<double>(m.inputBytes) / 1e6;
  std::printf("input %7.1f MB: %9ld segments, %8.3f s (%6.1f MB/s), resident %8ld kB before, peak %8ld kB, "
              "extra %6ld kB%s\n",
              mb, m.segments, m.seconds, mb / m.seconds, m.baseKb, m.peakKb, m.peakKb - m.baseKb,
              m.peakReset ? "" : " (peak not reset)");
}

}  // namespace

int main(int argc, char** argv) {
  const double smallMb = argc > 1 ? std::atof(argv[1]) : 20.0;
  if (!(smallMb > 0)) {
    std::fprintf(stderr, "usage: %s [small size in MB]\n", argv[0]);
    return 2;
  }
  const auto smallBytes = static_cast<std::size_t>(smallMb * 1e6);
  Measure small, large;
  const auto merge = [](std::size_t bytes) { return [bytes] { return MergeDocument(bytes); }; };
  if (!x12::bench::MeasureInChild(merge(smallBytes), small) || !x12::bench::MeasureInChild(merge(smallBytes * 10), large)) {
    std::fprintf(stderr, "a measuring child failed\n");
    return 1;
  }
  Print(small);
  Print(large);
  if (small.code != 0 || large.code != 0) {
    std::fprintf(stderr, "the merge failed with %d / %d\n", small.code, large.code);
    return 1;
  }
  const long smallExtra = small.peakKb - small.baseKb;
  const long largeExtra = large.peakKb - large.baseKb;
  const double ratio = x12::bench::ExtraMemoryRatio(smallExtra, largeExtra);
  std::printf("extra memory of the larger input over the smaller: %.2f (input %.1f times larger; at most %.1f allowed)\n",
              ratio, static_cast<double>(large.inputBytes) / static_cast<double>(small.inputBytes), kAllowedRatio);
  return ratio <= kAllowedRatio ? 0 : 1;
}
