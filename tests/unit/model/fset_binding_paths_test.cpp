// The two ways a model file is bound, held side by side: whatever the
// direct read takes must bind to the same model through the checked DOM
// read, on the fixture models and on thousands of mutations of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/envelope_model.h"
#include "model/fset_context.h"
#include "model_dump.h"
#include "model_test_util.h"

namespace x12 {
namespace {

// How the checked read ends: the model's dump, "null", or the refusal.
std::string Checked(const std::string& json) {
  try {
    const auto model = FSetContext::FSetChecked(json);
    return model ? testing::DumpModel(*model) : "null";
  } catch (const std::exception& e) {
    return std::string("refused: ") + e.what();
  }
}

// The direct read either gives way or binds what the checked read binds.
void ExpectAgree(const std::string& json) {
  const auto direct = FSetContext::FSetDirect(json);
  if (direct) {
    EXPECT_EQ(testing::DumpModel(*direct), Checked(json)) << json;
  }
}

std::vector<std::string> Models() {
  std::vector<std::string> models{std::string(kEnvelopeModel)};
  for (const char* name : {"po850.json", "claim837.json", "checks861.json", "unordered.json", "occurrence.json",
                           "self_listing.json"})
    models.push_back(testing::ReadFixture(name));
  return models;
}

TEST(FSetBindingPathsTest, ModelFilesBindDirectlyAndAlike) {
  for (const std::string& json : Models()) {
    const auto direct = FSetContext::FSetDirect(json);
    ASSERT_NE(direct, nullptr) << json.substr(0, 80);
    EXPECT_EQ(testing::DumpModel(*direct), Checked(json));
    EXPECT_EQ(testing::DumpModel(*FSetContext::FSet(json)), testing::DumpModel(*direct));
  }
}

TEST(FSetBindingPathsTest, EdgesOfThePlainForm) {
  const std::string cases[] = {
      // Taken directly.
      R"({"OrdinalIndex":-2147483648})",
      R"({"OrdinalIndex":2147483647})",
      R"({"OrdinalIndex":-0})",
      " \t\r\n{ \"Terms\" : { \"+07\" : { \"U\" : \"\xC3\xA9\" , \"D\" : null } } } \n",
      R"({"Codes":{"1":{"C":"a","C":"b"}},"Codes":{"1":{"P":"x"},"2":{}}})",
      R"({"Segments":{"1":{"Rules":["a","b","a","c","d","e","f","g","h","i","j","k","l","m","n","o","p","q","a","r","q"]}}})",
      R"({"Messages":{"k":{"S":[1]},"k":{"S":null,"Type":"x"}},"Rules":[{"SubRules":[{"Elements":[]}]}]})",
      R"({"Format":"X12","Extra":null,"Terms":{"1":{"Extra":"x"}}})",
      R"({"Groups":{"1":{"S":[0,-1,2147483647]}}})",
      // Terms in the written form, and ones that leave it part way.
      R"({"Terms":{"1":{"Id":-7,"L":2,"T":5,"O":1,"P":-1,"U":"M","R":">1","D":null,"PId":0},)"
      R"("2":{"Id":1,"L":2,"T":5,"O":2,"P":1,"U":"O","R":"1","D":"x","PId":1,"Id":9},)"
      R"("3":{"Id":1,"L":2,"T":5,"O":3,"P":1,"U":"M","R":"1","D":"y","PId":4 },)"
      R"("5":{"Id":1,"L":2,"T":6,"O":5,"P":1,"U":"é","D":"z","R":"1","PId":1},)"
      R"("6":{"Id":1,"L":2,"T":6,"O":6,"P":1,"U":"M","R":null,"D":"w"},"7":{"Id":1},"8":{},)"
      R"("1":{"Id":2,"L":3,"T":2,"O":1,"P":2,"U":"O","R":"2","D":"u","PId":3}}})",
      R"({"Segments":{"1":{"Tag":"ST","FC":-5,"SC":0,"Rules":["P0102","P0102","C0304"],"SeqC":null,"S":[1,2]},)"
      R"("2":{"Tag":"AA","FC":0,"SC":1,"Rules":null,"SeqC":"1,2","S":null},"3":{"Tag":"B","FC":0,"SC":0,)"
      R"("Rules":[],"SeqC":null,"S":[],"Tag":"C"},"4":{"Tag":"D","FC":0},"5":{"SC":1,"Tag":"E"},)"
      R"("6":{"Tag":"F","FC":1,"SC":2,"Rules":["a"],"SeqC":null,"S":[3] }},)"
      R"("Elements":{"1":{"Tag":"I01","Min":0,"Max":9,"T":"X12_ID"},"2":{"Tag":"I02","Min":1,"Max":2,"T":null},)"
      R"("3":{"Tag":"I03","Min":1,"Max":2,"T":"x","Min":5},"4":{"T":"y","Tag":"z"},"1":{"Tag":null,"Min":3,"Max":4,"T":"w"}}})",
      R"({"Segments":{"1":{"Tag":"ST","FC":1,"SC":0,"Rules":[1],"SeqC":null,"S":[1,2]}}})",
      R"({"Elements":{"1":{"Tag":"I01","Min":0,"Max":9.5,"T":"X12_ID"}}})",
      R"({"Terms":{"4":{"Id":1,"L":2,"T":6,"O":4,"P":1,"U":"\u00e9","R":"1","D":"z","PId":1}}})",
      R"({"Terms":{"9":{"Id":1,"L":2,"T":6,"O":9,"P":1,"U":"M","R":"1","D":"v","PId":1,"Extra":[]}}})",
      R"({"Terms":{"1":{"Id":1,"L":2,"T":5,"O":1,"P":-1,"U":"MM","R":"1","D":null,"PId":0}}})",
      R"({"Terms":{"1":{"Id":1,"L":2,"T":5,"O":1,"P":-1,"U":"M","R":"1","D":"a\"b","PId":0}}})",
      R"({"Terms":{"1":{"Id":1,"L":2,"T":5,"O":1,"P":-1,"U":"M","R":"1","D":null,"PId":0.5}}})",
      // Given way to the checked read, which takes or refuses them.
      R"({"OrdinalIndex":2147483648})",
      R"({"OrdinalIndex":-2147483649})",
      R"({"OrdinalIndex":01})",
      R"({"OrdinalIndex":1.0})",
      R"({"OrdinalIndex":1e2})",
      R"({"OrdinalIndex":12345678901})",
      R"({"OrdinalIndex":-})",
      R"({"Terms":{"1":{"D":"a\"b"}}})",
      R"({"Terms":{"1":{"D":"\u0041"}}})",
      R"({"T\u0065rms":{}})",
      R"({"Extra":true})",
      R"({"Extra":[1]})",
      R"({"Extra":{"a":1}})",
      R"({"Extra":1.5})",
      "{\"Terms\":{\"1\":{\"D\":\"a\x01\"}}}",
      "{\"Terms\":{\"1\":{\"D\":\"\xC3\x28\"}}}",
      "\xEF\xBB\xBF{}",
      "{} {}",
      "{}x",
      std::string("{}\0", 3),
      "{\"a\":1}\f",
      "null",
      "",
      "{",
      "{\"Terms\":{\"1\":{\"D\":\"abc",
      "{\"Terms\":{\"1\":{\"D\":nul}}}",
      "{\"Terms\":{\"1\":{\"D\":nulls}}}",
      "{\"Groups\":{\"1\":{\"S\":[1,]}}}",
      "{\"Groups\":{\"1\":{\"S\":[1 2]}}}",
      "{\"Groups\":{\"1\":{\"S\":[1],}}}",
      "{\"Groups\" {}}",
  };
  for (const std::string& json : cases) ExpectAgree(json);
  EXPECT_NE(FSetContext::FSetDirect(cases[0]), nullptr);
  for (const std::string& json : cases)
    if (json.starts_with(R"({"Terms":{"1":{"Id":-7,)") || json.starts_with(R"({"Segments":{"1":{"Tag":"ST","FC":-5,)")) {
      EXPECT_NE(FSetContext::FSetDirect(json), nullptr);
    }
  EXPECT_EQ(FSetContext::FSetDirect(R"({"OrdinalIndex":1.0})"), nullptr);
}

