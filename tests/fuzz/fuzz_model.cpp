// Any bytes as a model file, read through a map entry the way every model
// is read: "parse" of fixture purchase orders whose key the entry names.
// Every model's first message is filed under the key asked for, so any
// model can serve them. The first byte gives the mode and the input.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "fuzz_checks.h"
#include "x12.h"

using namespace x12::fuzz;

namespace {

std::string folder;
std::string inputs[3];

void RemoveFolder() {
  std::remove((folder + "/model.json").c_str());
  rmdir(folder.c_str());
}

void WriteModel(std::string_view bytes) {
  const std::string path = folder + "/model.json";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Fail("cannot write " + path);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) Fail("cannot write " + path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/x12-fuzz-model-XXXXXX";
  if (mkdtemp(pattern) == nullptr) Fail("cannot make a folder for the model");
  folder = pattern;
  std::atexit(RemoveFolder);
  const std::string map = R"({"maps":{"850:004010":{"type":1,"name":"model.json","location":")" + folder + "\"}}}";
  if (set_map(reinterpret_cast<const std::uint8_t*>(map.data()), static_cast<std::int32_t>(map.size())) != 0)
    Fail("the model map is refused");
  const char* names[] = {"po850_basic.x12", "po850_repeats.x12", "po850_two_interchanges.x12"};
  for (std::size_t i = 0; i < std::size(names); ++i) inputs[i] = ReadFile(FixturesDir() + "/x12/" + names[i]);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const std::uint8_t options = input.Byte();
  const RunMode mode = RunMode::From(options);
  WriteModel(input.Rest());
  CheckedParse(inputs[options / 12 % std::size(inputs)], mode, mode.Config());
  return 0;
}
