// What the fuzz targets share: the fixture model map, the options a target
// takes from the first bytes of its input, and the checks of the calling
// protocol that hold for every input. A broken check aborts, which libFuzzer
// reports with the input that broke it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace x12::fuzz {

[[noreturn]] void Fail(const std::string& what);
inline void Expect(bool holds, const std::string& what) {
  if (!holds) Fail(what);
}

// The fuzz input, taken from the front: option bytes first, then the rest.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  std::string_view Rest() const { return {reinterpret_cast<const char*>(data_), size_}; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// How "parse" or a split session runs: the mode (1 translate, 2 validate,
// 3 acknowledge) and, from mode 2 on, the check level of the "validate"
// object and whether its error limit is 1, all from one byte.
struct RunMode {
  std::int32_t mode = 1;
  std::int32_t level = 2;
  bool oneError = false;
  static RunMode From(std::uint8_t byte);
  // A configuration JSON object with the "validate" object of the mode
  // (none in mode 1) and the given members; "" when it would be empty.
  std::string Config(std::string_view members = {}) const;
};

// Installs the map of the fixture models (once per process is enough).
void InstallFixtureMap();
std::string FixturesDir();
std::string ReadFile(const std::string& path);

// Aborts unless text is one well-formed JSON value whose first byte is open.
void ExpectJson(std::string_view text, char open, const char* what);
// Aborts unless text is a validation result of the mode: "errors" (each
// with its numbers, and a message when it has one), "errors_count" its
// length, "data_count", and "ack" (empty, or an interchange) in mode 3 only.
void ExpectValidationResult(std::string_view text, RunMode mode);
// Aborts unless the code has a text of its own in the catalogue.
void ExpectKnownCode(std::int32_t code, const char* what);

// "parse" called as a host calls it: first without an output buffer, then,
// when it asks for one, with a buffer of exactly the length it gave. Checks
// that the second call succeeds with the same lengths and that the JSON is
// well-formed. Returns the code of the first call (0 after both succeed).
struct ParseOutcome {
  std::int32_t code = 0;
  std::string json;    // the translation JSON on success
  std::string result;  // the validation result behind it, in modes 2 and 3
};
ParseOutcome CheckedParse(std::string_view x12, RunMode mode, std::string_view config);

// A split session over x12 with the configuration, run to its end or to its
// first failure; every piece and the last part must be well-formed JSON and
// fetched with their exact lengths. Returns the code that ended it; result
// receives the validation result of the last part in modes 2 and 3.
std::int32_t CheckedSplit(std::string_view x12, RunMode mode, std::string_view config,
                          std::string* result = nullptr);

// "build" called as a host calls it, checked as CheckedParse checks "parse".
struct BuildOutcome {
  std::int32_t code = 0;
  std::string x12;
};
BuildOutcome CheckedBuild(std::string_view json, const char* postfix);

}  // namespace x12::fuzz