// Numbers of every length, read eight digits at a time where eight bytes
// follow and one at a time near the end of the file.
TEST(FSetBindingPathsTest, NumbersOfEveryLengthReadTheSameEitherWay) {
  std::vector<std::string> numbers{"0", "-0", "7", "-2147483648", "2147483647", "1000000000", "-999999999"};
  std::mt19937 random(5);
  for (int length = 1; length <= 10; ++length)
    for (int n = 0; n < 20; ++n) {
      std::string digits(1, static_cast<char>('1' + random() % 9));
      while (static_cast<int>(digits.size()) < length) digits += static_cast<char>('0' + random() % 10);
      numbers.push_back(digits);
      numbers.push_back("-" + digits);
    }
  for (const std::string& number : numbers) {
    const long long expected = std::stoll(number);
    const bool fits = expected >= INT32_MIN && expected <= INT32_MAX;
    for (const std::string& json : {R"({"OrdinalIndex":)" + number + R"(,"Format":null})",
                                    R"({"OrdinalIndex":)" + number + "}", R"({"OrdinalIndex":)" + number + " }"}) {
      const auto direct = FSetContext::FSetDirect(json);
      ASSERT_EQ(direct != nullptr, fits) << json;
      if (direct) {
        EXPECT_EQ(direct->OrdinalIndex, expected) << json;
      }
      ExpectAgree(json);
    }
  }
  std::vector<std::string> refused{"12345678901", "00", "01234567", "-012345678", "123456789012", "2147483648"};
  // A fraction or an exponent after any number of digits makes another number.
  for (const char* after : {".5", "e2", "E2", ".", "e"})
    for (std::string digits = "0"; digits.size() <= 10; digits = digits == "0" ? "1" : digits + "2") {
      refused.push_back(digits + after);
      refused.push_back("-" + digits + after);
    }
  for (const std::string& number : refused)
    for (const std::string& json : {R"({"OrdinalIndex":)" + number + R"(,"Format":null})",
                                    R"({"OrdinalIndex":)" + number + "}"})
      EXPECT_EQ(FSetContext::FSetDirect(json), nullptr) << json;
}

