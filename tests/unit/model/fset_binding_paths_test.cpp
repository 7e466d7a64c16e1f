// The two ways a model file is bound, held side by side: whatever the
// direct read takes must bind to the same model through the checked DOM
// read, on the fixture models and on thousands of mutations of them.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/envelope_model.h"
#include "model/fset_context.h"
#include "model_test_util.h"

namespace x12 {
namespace {

void Put(std::ostringstream& out, const std::string& s) { out << s.size() << ':' << s << ' '; }
void Put(std::ostringstream& out, const std::optional<std::string>& s) {
  if (s)
    Put(out, *s);
  else
    out << "null ";
}
void Put(std::ostringstream& out, const std::vector<std::int32_t>& v) {
  out << '[';
  for (std::int32_t i : v) out << i << ',';
  out << "] ";
}
void Put(std::ostringstream& out, const std::vector<std::string>& v) {
  out << '[';
  for (const auto& s : v) Put(out, s);
  out << "] ";
}

// Every member a model file can set, in table order.
std::string Dump(const FSet& m) {
  std::ostringstream out;
  for (const auto& e : m.Codes) {
    out << "\nC" << e.Key << ' ';
    Put(out, e.Value.C);
    Put(out, e.Value.P);
  }
  for (const auto& e : m.Elements) {
    out << "\nE" << e.Key << ' ' << e.Value.Min << ' ' << e.Value.Max << ' ';
    Put(out, e.Value.Tag);
    Put(out, e.Value.T);
  }
  for (const auto& e : m.Composites) {
    out << "\nX" << e.Key << ' ';
    Put(out, e.Value.Tag);
    Put(out, e.Value.Rules);
    Put(out, e.Value.S);
  }
  for (const auto& e : m.Segments) {
    out << "\nS" << e.Key << ' ' << e.Value.FC << ' ' << e.Value.SC << ' ';
    Put(out, e.Value.Tag);
    Put(out, e.Value.Rules);
    Put(out, e.Value.SeqC);
    Put(out, e.Value.S);
  }
  for (const auto& e : m.Groups) {
    out << "\nG" << e.Key << ' ';
    Put(out, e.Value.Tag);
    Put(out, e.Value.S);
  }
  for (const auto& e : m.Messages) {
    out << "\nM";
    Put(out, e.Key);
    Put(out, e.Value.Format);
    Put(out, e.Value.Version);
    Put(out, e.Value.Model);
    Put(out, e.Value.Type);
    if (e.Value.S)
      Put(out, *e.Value.S);
    else
      out << "null";
  }
  for (const auto& e : m.Terms) {
    const Term& t = e.Value;
    out << "\nT" << e.Key << ' ' << t.Id << ' ' << t.L << ' ' << static_cast<int>(t.T) << ' ' << t.O << ' ' << t.P
        << ' ' << static_cast<int>(t.U) << ' ' << t.PId << ' ';
    Put(out, t.R);
    Put(out, t.D);
  }
  for (const Rule& r : m.Rules) {
    out << "\nR" << r.Id;
    for (const SubRule& s : r.SubRules) Put(out, s.Elements);
  }
  out << "\nI" << m.OrdinalIndex;
  return out.str();
}

// How the checked read ends: the model's dump, "null", or the refusal.
std::string Checked(const std::string& json) {
  try {
    const auto model = FSetContext::FSetChecked(json);
    return model ? Dump(*model) : "null";
  } catch (const std::exception& e) {
    return std::string("refused: ") + e.what();
  }
}

// The direct read either gives way or binds what the checked read binds.
void ExpectAgree(const std::string& json) {
  const auto direct = FSetContext::FSetDirect(json);
  if (direct) EXPECT_EQ(Dump(*direct), Checked(json)) << json;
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
    EXPECT_EQ(Dump(*direct), Checked(json));
    EXPECT_EQ(Dump(*FSetContext::FSet(json)), Dump(*direct));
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
  EXPECT_EQ(FSetContext::FSetDirect(R"({"OrdinalIndex":1.0})"), nullptr);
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
