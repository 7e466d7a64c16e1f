// Mutated and random inputs through "parse": every call ends with a code of
// the catalogue, and every translation it returns is well-formed JSON whose
// lengths agree with what was written. (The suite also runs under the
// address and undefined-behaviour sanitizers.)
#include <gtest/gtest.h>
#include <simdjson.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "mutated_inputs.h"
#include "parse_calls.h"
#include "translation/errors_list.h"

namespace x12 {
namespace {

using testing::Fixture;
using testing::kSeeds;
using testing::Mutate;

// Feeds altered fixtures and generated bytes to "parse" and judges each result with one shared
// function. Both tests install the map first and seed their generator with a constant, so a
// failure can be repeated. A fatal assertion leaves only this function, which is why the loops ask
// HasFatalFailure, print the input and stop.
void ExpectSound(const std::string& input, std::int32_t mode, simdjson::dom::parser& json) {
  const testing::ParseCall call = testing::Parse(input, mode);
  ASSERT_TRUE(call.code == 0 || call.code == 1 || ErrorsList::FindMessage(call.code) != nullptr)
      << "code " << call.code;
  if (call.code != 0) return;
  // The output was sized by the first call and total rewritten by the second, so a difference
  // means the two calls disagree.
  ASSERT_EQ(call.output.size(), static_cast<std::size_t>(call.total));
  // Modes 2 and 3: the validation result stands behind the translation.
  const std::size_t translation = mode == 1 ? call.output.size() : static_cast<std::size_t>(call.json);
  if (mode == 1) {
    ASSERT_EQ(call.json, 0);
  }
  // Keeps the substr calls below in range; a start past the end would throw.
  ASSERT_LE(translation, call.output.size());
  simdjson::dom::element document;
  ASSERT_EQ(json.parse(call.output.substr(0, translation)).get(document), simdjson::SUCCESS) << call.output;
  ASSERT_TRUE(document.is_array());
  if (mode == 1) return;
  // Parsing again with the same parser invalidates document, so its check has to come first.
  simdjson::dom::element result;
  ASSERT_EQ(json.parse(call.output.substr(translation)).get(result), simdjson::SUCCESS) << call.output;
  ASSERT_TRUE(result["errors"].is_array());
  // In mode 2 the key must be absent: the failed lookup makes is_string false.
  ASSERT_EQ(result["ack"].is_string(), mode == 3);
}

TEST(ParseExportFuzzTest, MutatedFixtureInputsGiveACodeAndWellFormedJson) {
  ASSERT_EQ(testing::SetMap(testing::FixtureMap()), 0);
  std::mt19937 random(20240115);
  simdjson::dom::parser json;
  for (const char* seed : kSeeds) {
    SCOPED_TRACE(seed);
    const std::string input = Fixture(std::string("x12/") + seed);
    for (int i = 0; i < 300; ++i) {
      const std::string mutated = Mutate(input, random);
      ExpectSound(mutated, 1 + static_cast<std::int32_t>(random() % 3), json);
      if (::testing::Test::HasFatalFailure()) {
        ADD_FAILURE() << "input: " << mutated;
        return;
      }
    }
  }
}

TEST(ParseExportFuzzTest, RandomBytesBehindAnIsaGiveACode) {
  ASSERT_EQ(testing::SetMap(testing::FixtureMap()), 0);
  std::mt19937 random(7);
  simdjson::dom::parser json;
  // An ISA segment has a fixed length, 106 characters with its terminator.
  const std::string head = Fixture("x12/po850_basic.x12").substr(0, 106);
  const std::string alphabet = "*~:^\r\n 0123456789ABCDEGHILMNOPSTXYZst";
  for (int i = 0; i < 400; ++i) {
    // Every fourth input lacks the header. Odd rounds add raw bytes, even ones letters of the
    // alphabet: 0 is alphabet alone, 1 raw behind the ISA, 2 alphabet behind it.
    std::string input = i % 4 == 0 ? std::string() : head;
    const std::size_t length = random() % 600;
    for (std::size_t n = 0; n < length; ++n)
      input += i % 2 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
    if (input.empty()) input = "~";
    ExpectSound(input, 1, json);
    if (::testing::Test::HasFatalFailure()) {
      ADD_FAILURE() << "input: " << input;
      return;
    }
  }
}

}  // namespace
}  // namespace x12