TEST(FSetBindingPathsTest, MutatedModelsBindAlikeOrGiveWay) {
  const std::string alphabet = "{}[]:,\"\\ 0123456789-+.eEnul\x01\xC3\xFF";
  std::mt19937 random(17);
  std::size_t taken = 0, total = 0;
  for (const std::string& model : Models()) {
    // Small models whole; large ones cut to a prefix closed where it can be.
    for (int n = 0; n < 300; ++n, ++total) {
      std::string json = model;
      const int edits = 1 + static_cast<int>(random() % 3);
      for (int k = 0; k < edits; ++k) {
        const std::size_t at = random() % json.size();
        switch (random() % 4) {
          case 0: json[at] = alphabet[random() % alphabet.size()]; break;
          case 1: json.erase(at, 1 + random() % 4); break;
          case 2: json.insert(at, 1, alphabet[random() % alphabet.size()]); break;
          default: {  // swap a value for another of the same file
            const std::size_t from = random() % json.size(), length = 1 + random() % 12;
            json.replace(at, length, json.substr(from, length));
          }
        }
        if (json.empty()) json = "{";
      }
      if (FSetContext::FSetDirect(json)) ++taken;
      ExpectAgree(json);
    }
  }
  // Many mutations keep the plain form (a changed digit or letter in a text).
  EXPECT_GT(taken, total / 20);
}

}  // namespace
}  // namespace x12
