// Peak memory of a split session above its input's own size, for two inputs
// ten times apart, each split at "ST" through the exported functions in a
// child process of its own so that the peaks do not mix. The session reads
// the caller's X12 in place and hands each transaction set out as it is
// completed, so in mode 1 the larger input must not need more than 1.2
// times the extra memory of the smaller. In mode 2 the validator keeps what
// its structure pass needs of every segment until the end: at most 8 bytes
// per segment above mode 1.
//
// The model is a generated claim-like model written to a temporary folder,
// with a map that points there; mode 2 is measured on the claim input of
// the parse benchmarks (realistic sets that validate cleanly when the
// shared models are there), in both modes.
//
// Usage: split_memory_bench [small size in MB, default 30]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "claim_input.h"
#include "claim_model.h"
#include "model_walker.h"
#include "peak_memory.h"
#include "x12.h"

namespace {

constexpr double kAllowedRatio = 1.2;
constexpr double kAllowedBytesPerSegment = 8;
constexpr const char* kConfig = R"({"split":{"segment_id":"ST"}})";
constexpr const char* kValidatingConfig =
    R"({"split":{"segment_id":"ST"},"validate":{"snip_level":2,"max_errors":2147483647}})";

struct Measure {
  std::size_t inputBytes = 0;
  std::size_t segments = 0;
  long pieces = 0;
  long outputBytes = 0;
  long baseKb = 0;  // resident memory with the input in place, before the session
  long peakKb = 0;  // peak resident memory at the end of the session
  bool peakReset = false;
  double seconds = 0;
  int32_t code = -1;  // the first result code other than 0, or 0
};

// The sets the inputs repeat, the envelope around them, and the map.
struct Material {
  std::string head;
  std::string tail;
  std::vector<std::string> sets;
  std::string map;
  std::filesystem::path scratch;
};

Material MakeMaterial() {
  Material m;
  const std::string model = bench::ClaimModel::Json();
  char dir[] = "/tmp/x12_split_bench_XXXXXX";
  if (!::mkdtemp(dir)) std::abort();
  m.scratch = dir;
  std::ofstream(m.scratch / "claim.json", std::ios::binary) << model;
  m.map = std::string(R"({"maps":{"837:)") + bench::ClaimModel::kVersion +
          R"(":{"type":1,"name":"claim.json","location":")" + m.scratch.string() + R"("}}})";

  bench::ModelWalker walker(model, "837", bench::ClaimModel::kVersion);
  for (std::uint32_t seed = 1; seed <= 16; ++seed) m.sets.push_back(walker.Set(seed, static_cast<int>(seed)));
  m.head = bench::kIsa + walker.Gs();
  m.tail = "GE*1*1~\nIEA*1*000000001~\n";
  return m;
}

// Allocated once at its exact size: building it leaves no peak above it.
std::string Input(const Material& m, std::size_t targetBytes) {
  std::size_t size = m.head.size() + m.tail.size();
  std::size_t count = 0;
  while (size < targetBytes) size += m.sets[count++ % m.sets.size()].size();
  std::string input;
  input.reserve(size);
  input += m.head;
  for (std::size_t n = 0; n < count; ++n) input += m.sets[n % m.sets.size()];
  input += m.tail;
  return input;
}

// The session over the input, the map installed.
Measure Split(const std::string& input, std::int32_t mode, const char* config) {
  Measure m;
  m.inputBytes = input.size();
  for (const char c : input) m.segments += c == '~' ? 1 : 0;
  std::vector<uint8_t> part(1 << 16);
  m.peakReset = x12::bench::ResetPeak();
  // Without a reset the peak so far is the fairest baseline there is.
  m.baseKb = x12::bench::StatusKb(m.peakReset ? "VmRSS" : "VmHWM");
  const auto start = std::chrono::steady_clock::now();
  m.code = start_split(reinterpret_cast<const uint8_t*>(input.data()), static_cast<int32_t>(input.size()), mode,
                       reinterpret_cast<const uint8_t*>(config), static_cast<int32_t>(std::strlen(config)));
  while (m.code == 0) {
    int32_t length = 0, jsonLength = 0;
    uint8_t done = 0;
    m.code = split(&length, &jsonLength, &done);
    if (m.code != 0) break;
    if (part.size() < static_cast<std::size_t>(length)) part.resize(static_cast<std::size_t>(length));
    m.code = get_result(part.data(), length);
    m.outputBytes += length;
    if (done) break;
    ++m.pieces;
  }
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.peakKb = x12::bench::StatusKb("VmHWM");
  return m;
}

