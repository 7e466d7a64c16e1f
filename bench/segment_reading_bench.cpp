// Segment reading against a bare memchr split of the same bytes: the reader
// (separators, segment cutting, tags) should cost little over finding the
// terminators at all. Prints both rates and their ratio.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "translation/segment_helper.h"
#include "translation/x12_reader.h"

namespace {

// About 48 MB of claims-like segments; every other transaction set ends its
// segments with a line feed after the terminator.
const std::string& Input() {
  static const std::string input = [] {
    // The fixed seed and the plain use of rng() with a modulo give the same input in every run, so
    // results can be compared between runs.
    std::mt19937 rng(7);
    std::string out =
        "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *210101*1200*^*00501*"
        "000000001*0*P*:~\nGS*HC*SENDER*RECEIVER*20210101*1200*1*X*005010X222A1~\n";
    // The entries carry no terminator, because the loop below adds the one chosen for the set.
    // They are drawn in random order, so the sets have realistic segments but not a valid claim
    // structure.
    const char* body[] = {
        "BHT*0019*00*0123*20210101*1200*CH", "NM1*41*2*SUBMITTER CLINIC*****46*TGJ23",
        "PER*IC*JERRY*TE*3055552222", "NM1*40*2*RECEIVER PLAN*****46*66783JJT", "HL*1**20*1",
        "NM1*85*2*BILLING PROVIDER GROUP*****XX*1234567893", "N3*225 MAIN STREET BARKLEY BUILDING",
        "N4*CENTERVILLE*PA*17111", "REF*EI*123456789", "HL*2*1*22*0", "SBR*P*18*******CI",
        "NM1*IL*1*SMITH*JANE****MI*JS00111223333", "DMG*D8*19430501*F",
        "CLM*26463774*100***11:B:1*Y*A*Y*I", "HI*ABK:J0300*ABF:Z1159", "LX*1",
        "SV1*HC:99213*40*UN*1***1", "DTP*472*D8*20061003"};
    int set = 0;
    while (out.size() < (48u << 20)) {
      // Set 0 ends its segments with "~" alone and set 1 with "~\n", so the reader meets both
      // forms throughout the input.
      const char* end = set % 2 ? "~\n" : "~";
      char st[32];
      std::snprintf(st, sizeof st, "ST*837*%04d*005010X222A1", set % 10000);
      out += st;
      out += end;
      // Gives 10 to 39 body segments between ST and SE.
      const int lines = 10 + static_cast<int>(rng() % 30);
      for (int i = 0; i < lines; ++i) {
        out += body[rng() % std::size(body)];
        out += end;
      }
      out += "SE*20*0001";
      out += end;
      ++set;
    }
    out += "GE*1*1~\nIEA*1*000000001~\n";
    return out;
  }();
  return input;
}

void CountBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Input().size()));
}

// The baseline does the least work that still finds every terminator. It does not skip line feeds:
// "A~\nB~\n" counts as three pieces, "A", "\nB" and "\n", with 4 bytes in all.
void BM_MemchrSplit(benchmark::State& state) {
  const std::string& input = Input();
  for (auto _ : state) {
    const char* p = input.data();
    const char* end = p + input.size();
    std::size_t segments = 0, bytes = 0;
    while (p < end) {
      const void* hit = std::memchr(p, '~', static_cast<std::size_t>(end - p));
      // Without a further terminator the rest of the input is the last piece, and p then moves
      // past end, which stops the loop.
      const char* stop = hit ? static_cast<const char*>(hit) : end;
      bytes += static_cast<std::size_t>(stop - p);
      ++segments;
      p = stop + 1;
    }
    // Keeps the compiler from dropping the loop, whose results are otherwise unused.
    benchmark::DoNotOptimize(segments);
    benchmark::DoNotOptimize(bytes);
  }
  CountBytes(state);
}

// Covers the reader's whole cost, with its construction and the separators inside the timed loop,
// since a used-up reader cannot serve the next iteration.
void BM_ReadSegments(benchmark::State& state) {
  const std::string& input = Input();
  for (auto _ : state) {
    x12::X12Reader reader(input);
    const x12::Separators& separators = *reader.GetSeparators();
    std::size_t segments = 0, tags = 0;
    while (auto segment = reader.ReadSegment()) {
      // The segment count doubles as the zero-based position passed to GetTag, so it must be
      // raised only after this call.
      tags += x12::SegmentHelper::GetTag(*segment, separators, static_cast<std::int32_t>(segments)).size();
      ++segments;
    }
    benchmark::DoNotOptimize(segments);
    benchmark::DoNotOptimize(tags);
  }
  CountBytes(state);
}

// At least one second of measuring for each benchmark steadies the two times that the pass or fail
// result in main rests on.
BENCHMARK(BM_MemchrSplit)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadSegments)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Input();  // build the input before timing anything
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto base = reporter.Seconds("BM_MemchrSplit");
  const auto read = reporter.Seconds("BM_ReadSegments");
  if (!base || !read) return 0;  // filtered run
  const double mb = static_cast<double>(Input().size()) / 1e6;
  // Time over time, so the input size cancels out: 4 ms for the split and 5 ms for the reader give
  // 1.25.
  const double ratio = *read / *base;
  std::printf("input %.1f MB: memchr split %.0f MB/s, reader with tags %.0f MB/s, ratio %.2f (bound 1.50)\n",
              mb, mb / *base, mb / *read, ratio);
  // The exit code lets a script check the bound: a ratio of 1.25 returns 0 and 1.60 returns 1. A
  // filtered run has returned 0 above without any check.
  return ratio <= 1.5 ? 0 : 1;
}
