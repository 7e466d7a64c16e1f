// "parse" and "build" as a host calls them: the size query (no buffer),
// then the fill into a buffer that is already resident. On a large
// generated 837 and 850 input (the shared models when they are there, else
// the generated claim-like model alone), beside a baseline timed in the
// same rounds: a memchr split of the input into segments and elements that
// writes a naive JSON array of them into fresh memory. Each figure is the
// fastest of several interleaved rounds, so that a busy machine slows all of
// them alike. Also the peak memory of one fill beyond the caller's buffers,
// modes 2 and 3 against mode 1, and small parses of one set (60 KB and about
// 2 KB) whose model is large, beside the model's binding and a bare simdjson
// parse of its file.
//
//   X12_BENCH_MB (default 100): size of each large input
//   X12_BENCH_ROUNDS (default 3): rounds per figure
//   X12_MODELS_DIR: where the shared models are
//   X12_BENCH_SMALL_ONLY (set): only the small parses and the binding
#include <simdjson.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "claim_model.h"
#include "model/fset_context.h"
#include "model_walker.h"
#include "naive_json.h"
#include "peak_memory.h"
#include "x12.h"

namespace {

struct Input {
  std::string name;
  std::string model;  // the model file's JSON
  std::string large;
  std::string small;  // one transaction set
  std::string tiny;   // one transaction set of about 2 KB
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

std::size_t EnvNumber(const char* name, std::size_t fallback) {
  const char* text = std::getenv(name);
  return text && std::atol(text) > 0 ? static_cast<std::size_t>(std::atol(text)) : fallback;
}

std::filesystem::path SharedModelsDir() {
  if (const char* dir = std::getenv("X12_MODELS_DIR")) return dir;
  return X12_SHARED_MODELS_DIR;
}

const auto* Bytes(const std::string& text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }
std::int32_t Length(const std::string& text) { return static_cast<std::int32_t>(text.size()); }

std::int32_t Parse(const std::string& input, int mode, std::uint8_t* output, std::int32_t capacity,
                   std::int32_t* total) {
  std::int32_t json = 0;
  return parse(Bytes(input), Length(input), mode, nullptr, 0, output, capacity, total, &json);
}

Input Generate(std::string name, std::string model, const char* type, const char* version, const char* gs01,
               std::size_t bytes, bool validates) {
  bench::WalkerOptions options;
  options.validates = validates;
  options.functionalId = gs01;
  bench::ModelWalker walker(model, type, version, options);
  std::vector<std::string> sets;
  for (std::uint32_t seed = 1; seed <= 16; ++seed) sets.push_back(walker.Set(seed, static_cast<int>(seed)));
  const std::string head = bench::kIsa + walker.Gs();
  const std::string tail = "GE*1*1~\nIEA*1*000000001~\n";
  Input input{std::move(name), std::move(model), head, head + walker.Set(99, 1) + tail, {}};
  // The tiny set: loops once each, the seed whose set comes nearest 2 KB.
  bench::WalkerOptions once = options;
  once.maxInstances = 1;
  bench::ModelWalker single(input.model, type, version, once);
  std::string nearest;
  const auto distance = [](const std::string& set) {
    return set.size() > 2048 ? set.size() - 2048 : 2048 - set.size();
  };
  for (std::uint32_t seed = 1; seed <= 64; ++seed) {
    std::string set = single.Set(seed, 1);
    if (nearest.empty() || distance(set) < distance(nearest)) nearest = std::move(set);
  }
  input.tiny = head + nearest + tail;
  for (std::size_t n = 0; input.large.size() < bytes; ++n) input.large += sets[n % sets.size()];
  input.large += tail;
  return input;
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of rounds runs of each piece of work, the pieces interleaved.
std::vector<double> Fastest(std::size_t rounds, const std::vector<std::function<void()>>& work) {
  std::vector<double> best(work.size(), 1e300);
  for (std::size_t r = 0; r < rounds; ++r)
    for (std::size_t k = 0; k < work.size(); ++k) best[k] = std::min(best[k], Seconds(work[k]));
  return best;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "failed: %s\n", what);
  std::exit(1);
}

void MapModels(const std::vector<std::pair<std::string, std::filesystem::path>>& entries) {
  std::string map = R"({"maps":{)";
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (k) map += ',';
    map += '"' + entries[k].first + R"(":{"type":1,"name":")" + entries[k].second.filename().string() +
           R"(","location":")" + entries[k].second.parent_path().string() + R"("})";
  }
  map += "}}";
  Check(set_map(Bytes(map), Length(map)) == 0, "set_map");
}

