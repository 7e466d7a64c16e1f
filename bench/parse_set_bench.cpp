// Matching segments to model terms against reading them alone: the parse
// state (message model load, candidate matching, the segment map) over the
// same bytes that the reader cuts into segments and tags. Prints both rates
// and their ratio.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "model/fset.h"
#include "model/model_client.h"
#include "translation/parse_set.h"
#include "translation/segment_helper.h"
#include "translation/x12_reader.h"

namespace {

// An 850-like message: N1 loop identified by N101, PO1 loop with a PID loop.
constexpr const char* kModel =
    R"({"Codes":{"3001":{"C":",BT,ST,VN,"},"3002":{"C":",F,S,"}},)"
    R"("Segments":{"1001":{"Tag":"ST"},"1002":{"Tag":"BEG"},"1003":{"Tag":"PER"},"1004":{"Tag":"N1","FC":3001},)"
    R"("1005":{"Tag":"N3"},"1006":{"Tag":"PO1"},"1007":{"Tag":"PID","FC":3002},"1008":{"Tag":"MEA"},)"
    R"("1009":{"Tag":"CTT"},"1010":{"Tag":"SE"}},)"
    R"("Groups":{"2001":{"Tag":"N1","S":[114,119,122]},"2002":{"Tag":"PO1","S":[128,135]},)"
    R"("2003":{"Tag":"PID","S":[136,139]},"2004":{"Tag":"CTT","S":[148]}},)"
    R"("Messages":{"850":{"S":[100,103,108,113,127,147,151]}},)"
    R"("Terms":{"100":{"Id":1001,"T":5,"O":100},"103":{"Id":1002,"T":5,"O":103},"108":{"Id":1003,"T":5,"O":108},)"
    R"("113":{"Id":2001,"T":6,"O":113},"114":{"Id":1004,"T":5,"O":114,"PId":113},)"
    R"("119":{"Id":1005,"T":5,"O":119,"PId":113},"122":{"Id":1003,"T":5,"O":122,"PId":113},)"
    R"("127":{"Id":2002,"T":6,"O":127},"128":{"Id":1006,"T":5,"O":128,"PId":127},)"
    R"("135":{"Id":2003,"T":6,"O":135,"PId":127},"136":{"Id":1007,"T":5,"O":136,"PId":135},)"
    R"("139":{"Id":1008,"T":5,"O":139,"PId":135},"147":{"Id":2004,"T":6,"O":147},)"
    R"("148":{"Id":1009,"T":5,"O":148,"PId":147},"151":{"Id":1010,"T":5,"O":151}},"OrdinalIndex":154})";

// Answers every format request with the same in-memory model, whatever the five arguments ask for,
// so loading the model in the timed loop costs no file or network access.
class BenchClient : public x12::IModelClient {
 public:
  std::optional<std::string> GetFormat(const std::string&, const std::string&, const std::string&,
                                       const std::string&, const std::string&) override {
    return std::string(kModel);
  }
};

// About 16 MB of purchase orders of 20 to 40 line items each.
const std::string& Input() {
  // Built once, on the first call, and shared by both benchmarks, so their rates are over
  // identical bytes.
  static const std::string input = [] {
    // ISA is a fixed-width segment of 106 characters, so the blanks that pad its elements must
    // stay: a reader can find the separators by position.
    std::string out =
        "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *210101*1200*^*00501*"
        "000000001*0*P*:~\nGS*PO*SENDER*RECEIVER*20210101*1200*1*X*004010~\n";
    int set = 0;
    while (out.size() < (16u << 20)) {
      char st[32];
      std::snprintf(st, sizeof st, "ST*850*%04d~", set % 10000);
      out += st;
      // ST and BT are both in code list 3001, which the model's N1 segment names in FC, so the
      // second N1 repeats the same loop.
      out += "BEG*00*SA*PO-45821**20240115~PER*BD*JANE DOE*TE*5551234~N1*ST*WAREHOUSE*92*0042~"
             "N3*1200 COMMERCE WAY~N1*BT*BILLING OFFICE~N3*9 SIDE ROAD~";
      // Cycles the order size: set 0 has 20 items, set 20 has 40, and set 21 is back to 20.
      const int items = 20 + set % 21;
      for (int i = 0; i < items; ++i)
        out += "PO1*1*120*EA*4.25**VP*WID-100~PID*F****BLUE WIDGET, 40 MM~MEA*PD*WT*2.5~";
      out += "CTT*2~SE*40*0001~\n";
      ++set;
    }
    out += "GE*1*1~IEA*1*000000001~";
    return out;
  }();
  return input;
}

// The product is taken in 64 bits because 128 passes over 16 MB already exceed a signed 32-bit
// integer.
void CountBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Input().size()));
}

