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

#include "parse_calls.h"
#include "translation/errors_list.h"

namespace x12 {
namespace {

using testing::Fixture;

const char* const kSeeds[] = {"po850_basic.x12",        "po850_repeats.x12",      "po850_missing_se.x12",
                              "po850_two_interchanges.x12", "po850_st_without_se.x12", "po850_then_claim837.x12",
                              "claim837_nested_hl.x12", "unordered_any_order.x12", "po850_escaped_text.x12"};

// Bytes that matter to a reader: the separators, line breaks, NUL, the
// first byte of a multi-byte character, and letters of envelope tags.
const char kInteresting[] = {'*', '~', ':', '^', '\r', '\n', ' ', '\0', '\xc3', '\xf0', '\xff', 'S', 'T', 'E',
                             'G', 'I', 'A', 's', 't'};

std::string Mutate(std::string input, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int e = 0; e < edits && !input.empty(); ++e) {
    const std::size_t at = random() % input.size();
    switch (random() % 7) {
      case 0:  // one byte changed
        input[at] = kInteresting[random() % sizeof kInteresting];
        break;
      case 1:  // one byte inserted
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), kInteresting[random() % sizeof kInteresting]);
        break;
      case 2:  // a range deleted
        input.erase(at, 1 + random() % 40);
        break;
      case 3:  // a range repeated, as a segment or loop occurs again
        input.insert(at, input.substr(at, 1 + random() % 80));
        break;
      case 4:  // cut short
        input.resize(at);
        break;
      case 5:  // a random byte
        input[at] = static_cast<char>(random());
        break;
      default: {  // a piece moved elsewhere
        const std::string piece = input.substr(at, 1 + random() % 60);
        input.erase(at, piece.size());
        input.insert(random() % (input.size() + 1), piece);
      }
    }
  }
  return input;
}

void ExpectSound(const std::string& input, std::int32_t mode, simdjson::dom::parser& json) {
  const testing::ParseCall call = testing::Parse(input, mode);
  ASSERT_TRUE(call.code == 0 || call.code == 1 || ErrorsList::FindMessage(call.code) != nullptr)
      << "code " << call.code;
  if (call.code != 0) return;
  ASSERT_EQ(call.output.size(), static_cast<std::size_t>(call.total));
  // Modes 2 and 3: the validation result stands behind the translation.
  const std::size_t translation = mode == 1 ? call.output.size() : static_cast<std::size_t>(call.json);
  if (mode == 1) ASSERT_EQ(call.json, 0);
  ASSERT_LE(translation, call.output.size());
  simdjson::dom::element document;
  ASSERT_EQ(json.parse(call.output.substr(0, translation)).get(document), simdjson::SUCCESS) << call.output;
  ASSERT_TRUE(document.is_array());
  if (mode == 1) return;
  simdjson::dom::element result;
  ASSERT_EQ(json.parse(call.output.substr(translation)).get(result), simdjson::SUCCESS) << call.output;
  ASSERT_TRUE(result["errors"].is_array());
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
  const std::string head = Fixture("x12/po850_basic.x12").substr(0, 106);
  const std::string alphabet = "*~:^\r\n 0123456789ABCDEGHILMNOPSTXYZst";
  for (int i = 0; i < 400; ++i) {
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