struct PeakResult {
  long extraKb = -1;
};

void Large(const Input& input, std::size_t rounds) {
  const double mb = static_cast<double>(input.large.size()) / 1e6;
  std::int32_t total = 0;
  Check(Parse(input.large, 1, nullptr, 0, &total) == 1, "size query");
  std::vector<std::uint8_t> output(static_cast<std::size_t>(total));
  std::int32_t total2 = 0, total3 = 0;
  Check(Parse(input.large, 2, nullptr, 0, &total2) == 1 && Parse(input.large, 3, nullptr, 0, &total3) == 1,
        "size query, modes 2 and 3");
  std::vector<std::uint8_t> output2(static_cast<std::size_t>(total2)), output3(static_cast<std::size_t>(total3));
  Check(Parse(input.large, 1, output.data(), total, &total) == 0, "fill");
  const std::string json(reinterpret_cast<const char*>(output.data()), output.size());
  const auto* jsonBytes = reinterpret_cast<const std::uint8_t*>(json.data());
  std::int32_t x12Length = 0;
  Check(build(jsonBytes, Length(json), nullptr, nullptr, 0, &x12Length) == 1, "build size query");
  std::vector<std::uint8_t> x12(static_cast<std::size_t>(x12Length));

  std::int32_t t = 0;
  const std::vector<double> best = Fastest(
      rounds,
      {[&] {
         std::string out;
         out.reserve(input.large.size() * 2);
         NaiveJson(input.large, out);
         Check(out.size() > 2, "baseline");
       },
       [&] { Check(Parse(input.large, 1, nullptr, 0, &t) == 1, "size query"); },
       [&] { Check(Parse(input.large, 1, output.data(), total, &t) == 0, "fill"); },
       [&] { Check(build(jsonBytes, Length(json), nullptr, nullptr, 0, &t) == 1, "build size query"); },
       [&] { Check(build(jsonBytes, Length(json), nullptr, x12.data(), x12Length, &t) == 0, "build fill"); },
       [&] { Check(Parse(input.large, 2, output2.data(), total2, &t) == 0, "fill, mode 2"); },
       [&] { Check(Parse(input.large, 3, output3.data(), total3, &t) == 0, "fill, mode 3"); }});
  const double baseline = best[0], size = best[1], fill = best[2], buildSize = best[3], buildFill = best[4];

  // Peak memory of a fill beyond the caller's input and output, which are resident.
  PeakResult peak;
  x12::bench::MeasureInChild(
      [&] {
        PeakResult r;
        std::int32_t n = 0;
        // The child's copy of the output, made its own before measuring.
        std::memset(output.data(), 0, output.size());
        const long before = x12::bench::StatusKb("VmRSS");
        if (!x12::bench::ResetPeak()) return r;
        if (Parse(input.large, 1, output.data(), total, &n) != 0) return r;
        r.extraKb = x12::bench::StatusKb("VmHWM") - before;
        return r;
      },
      peak);

  const double x12Mb = static_cast<double>(x12Length) / 1e6;
  std::printf("\n%s: %.1f MB of X12, %.2f JSON bytes per input byte\n", input.name.c_str(), mb,
              static_cast<double>(total) / static_cast<double>(input.large.size()));
  std::printf("  baseline (memchr split + naive JSON): %.0f ms, %.0f MB/s\n", baseline * 1e3, mb / baseline);
  std::printf("  parse mode 1: size query %.0f ms, fill %.0f ms (%.0f MB/s), both %.0f ms\n", size * 1e3,
              fill * 1e3, mb / fill, (size + fill) * 1e3);
  std::printf("  [1] parse size query / fill: %.2f (target at most 0.50)\n", size / fill);
  std::printf("  [2] parse fill against the baseline: %.2f (target at least 0.50); size query and fill: %.2f\n",
              baseline / fill, baseline / (size + fill));
  if (peak.extraKb >= 0)
    std::printf("  [3] peak memory of a fill beyond the caller's buffers: %.1f MB, %.1f%% of the output (target at most 10%%)\n",
                static_cast<double>(peak.extraKb) / 1e3, 100.0 * peak.extraKb * 1e3 / static_cast<double>(total));
  std::printf("  build: size query %.0f ms, fill %.0f ms; [1] size query / fill: %.2f (target at most 0.50)\n",
              buildSize * 1e3, buildFill * 1e3, buildSize / buildFill);
  // The document's X12 is the input "parse" reads, a line break after each
  // segment. "build" writes the same segments back without them, so its own
  // bytes are 2-3% fewer: both ratios are shown, the stricter second.
  std::printf("  [4] MB/s of the document's X12: build fill %.0f against parse fill %.0f (%.2f); size query and fill: %.0f against %.0f (%.2f) (target at least 1)\n",
              mb / buildFill, mb / fill, fill / buildFill, mb / (buildSize + buildFill), mb / (size + fill),
              (size + fill) / (buildSize + buildFill));
  std::printf("      counting the X12 that build writes (%.1f MB): build fill %.0f MB/s (%.2f); size query and fill %.0f MB/s (%.2f)\n",
              x12Mb, x12Mb / buildFill, (x12Mb / buildFill) / (mb / fill), x12Mb / (buildSize + buildFill),
              (x12Mb / (buildSize + buildFill)) / (mb / (size + fill)));
  std::printf("  [6] fill, mode 2 / mode 1: %.2f; mode 3 / mode 1: %.2f\n", best[5] / fill, best[6] / fill);
}