// The base of the ratio: cuts segments and finds their tags, with no matching. Summing the tag
// sizes gives the loop a result the compiler can't discard.
void BM_ReadTags(benchmark::State& state) {
  for (auto _ : state) {
    x12::X12Reader reader(Input());
    const x12::Separators& separators = *reader.GetSeparators();
    std::int32_t count = 0;
    std::size_t tags = 0;
    while (auto segment = reader.ReadSegment()) {
      tags += x12::SegmentHelper::GetTag(*segment, separators, count++).size();
    }
    benchmark::DoNotOptimize(tags);
  }
  CountBytes(state);
}

// Compares without regard to case, so a and b must be lower case: 'S' (0x53) with bit 0x20 set
// becomes 's' (0x73). The length test comes first to keep both indexes in bounds.
bool Is(std::string_view tag, char a, char b) {
  return tag.size() == 2 && (tag[0] | 0x20) == a && (tag[1] | 0x20) == b;
}

// Repeats the work of BM_ReadTags and adds matching, so the extra time is the cost of the parse
// state. Each pass makes a new ParseSet, which keeps its setup inside the measurement.
void BM_ReadTagsAndParse(benchmark::State& state) {
  const auto client = std::make_shared<BenchClient>();
  std::size_t matched = 0;
  for (auto _ : state) {
    x12::X12Reader reader(Input());
    const x12::Separators& separators = *reader.GetSeparators();
    x12::ParseSet set;
    set.Format = x12::FSet::CreateInstance("X12");
    set._modelClient = client;
    set.MaxErrors = 10000;
    // Holds a view, not a copy, of the last matched GS, so those bytes must stay readable while
    // later ST segments build their context from it.
    std::optional<std::string_view> lastGs;
    std::int32_t count = 0;
    while (auto segment = reader.ReadSegment()) {
      const std::string_view tag = x12::SegmentHelper::GetTag(*segment, separators, count);
      // The context has to be in place before Parse sees the ST itself. The count is still this
      // segment's zero-based index here; it advances only in the Parse call.
      if (Is(tag, 's', 't'))
        set.StartParsing(x12::SegmentHelper::BuildContext(*segment, lastGs, &separators, count, ""));
      const x12::ParseResult result = set.Parse(count++, *segment, tag, separators);
      if (!result.Matched) continue;
      // Cleared only after Parse, since the SE has to be matched against the candidates too.
      if (Is(tag, 's', 'e')) set.ClearCandidates();
      if (Is(tag, 'g', 's')) lastGs = *segment;
      ++matched;
    }
    if (!set.Errors.empty()) state.SkipWithError(set.Errors.front().Message.c_str());
  }
  benchmark::DoNotOptimize(matched);
  CountBytes(state);
}

// main looks up the results by these function names as strings, so a rename must be made there as
// well.
BENCHMARK(BM_ReadTags)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadTagsAndParse)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Input();  // build the input before timing anything
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto base = reporter.Seconds("BM_ReadTags");
  const auto parse = reporter.Seconds("BM_ReadTagsAndParse");
  if (!base || !parse) return 0;  // filtered run
  const double mb = static_cast<double>(Input().size()) / 1e6;
  // The ratio is matching time over reading time, so higher means slower matching: 20 ms against
  // 50 ms prints 2.50.
  std::printf("input %.1f MB: reading with tags %.0f MB/s, with matching %.0f MB/s, ratio %.2f\n", mb,
              mb / *base, mb / *parse, *parse / *base);
  return 0;
}
