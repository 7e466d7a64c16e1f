// Helpers of the tests that call "set_map" and "parse" as a host does: the
// map of the fixture models, fixture files, and a parse with the two-call
// length protocol.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "x12.h"

namespace x12::testing {

inline std::string Fixture(const std::string& path) {
  std::ifstream in(std::string(X12_FIXTURES_DIR) + "/" + path, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The three fixture models under the keys their inputs ask for; key837 may
// spell the 837 key in another letter case, which finds the same entry.
inline std::string FixtureMap(std::string_view key837 = "837:005010X222A1") {
  const std::string folder = std::string(X12_FIXTURES_DIR) + "/models";
  return R"({"maps":{"850:004010":{"type":1,"name":"po850.json","location":")" + folder + R"("},")" +
         std::string(key837) + R"(":{"type":1,"name":"claim837.json","location":")" + folder +
         R"("},"840:004010":{"type":1,"name":"unordered.json","location":")" + folder + R"("}}})";
}

inline std::int32_t SetMap(const std::string& json) {
  return set_map(reinterpret_cast<const std::uint8_t*>(json.data()), static_cast<std::int32_t>(json.size()));
}

struct ParseCall {
  std::int32_t code = -1;
  std::string output;  // what the second call wrote
  std::int32_t total = -1;
  std::int32_t json = -1;
  friend bool operator==(const ParseCall&, const ParseCall&) = default;
};

// Asks for the lengths, then parses again into a buffer of exactly that size.
inline ParseCall Parse(std::string_view input, std::int32_t mode = 1, std::string_view config = {}) {
  ParseCall call;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
  const auto* configBytes = config.empty() ? nullptr : reinterpret_cast<const std::uint8_t*>(config.data());
  call.code = parse(bytes, static_cast<std::int32_t>(input.size()), mode, configBytes,
                    static_cast<std::int32_t>(config.size()), nullptr, 0, &call.total, &call.json);
  if (call.code != 1) return call;
  call.output.assign(static_cast<std::size_t>(call.total), '\0');
  call.code = parse(bytes, static_cast<std::int32_t>(input.size()), mode, configBytes,
                    static_cast<std::int32_t>(config.size()), reinterpret_cast<std::uint8_t*>(call.output.data()),
                    call.total, &call.total, &call.json);
  return call;
}

}  // namespace x12::testing
