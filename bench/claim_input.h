// The large claim input that the "parse" benchmarks share: transaction sets
// generated from the realistic 837 model when the shared models folder is
// there (X12_MODELS_DIR overrides where it is looked for), else from the
// generated claim-like model, repeated to tens of MB, with the map installed
// that finds the model.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "claim_model.h"
#include "model_walker.h"
#include "x12.h"

namespace bench {

struct ClaimInput {
  std::string description;
  std::string modelJson;
  std::filesystem::path scratch;  // holds a generated model file; removed by the caller
  std::string head;               // ISA and GS
  std::vector<std::string> sets;  // the sets an input repeats
  bool clean = false;             // they validate cleanly at check level `level`
  int level = 2;
  std::string large;              // at least the size asked for
  std::string small;              // one transaction set

  // Builds the input and installs its map; aborts when the map is refused.
  // clean: with the realistic model, sets that also validate cleanly at
  // check level `level` (2 or 4), each copy with a control number of its
  // own under a GE that counts them, so that the input carries no
  // validation error there.
  static ClaimInput Make(std::size_t largeBytes, bool clean = false, int level = 2) {
    ClaimInput s = Prepare(clean, level);
    s.large = s.Input(largeBytes);
    return s;
  }

  // Everything but the large input.
  static ClaimInput Prepare(bool clean, int level = 2) {
    ClaimInput s;
    std::filesystem::path folder = SharedModelsDir();
    std::string file = "837.5010.X222.A1.json";
    s.modelJson = ReadFile(folder / file);
    std::string version = "005010X222A1";
    if (!s.modelJson.empty()) {
      s.description = "realistic model " + (folder / file).string();
    } else {
      s.modelJson = ClaimModel::Json();
      char dir[] = "/tmp/x12_parse_bench_XXXXXX";
      if (!::mkdtemp(dir)) std::abort();
      s.scratch = dir;
      folder = s.scratch;
      file = "claim.json";
      std::ofstream(folder / file, std::ios::binary) << s.modelJson;
      version = ClaimModel::kVersion;
      s.description = "generated claim-like model (" + (folder / file).string() + ")";
    }
    const std::string map = R"({"maps":{"837:)" + version + R"(":{"type":1,"name":")" + file +
                            R"(","location":")" + folder.string() + R"("}}})";
    if (set_map(reinterpret_cast<const std::uint8_t*>(map.data()), static_cast<std::int32_t>(map.size())) != 0)
      std::abort();

    // The generated model admits no set that validates cleanly.
    s.clean = clean && s.scratch.empty();
    WalkerOptions options;
    options.validates = s.clean;
    options.level = s.level = level;
    ModelWalker walker(s.modelJson, "837", version, options);
    for (std::uint32_t seed = 1; seed <= 16; ++seed) s.sets.push_back(walker.Set(seed, static_cast<int>(seed)));
    s.head = kIsa + walker.Gs();
    s.small = s.head + walker.Set(99, 1) + "GE*1*1~\nIEA*1*000000001~\n";
    if (s.clean) s.description += ", sets that validate cleanly at check level " + std::to_string(level);
    return s;
  }

  // The sets repeated to at least targetBytes, allocated once at its exact
  // size, so that building it leaves no peak above it.
  std::string Input(std::size_t targetBytes) const {
    const auto copy = [&](std::size_t n) {
      const std::string& set = sets[n % sets.size()];
      return clean ? Renumbered(set, n + 1) : set;
    };
    std::size_t size = head.size(), count = 0;
    while (size < targetBytes) size += copy(count++).size();
    const std::string tail = "GE*" + std::to_string(clean ? count : 1) + "*1~\nIEA*1*000000001~\n";
    std::string input;
    input.reserve(size + tail.size());
    input += head;
    for (std::size_t n = 0; n < count; ++n) input += copy(n);
    input += tail;
    return input;
  }

  // The set with ST02 and SE02 set to the number (nine digits).
  static std::string Renumbered(const std::string& set, std::size_t number) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%09zu", number);
    // "ST*837*nnnn*...~" first, "SE*count*nnnn~" last.
    const std::size_t st = set.find('*', 3) + 1;
    const std::size_t stEnd = set.find_first_of("*~", st);
    const std::size_t se = set.rfind("SE*");
    const std::size_t seNumber = set.find('*', se + 3) + 1;
    const std::size_t seEnd = set.find('~', seNumber);
    return set.substr(0, st) + digits + set.substr(stEnd, seNumber - stEnd) + digits + set.substr(seEnd);
  }

 private:
  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
  }

  static std::filesystem::path SharedModelsDir() {
    if (const char* dir = std::getenv("X12_MODELS_DIR")) return dir;
    return X12_SHARED_MODELS_DIR;
  }
};

}  // namespace bench