void Small(const Input& input, std::size_t rounds) {
  std::vector<std::uint8_t> output(1u << 20);
  const simdjson::padded_string padded(input.model);
  simdjson::dom::parser parser;
  std::int32_t t = 0;
  constexpr int kCalls = 50;
  const auto parses = [&](const std::string& set) {
    return [&, text = &set] {
      for (int k = 0; k < kCalls; ++k)
        Check(Parse(*text, 1, output.data(), static_cast<std::int32_t>(output.size()), &t) == 0, "small parse");
    };
  };
  const std::vector<double> best = Fastest(
      rounds * 2, {parses(input.small), parses(input.tiny),
                   [&] {
                     for (int k = 0; k < kCalls; ++k) Check(x12::FSetContext::FSet(input.model) != nullptr, "binding");
                   },
                   [&] {
                     for (int k = 0; k < kCalls; ++k) Check(parser.parse(padded).error() == simdjson::SUCCESS, "simdjson");
                   }});
  const double small = best[0] / kCalls, tiny = best[1] / kCalls, binding = best[2] / kCalls,
               bare = best[3] / kCalls;
  std::printf("\n%s, %.0f KB model: small parse of one set of %.1f KB %.2f ms; of %.1f KB %.2f ms "
              "(target at most 1.0 ms for about 2 KB)\n",
              input.name.c_str(), static_cast<double>(input.model.size()) / 1e3,
              static_cast<double>(input.small.size()) / 1e3, small * 1e3,
              static_cast<double>(input.tiny.size()) / 1e3, tiny * 1e3);
  std::printf("  [5] model binding %.2f ms against a bare simdjson parse of the file %.2f ms: %.2f (target at most 1.3)\n",
              binding * 1e3, bare * 1e3, binding / bare);
}

}  // namespace

int main() {
  const bool smallOnly = std::getenv("X12_BENCH_SMALL_ONLY") != nullptr;
  const std::size_t bytes = smallOnly ? 0 : EnvNumber("X12_BENCH_MB", 100) << 20;
  const std::size_t rounds = EnvNumber("X12_BENCH_ROUNDS", 3);
  const std::filesystem::path folder = SharedModelsDir();
  const std::filesystem::path claims = folder / "837.5010.X222.A1.json", orders = folder / "850.4010.X12.json";
  std::vector<Input> inputs;
  std::filesystem::path scratch;
  if (std::filesystem::exists(claims) && std::filesystem::exists(orders)) {
    MapModels({{"837:005010X222A1", claims}, {"850:004010", orders}});
    inputs.push_back(Generate("837P, realistic model", ReadFile(claims), "837", "005010X222A1", "HC", bytes, true));
    inputs.push_back(Generate("850, realistic model", ReadFile(orders), "850", "004010", "PO", bytes, true));
  } else {
    std::printf("the shared models are not in %s: the generated claim-like model only\n", folder.c_str());
    char dir[] = "/tmp/x12_host_calls_bench_XXXXXX";
    Check(mkdtemp(dir) != nullptr, "scratch folder");
    scratch = dir;
    const std::string model = bench::ClaimModel::Json();
    std::ofstream(scratch / "claim.json", std::ios::binary) << model;
    MapModels({{std::string("837:") + bench::ClaimModel::kVersion, scratch / "claim.json"}});
    inputs.push_back(Generate("generated claim-like model", model, "837", bench::ClaimModel::kVersion, "HC", bytes,
                              false));
  }
  if (!smallOnly)
    for (const Input& input : inputs) Large(input, rounds);
  Small(inputs.front(), rounds);
  if (!scratch.empty()) std::filesystem::remove_all(scratch);
  return 0;
}
