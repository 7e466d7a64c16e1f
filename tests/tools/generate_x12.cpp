// Writes one generated interchange to standard output: one functional group
// of transaction sets walked from a model file, each of which parses and
// validates cleanly at check level 2 (or LEVEL). The same arguments always
// give the same bytes.
//
//   x12_generate MODEL_FILE ST01 VERSION SEED COUNT [GS01 [MAX_INSTANCES [LEVEL]]]
//
// VERSION is what GS08 (and ST03, where the model's ST has one) carries;
// GS01 defaults to HC; MAX_INSTANCES bounds the instances of every
// repeating loop (default 2); LEVEL 4 keeps the syntax rules too.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "bench/model_walker.h"

int main(int argc, char** argv) {
  if (argc < 6 || argc > 9) {
    std::cerr << "usage: " << argv[0] << " MODEL_FILE ST01 VERSION SEED COUNT [GS01 [MAX_INSTANCES [LEVEL]]]\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 2;
  }
  const std::string model((std::istreambuf_iterator<char>(in)), {});
  try {
    bench::WalkerOptions options;
    options.validates = true;
    options.maxInstances = argc > 7 ? std::stoi(argv[7]) : 2;
    options.level = argc > 8 ? std::stoi(argv[8]) : 2;
    if (argc > 6) options.functionalId = argv[6];
    bench::ModelWalker walker(model, argv[2], argv[3], options);
    const auto seed = static_cast<std::uint32_t>(std::stoul(argv[4]));
    const int count = std::stoi(argv[5]);
    std::string out = bench::kIsa + walker.Gs();
    for (int n = 1; n <= count; ++n) out += walker.Set(seed + static_cast<std::uint32_t>(n - 1), n);
    out += "GE*" + std::to_string(count) + "*1~\nIEA*1*000000001~\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
  } catch (const std::exception& e) {
    std::cerr << argv[0] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
