// "parse" of 25,000 and 200,000 LX segments in one transaction set, against
// the fixture model whose loop LX lists itself: the larger input may take at
// most ten times as long as the smaller (readers refuse the model when they
// load it, so the segments that follow cost nothing; matching against it used
// to grow the candidate list by one per LX, a quadratic parse). For scale,
// the same inputs against the model without the self-listing entry, whose LX
// loop simply repeats and is parsed whole (eight times the segments, ideally
// eight times the time; printed, not judged, as it follows the machine's load).
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "x12.h"

namespace {

constexpr double kAllowedRatio = 10.0;
constexpr int kSmall = 25000, kLarge = 200000;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Interchange(int loops) {
  std::string x12 =
      "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240115*1030*^*00501*000000001*0*T*:~"
      "GS*PS*SENDER*RECEIVER*20240115*1030*1*X*004010~ST*830*0001~";
  for (int n = 1; n <= loops; ++n) x12 += "LX*" + std::to_string(n % 1000000) + "~";
  return x12 + "SE*" + std::to_string(loops + 2) + "*0001~GE*1*1~IEA*1*000000001~";
}

// The map entry of transaction set 830 names this model file.
void InstallModel(const std::string& folder, const std::string& name) {
  const std::string map = R"({"maps":{"830:004010":{"type":1,"name":")" + name + R"(","location":")" + folder +
                          "\"}}}";
  if (set_map(reinterpret_cast<const std::uint8_t*>(map.data()), static_cast<std::int32_t>(map.size())) != 0)
    throw std::runtime_error("map refused");
}

struct Setup {
  std::string fixtures = std::string(X12_FIXTURES_DIR) + "/models";
  std::string twinFolder;
  std::string inputs[2] = {Interchange(kSmall), Interchange(kLarge)};
  std::vector<std::uint8_t> output = std::vector<std::uint8_t>(64u << 20);

  Setup() {
    // The same model with the loop's self-listing entry taken out.
    std::string model = ReadFile(fixtures + "/self_listing.json");
    const std::string selfListing = R"("Tag":"LX","S":[104,103])";
    const std::size_t at = model.find(selfListing);
    if (at == std::string::npos) throw std::runtime_error("the fixture model changed");
    model.replace(at, selfListing.size(), R"("Tag":"LX","S":[104])");
    char pattern[] = "/tmp/x12-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
    twinFolder = pattern;
    std::ofstream(twinFolder + "/repeating_loop.json", std::ios::binary) << model;
  }
  ~Setup() {
    std::remove((twinFolder + "/repeating_loop.json").c_str());
    rmdir(twinFolder.c_str());
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void BM_Parse(benchmark::State& state, bool selfListing, int input, std::int32_t expected) {
  Setup& setup = TheSetup();
  if (selfListing)
    InstallModel(setup.fixtures, "self_listing.json");
  else
    InstallModel(setup.twinFolder, "repeating_loop.json");
  const std::string& x12 = setup.inputs[input];
  for (auto _ : state) {
    std::int32_t total = 0, json = 0;
    const std::int32_t code = parse(reinterpret_cast<const std::uint8_t*>(x12.data()),
                                    static_cast<std::int32_t>(x12.size()), 1, nullptr, 0, setup.output.data(),
                                    static_cast<std::int32_t>(setup.output.size()), &total, &json);
    if (code != expected) {
      state.SkipWithError(("parse returned " + std::to_string(code)).c_str());
      break;
    }
    benchmark::DoNotOptimize(total);
  }
}

// Prints the ratio of the two sizes for one model; false when it is above the allowed one.
bool ReportRatio(const RatioReporter& reporter, const char* what, const std::string& small,
                 const std::string& large, const char* bound) {
  const auto s = reporter.Seconds(small), l = reporter.Seconds(large);
  if (!s || !l) return true;  // filtered run
  const double ratio = *l / *s;
  std::printf("%s: %d LX %.3f ms, %d LX %.3f ms, ratio %.2f (%s)\n", what, kSmall, *s * 1e3, kLarge, *l * 1e3,
              ratio, bound);
  return ratio <= kAllowedRatio;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TheSetup();  // inputs and the twin model before anything is timed
  const std::string small = std::to_string(kSmall), large = std::to_string(kLarge);
  for (const bool selfListing : {true, false}) {
    const std::string model = selfListing ? "SelfListingLoop" : "RepeatingLoop";
    // The refused model gives 501 at the ST; the other one a whole document.
    const std::int32_t expected = selfListing ? 501 : 0;
    benchmark::RegisterBenchmark((model + small).c_str(), BM_Parse, selfListing, 0, expected)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
    benchmark::RegisterBenchmark((model + large).c_str(), BM_Parse, selfListing, 1, expected)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const bool refused = ReportRatio(reporter, "self-listing loop (refused at its ST)", "SelfListingLoop" + small,
                                   "SelfListingLoop" + large, "at most 10");
  ReportRatio(reporter, "repeating loop (parsed whole)", "RepeatingLoop" + small, "RepeatingLoop" + large,
              "for scale: 8 when linear");
  return refused ? 0 : 1;
}