Measure SplitInput(const Material& material, std::size_t targetBytes) {
  const std::string input = Input(material, targetBytes);
  const int32_t mapped =
      set_map(reinterpret_cast<const uint8_t*>(material.map.data()), static_cast<int32_t>(material.map.size()));
  if (mapped != 0) {
    Measure m;
    m.code = mapped;
    return m;
  }
  return Split(input, 1, kConfig);
}

void Print(const char* what, const Measure& m) {
  const double mb = static_cast<double>(m.inputBytes) / 1e6;
  std::printf("%s, input %7.1f MB: %8ld pieces, %8.3f s (%6.1f MB/s), resident %8ld kB before, peak %8ld kB, "
              "extra %7ld kB%s\n",
              what, mb, m.pieces, m.seconds, mb / m.seconds, m.baseKb, m.peakKb, m.peakKb - m.baseKb,
              m.peakReset ? "" : " (peak not reset)");
}

double BytesPerSegment(const Measure& validating, const Measure& plain) {
  return static_cast<double>((validating.peakKb - validating.baseKb) - (plain.peakKb - plain.baseKb)) * 1024.0 /
         static_cast<double>(validating.segments);
}

}  // namespace

int main(int argc, char** argv) {
  const double smallMb = argc > 1 ? std::atof(argv[1]) : 30.0;
  if (!(smallMb > 0) || smallMb > 200) {
    std::fprintf(stderr, "usage: %s [small size in MB, at most 200]\n", argv[0]);
    return 2;
  }
  const auto smallBytes = static_cast<std::size_t>(smallMb * 1e6);
  const Material material = MakeMaterial();
  Measure small, large;
  const auto splitting = [&material](std::size_t bytes) { return [&material, bytes] { return SplitInput(material, bytes); }; };
  bool measured = x12::bench::MeasureInChild(splitting(smallBytes), small) &&
                  x12::bench::MeasureInChild(splitting(smallBytes * 10), large);
  std::filesystem::remove_all(material.scratch);

  // Both modes on the claim input, its map installed here for the children.
  const bench::ClaimInput claims = bench::ClaimInput::Prepare(true);
  Measure plain[2], validating[2];
  for (int size = 0; size < 2 && measured; ++size) {
    const std::size_t bytes = size == 0 ? smallBytes : smallBytes * 10;
    measured = x12::bench::MeasureInChild([&] { return Split(claims.Input(bytes), 1, kConfig); }, plain[size]) &&
               x12::bench::MeasureInChild([&] { return Split(claims.Input(bytes), 2, kValidatingConfig); },
                                          validating[size]);
  }
  if (!claims.scratch.empty()) std::filesystem::remove_all(claims.scratch);
  if (!measured) {
    std::fprintf(stderr, "a measuring child failed\n");
    return 1;
  }
  std::printf("mode 1, generated claim-like model:\n");
  Print("mode 1", small);
  Print("mode 1", large);
  std::printf("modes 1 and 2 on the claim input (%s):\n", claims.description.c_str());
  for (int size = 0; size < 2; ++size) {
    Print("mode 1", plain[size]);
    Print("mode 2", validating[size]);
  }
  for (const Measure* m : {&small, &large, &plain[0], &plain[1], &validating[0], &validating[1]})
    if (m->code != 0) {
      std::fprintf(stderr, "a split failed with %d\n", m->code);
      return 1;
    }
  const long smallExtra = small.peakKb - small.baseKb;
  const long largeExtra = large.peakKb - large.baseKb;
  const double ratio = x12::bench::ExtraMemoryRatio(smallExtra, largeExtra);
  std::printf("mode 1: extra memory of the larger input over the smaller: %.2f "
              "(input %.1f times larger; at most %.1f allowed)\n",
              ratio, static_cast<double>(large.inputBytes) / static_cast<double>(small.inputBytes), kAllowedRatio);
  double worst = 0;
  for (int size = 0; size < 2; ++size) {
    const double perSegment = BytesPerSegment(validating[size], plain[size]);
    worst = std::max(worst, perSegment);
    std::printf("mode 2 at %.0f MB: %zu segments, %.2f bytes per segment above mode 1, %.2f in all "
                "(at most %.0f allowed above mode 1)\n",
                static_cast<double>(validating[size].inputBytes) / 1e6, validating[size].segments, perSegment,
                static_cast<double>(validating[size].peakKb - validating[size].baseKb) * 1024.0 /
                    static_cast<double>(validating[size].segments),
                kAllowedBytesPerSegment);
  }
  return ratio <= kAllowedRatio && worst <= kAllowedBytesPerSegment ? 0 : 1;
}
