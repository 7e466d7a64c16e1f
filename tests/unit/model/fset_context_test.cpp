/*
 * Feeds JSON text to the model binder and checks either the bound FSet or the exact refusal text.
 * Two helpers carry the tests: Bind returns the model, which is null for a JSON null document, and
 * Refusal turns a thrown JsonError into its message. Accepting tests look records up by key and
 * compare fields, while refusing tests run tables of documents through Refusal. Binding errors end
 * in a path such as $.Terms.5.L, and errors in the JSON syntax carry no path, so the tests can
 * tell the two stages apart. The last test also queries a bound model to see how it copes with
 * extreme ordinals.
 */
#include "model/fset_context.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/envelope_model.h"
#include "model/failures.h"
#include "model_test_util.h"

namespace x12 {
namespace {

std::unique_ptr<FSet> Bind(const std::string& json) { return FSetContext::FSet(json); }

// The JsonError message of binding json, or "" when it binds.
std::string Refusal(const std::string& json) {
  // Only JsonError is turned into text. Another exception type leaves this helper and fails the
  // calling test, so a wrong error class cannot pass as a refusal.
  try {
    Bind(json);
  } catch (const JsonError& e) {
    return e.what();
  }
  return "";
}

// Neighbouring fields get different values where possible, such as Min 2 and Max 3 or FC -7 and SC
// 8, so a binder that swaps two members fails here.
TEST(FSetContextTest, BindsEveryMember) {
  const auto model = Bind(R"({
    "Codes": {"-7": {"C": ",A,B,", "P": "note"}, "8": {"C": null, "P": null}},
    "Elements": {"-7": {"Tag": "98", "Min": 2, "Max": 3, "T": "X12_ID_98"}},
    "Composites": {"20": {"Tag": "C001", "Rules": ["P0102", "C0302", "P0102", "R0102"], "S": [101, 102]}},
    "Segments": {"30": {"Tag": "N1", "FC": -7, "SC": 8, "Rules": null, "SeqC": "0,1", "S": [100, 103]}},
    "Groups": {"40": {"Tag": "N1", "S": [99]}},
    "Messages": {"850_X": {"Format": "X12", "Version": "004010", "Model": "PO", "Type": "850", "S": [98]}},
    "Terms": {"100": {"Id": -7, "L": 2, "T": 2, "O": 100, "P": 1, "U": "M", "R": ">1", "D": "Code_1", "PId": 99}},
    "Rules": [{"Id": 4, "SubRules": [{"Elements": [99, 2]}, {"Elements": [98]}]}],
    "OrdinalIndex": 123
  })");
  // A fatal assertion, because the lines below dereference the model and a null pointer would
  // crash the whole test run.
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(model->Codes.size(), 2u);
  EXPECT_EQ(model->Codes.Find(-7)->C, ",A,B,");
  EXPECT_EQ(model->Codes.Find(-7)->P, "note");
  // A JSON null is kept differently per field: C falls back to an empty string, while P is
  // optional and stays without a value.
  EXPECT_EQ(model->Codes.Find(8)->C, "");
  EXPECT_FALSE(model->Codes.Find(8)->P.has_value());
  const Element& e = *model->Elements.Find(-7);
  EXPECT_EQ(e.Tag, "98");
  EXPECT_EQ(e.Min, 2);
  EXPECT_EQ(e.Max, 3);
  EXPECT_EQ(e.T, "X12_ID_98");
  const Composite& c = *model->Composites.Find(20);
  EXPECT_EQ(c.Tag, "C001");
  // The input lists P0102 twice and four rules in total; three remain, with P0102 at its first
  // position.
  EXPECT_EQ(c.Rules, (std::vector<std::string>{"P0102", "C0302", "R0102"}));
  EXPECT_EQ(c.S, (std::vector<std::int32_t>{101, 102}));
  const Segment& s = *model->Segments.Find(30);
  EXPECT_EQ(s.Tag, "N1");
  EXPECT_EQ(s.FC, -7);
  EXPECT_EQ(s.SC, 8);
  EXPECT_TRUE(s.Rules.empty());
  EXPECT_EQ(s.SeqC, "0,1");
  EXPECT_EQ(s.S, (std::vector<std::int32_t>{100, 103}));
  EXPECT_EQ(model->Groups.Find(40)->Tag, "N1");
  EXPECT_EQ(model->Groups.Find(40)->S, (std::vector<std::int32_t>{99}));
  // Messages is keyed by text such as 850_X, unlike the other tables, whose JSON keys are parsed
  // into integers.
  const Message& m = *model->Messages.Find(std::string_view("850_X"));
  EXPECT_EQ(m.Format, "X12");
  EXPECT_EQ(m.Version, "004010");
  EXPECT_EQ(m.Model, "PO");
  EXPECT_EQ(m.Type, "850");
  EXPECT_EQ(m.S, (std::vector<std::int32_t>{98}));
  const Term& t = *model->Terms.Find(100);
  EXPECT_EQ(t.Id, -7);
  EXPECT_EQ(t.L, 2);
  // The JSON carries the kind as a bare number, and 2 must come out as TermType::Element.
  EXPECT_EQ(t.T, TermType::Element);
  EXPECT_EQ(t.O, 100);
  EXPECT_EQ(t.P, 1);
  EXPECT_EQ(t.U, u'M');
  EXPECT_EQ(t.R, ">1");
  EXPECT_EQ(t.D, "Code_1");
  EXPECT_EQ(t.PId, 99);
  ASSERT_EQ(model->Rules.size(), 1u);
  EXPECT_EQ(model->Rules[0].Id, 4);
  ASSERT_EQ(model->Rules[0].SubRules.size(), 2u);
  EXPECT_EQ(model->Rules[0].SubRules[0].Elements, (std::vector<std::int32_t>{99, 2}));
  EXPECT_EQ(model->Rules[0].SubRules[1].Elements, (std::vector<std::int32_t>{98}));
  EXPECT_TRUE(model->Rules[0].Sums.empty());  // running state is set up by Init, not by binding
  EXPECT_EQ(model->OrdinalIndex, 123);
  // The Format given inside the Messages record stays there; binding does not copy it up to the
  // model's own Format.
  EXPECT_TRUE(model->Format.empty());
  EXPECT_TRUE(model->ControlHeaders.empty());
}

// A document that is just null is valid input and yields a null pointer rather than an exception,
// so callers have to test the result. Whitespace around the literal changes nothing.
TEST(FSetContextTest, NullDocumentGivesNoModel) {
  EXPECT_EQ(Bind("null"), nullptr);
  EXPECT_EQ(Bind(" \n null \t"), nullptr);
}

// Term 5 spells its members out as null and term 6 omits them, so both routes to an absent value
// are covered. Integers that are omitted read as 0, but an explicit null for an integer is
// refused, as RefusesWhatDoesNotBind shows.
TEST(FSetContextTest, MissingAndNullMembersStayAbsent) {
  const auto model = Bind(R"({"Codes":null,"Elements":null,"Composites":null,"Segments":null,"Groups":null,
    "Messages":null,"Terms":{"5":{"R":null,"D":null},"6":{}},"Rules":null})");
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->Codes.empty());
  EXPECT_TRUE(model->Messages.empty());
  EXPECT_TRUE(model->Rules.empty());
  EXPECT_EQ(model->OrdinalIndex, 0);
  const Term& t = *model->Terms.Find(6);
  EXPECT_EQ(t.Id, 0);
  // Compared as a number because a term without T holds the raw value 0, whether or not the
  // enumeration names it.
  EXPECT_EQ(static_cast<int>(t.T), 0);
  EXPECT_EQ(t.U, u'\0');
  EXPECT_EQ(t.R, "");
  EXPECT_FALSE(t.D.has_value());
  EXPECT_FALSE(model->Terms.Find(5)->D.has_value());
  const auto records = Bind(R"({"Segments":{"1":{"Tag":null,"Rules":null,"SeqC":null,"S":null}},
    "Messages":{"k":{"Model":null,"S":null}},"Rules":[{"SubRules":null},{"SubRules":[{"Elements":null}]}]})");
  EXPECT_FALSE(records->Messages.Find(std::string_view("k"))->Model.has_value());
  EXPECT_FALSE(records->Segments.Find(1)->SeqC.has_value());
  // The first rule has null for its SubRules and the second has one sub-rule with null Elements.
  // Both lists end up empty, and the sub-rule itself is still created.
  EXPECT_TRUE(records->Rules[0].SubRules.empty());
  EXPECT_TRUE(records->Rules[1].SubRules[0].Elements.empty());
}

// Names match by exact case, so codes and ordinalIndex count as unknown and their targets keep
// their defaults. In term 50 the lower-case o must not overwrite O, which stays 50 instead of
// becoming 7. A root Format is skipped although the model has a field of that name.
TEST(FSetContextTest, SkipsUnknownMembersAndFormatAndMatchesCase) {
  const auto model = Bind(R"({"Extra":{"deep":[1,2,{"x":null}]},"codes":{"1":{"C":",A,"}},"Format":"EDIFACT",
    "Terms":{"50":{"O":50,"o":7,"Unknown":[],"D":"x"}},"ordinalIndex":5})");
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->Codes.empty());
  EXPECT_TRUE(model->Format.empty());
  EXPECT_EQ(model->OrdinalIndex, 0);
  EXPECT_EQ(model->Terms.Find(50)->O, 50);
}

// Duplicates are tried at three depths: a root member, a record key and a member within a record.
// Key 7 arrives first, then 8, then 7 again with Tag C followed by D, so entry 0 is still key 7
// and now holds D.
TEST(FSetContextTest, LaterDuplicateWinsAndKeepsFirstPlace) {
  const auto model = Bind(R"({"OrdinalIndex":1,"OrdinalIndex":2,
    "Groups":{"7":{"Tag":"A"},"8":{"Tag":"B"},"7":{"Tag":"C","Tag":"D"}},
    "Terms":{"3":{"O":1},"4":{"O":4},"3":{"O":3}}})");
  EXPECT_EQ(model->OrdinalIndex, 2);
  ASSERT_EQ(model->Groups.size(), 2u);
  EXPECT_EQ(model->Groups.Entries()[0].Key, 7);
  EXPECT_EQ(model->Groups.Entries()[0].Value.Tag, "D");
  EXPECT_EQ(model->Terms.size(), 2u);
  EXPECT_EQ(model->Terms.Entries()[0].Key, 3);
  EXPECT_EQ(model->Terms.Find(3)->O, 3);
}

TEST(FSetContextTest, SetsDropDuplicatesInFirstOccurrenceOrder) {
  std::string many = R"({"Segments":{"1":{"Rules":[)";
  // Writes R0 to R24 and then R0 to R14 again. With the closing R3 that makes 41 items, of which
  // 25 are distinct. The three-item list further down checks that a short list obeys the same
  // rule.
  for (int i = 0; i < 40; ++i) many += "\"R" + std::to_string(i % 25) + "\",";
  many += R"("R3"]}}})";
  const auto model = Bind(many);
  const auto& rules = model->Segments.Find(1)->Rules;
  ASSERT_EQ(rules.size(), 25u);
  for (int i = 0; i < 25; ++i) EXPECT_EQ(rules[i], "R" + std::to_string(i));
  const auto small = Bind(R"({"Segments":{"1":{"Rules":["P0102","R0203","P0102"]}}})");
  EXPECT_EQ(small->Segments.Find(1)->Rules, (std::vector<std::string>{"P0102", "R0203"}));
}

TEST(FSetContextTest, UsageIsExactlyOneUtf16Unit) {
  EXPECT_EQ(Bind(R"({"Terms":{"1":{"U":"O"}}})")->Terms.Find(1)->U, u'O');
  EXPECT_EQ(Bind(R"({"Terms":{"1":{"U":"X"}}})")->Terms.Find(1)->U, u'X');
  // The two bytes C3 A9 are one character in UTF-8 and one UTF-16 unit, U+00E9, so the length that
  // counts is not the byte length. The next case reaches a single unit through a JSON escape
  // instead of raw bytes.
  EXPECT_EQ(Bind("{\"Terms\":{\"1\":{\"U\":\"\xC3\xA9\"}}}")->Terms.Find(1)->U, u'\u00E9');
  EXPECT_EQ(Bind(R"({"Terms":{"1":{"U":"\u20ac"}}})")->Terms.Find(1)->U, u'\u20AC');
}

struct KeyCase {
  const char* key;
  bool accepted;
  // Read only when accepted is true; the refused rows fill it with 0.
  std::int32_t value;
};

TEST(FSetContextTest, IntegerKeysAreSignedDecimalText) {
  // Range is judged by value, not by digit count: thirty digits with leading zeros still give
  // 2147483647. The keys 4294967297 and 18446744073709551617 are 2^32 + 1 and 2^64 + 1, which
  // would both wrap to 1 in an unchecked parser. The smallest value is written as -2147483647 - 1
  // because 2147483648 does not fit an int before the minus is applied.
  const KeyCase cases[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"+5", true, 5},
      {"007", true, 7},
      {"-1093379074", true, -1093379074},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"000000000000000000002147483647", true, 2147483647},
      {"-00000000000000000001", true, -1},
      {"00000000004294967297", false, 0},
      {"18446744073709551617", false, 0},
      {"12a", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"+-1", false, 0},
      {"1.0", false, 0},
      {"1e2", false, 0},
      {"0x10", false, 0},
      {"\xEF\xBC\x91", false, 0},  // full-width digit one
  };
  for (const auto& c : cases) {
    // Messages is left out because its keys are free text, so none of these strings would be
    // refused there.
    for (const char* table : {"Codes", "Elements", "Composites", "Segments", "Groups", "Terms"}) {
      // The key goes into the JSON unescaped, so a new row must not contain a quote, a backslash
      // or a control character.
      const std::string json = std::string("{\"") + table + "\":{\"" + c.key + "\":{}}}";
      if (c.accepted) {
        const auto model = Bind(json);
        const bool found = std::string(table) == "Terms" ? model->Terms.Contains(c.value)
                           : std::string(table) == "Codes" ? model->Codes.Contains(c.value)
                           : std::string(table) == "Elements" ? model->Elements.Contains(c.value)
                           : std::string(table) == "Composites" ? model->Composites.Contains(c.value)
                           : std::string(table) == "Segments" ? model->Segments.Contains(c.value)
                                                              : model->Groups.Contains(c.value);
        EXPECT_TRUE(found) << table << " " << c.key;
      } else {
        // The path repeats the key as written, before any conversion. The empty key under Codes
        // therefore gives "$.Codes.." with two dots, one before the key and one ending the
        // sentence.
        EXPECT_EQ(Refusal(json), std::string("Expected a 32-bit integer key at $.") + table + "." + c.key + ".")
            << table << " '" << c.key << "'";
      }
    }
  }
}

struct RefusalCase {
  std::string json;
  std::string message;
};

// Null is accepted for strings, tables and arrays, but refused for integers, for U, for a record
// and for an item of a list. Each message must match in full, including the path, where list
// positions count from 0: the bad item in [1,"2"] is S[1].
TEST(FSetContextTest, RefusesWhatDoesNotBind) {
  // Used when the value is a number of the wrong form or size. 1.0 and 1e2 are refused although
  // they are whole, since a fraction or exponent is enough. A value that is no number at all gets
  // the other integer message.
  const std::string notInt = "The number is not a 32-bit integer";
  const std::string wantInt = "Expected a 32-bit integer";
  // Length is counted in UTF-16 units. The emoji rows are one visible character but need a
  // surrogate pair, so they fail just like "MO", both as raw bytes and as escapes.
  const std::string oneChar = "Expected a string of exactly one character";
  const RefusalCase cases[] = {
      {R"({"Terms":{"5":{"L":1.5}}})", notInt + " at $.Terms.5.L."},
      {R"({"Terms":{"5":{"L":1.0}}})", notInt + " at $.Terms.5.L."},
      {R"({"Terms":{"5":{"L":1e2}}})", notInt + " at $.Terms.5.L."},
      {R"({"Terms":{"5":{"L":2147483648}}})", notInt + " at $.Terms.5.L."},
      {R"({"Terms":{"5":{"L":-2147483649}}})", notInt + " at $.Terms.5.L."},
      {R"({"Terms":{"5":{"L":18446744073709551615}}})", notInt + " at $.Terms.5.L."},
      {R"({"Terms":{"5":{"L":"1"}}})", wantInt + " at $.Terms.5.L."},
      {R"({"Terms":{"5":{"L":null}}})", wantInt + " at $.Terms.5.L."},
      {R"({"Terms":{"5":{"T":true}}})", wantInt + " at $.Terms.5.T."},
      {R"({"OrdinalIndex":"44"})", wantInt + " at $.OrdinalIndex."},
      {R"({"OrdinalIndex":null})", wantInt + " at $.OrdinalIndex."},
      {R"({"Elements":{"1":{"Min":[1]}}})", wantInt + " at $.Elements.1.Min."},
      {R"({"Segments":{"1":{"FC":{}}}})", wantInt + " at $.Segments.1.FC."},
      {R"({"Terms":{"5":{"U":"MO"}}})", oneChar + " at $.Terms.5.U."},
      {R"({"Terms":{"5":{"U":""}}})", oneChar + " at $.Terms.5.U."},
      {R"({"Terms":{"5":{"U":null}}})", oneChar + " at $.Terms.5.U."},
      {R"({"Terms":{"5":{"U":77}}})", oneChar + " at $.Terms.5.U."},
      {"{\"Terms\":{\"5\":{\"U\":\"\xF0\x9F\x98\x80\"}}}", oneChar + " at $.Terms.5.U."},
      {R"({"Terms":{"5":{"U":"\ud83d\ude00"}}})", oneChar + " at $.Terms.5.U."},
      {R"({"Terms":{"5":{"D":5}}})", "Expected a string or null at $.Terms.5.D."},
      {R"({"Elements":{"1":{"Tag":["I01"]}}})", "Expected a string or null at $.Elements.1.Tag."},
      {R"({"Messages":{"k":{"Model":false}}})", "Expected a string or null at $.Messages.k.Model."},
      {R"({"Terms":{"5":null}})", "Expected an object at $.Terms.5."},
      {R"({"Terms":{"5":[]}})", "Expected an object at $.Terms.5."},
      {R"({"Messages":{"k":"x"}})", "Expected an object at $.Messages.k."},
      {R"({"Terms":[]})", "Expected an object or null at $.Terms."},
      {R"({"Codes":"x"})", "Expected an object or null at $.Codes."},
      {R"({"Groups":{"1":{"S":[1,"2"]}}})", wantInt + " at $.Groups.1.S[1]."},
      {R"({"Groups":{"1":{"S":[1,null]}}})", wantInt + " at $.Groups.1.S[1]."},
      {R"({"Groups":{"1":{"S":{}}}})", "Expected an array or null at $.Groups.1.S."},
      {R"({"Segments":{"1":{"Rules":["P0102",3]}}})", "Expected a string at $.Segments.1.Rules[1]."},
      {R"({"Composites":{"1":{"Rules":[null]}}})", "Expected a string at $.Composites.1.Rules[0]."},
      {R"({"Composites":{"1":{"Rules":"P0102"}}})", "Expected an array or null at $.Composites.1.Rules."},
      {R"({"Rules":{}})", "Expected an array or null at $.Rules."},
      {R"({"Rules":[null]})", "Expected an object at $.Rules[0]."},
      {R"({"Rules":[{"Id":1.5}]})", notInt + " at $.Rules[0].Id."},
      {R"({"Rules":[{"SubRules":[{"Elements":[1]},null]}]})", "Expected an object at $.Rules[0].SubRules[1]."},
      {R"({"Rules":[{"SubRules":[{"Elements":[1,2.5]}]}]})", notInt + " at $.Rules[0].SubRules[0].Elements[1]."},
      {R"([])", "Expected an object or null at $."},
      {R"(5)", "Expected an object or null at $."},
      {R"("model")", "Expected an object or null at $."},
  };
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.json), c.message) << c.json;
}

TEST(FSetContextTest, RefusesMalformedJsonWithTheReadersMessage) {
  // The last row passes a length of 8, seven characters of JSON plus the NUL, because without it
  // the string would end before the NUL and be valid. The very large OrdinalIndex belongs here
  // too: it already fails in the reader, whereas 18446744073709551615 is read and then refused
  // with a path.
  const std::string cases[] = {
      "",
      "   ",
      "{",
      "{\"Terms\":{}",
      "{} {}",
      "{} x",
      "{}\n// comment",
      "/* c */ {}",
      "{\"Rules\":[{},]}",
      "{\"Terms\":{\"1\":{},}}",
      "\xEF\xBB\xBF{}",
      "{\"Terms\":{\"1\":{\"D\":\"\xC3\x28\"}}}",
      "{\"Terms\":{\"1\":{\"D\":\"\\ud800\"}}}",
      "{\"Terms\":{\"1\":{\"D\":\"a\x01\"}}}",
      "{'Terms':{}}",
      "{\"OrdinalIndex\":01}",
      "{\"OrdinalIndex\":+1}",
      "{\"OrdinalIndex\":1.}",
      "{\"OrdinalIndex\":100000000000000000000000}",
      "nul",
      std::string("{\"a\":1}\0", 8),
  };
  for (const auto& json : cases) {
    const std::string message = Refusal(json);
    EXPECT_FALSE(message.empty()) << json;
    // A path would mean the text had been parsed and the refusal came from binding, so its absence
    // shows that the reader stopped first.
    EXPECT_EQ(message.find(" at $"), std::string::npos) << json << ": " << message;
  }
}

// Puts inner inside the root object and levels - 1 arrays, so levels containers surround it.
// Nested(3, "1") gives {"Extra":[[1]]}. The member name is unknown to the binder, which shows that
// skipped content counts towards the depth limit as well.
std::string Nested(int levels, const char* inner) {
  std::string json = R"({"Extra":)";
  for (int i = 1; i < levels; ++i) json += "[";
  json += inner;
  for (int i = 1; i < levels; ++i) json += "]";
  return json + "}";
}

TEST(FSetContextTest, NestingIsLimitedTo64Levels) {
  // Nested(n, inner): n - 1 containers around inner, counting the root object.
  EXPECT_EQ(Refusal(Nested(64, "1")), "");
  // The root object, 62 arrays and the inner one make exactly 64 levels, the deepest nesting that
  // still binds.
  EXPECT_EQ(Refusal(Nested(63, "[]")), "");
  EXPECT_EQ(Refusal(Nested(63, "{\"a\":1}")), "");
  EXPECT_NE(Refusal(Nested(65, "1")), "");
  EXPECT_NE(Refusal(Nested(64, "[1]")), "");
  EXPECT_NE(Refusal(Nested(64, "[]")), "");  // 65 levels with an empty innermost array
  EXPECT_NE(Refusal(Nested(64, "{}")), "");
  EXPECT_NE(Refusal(Nested(200, "1")), "");
  EXPECT_NE(Refusal(Nested(64, "[]")).find("too deep"), std::string::npos);
}

// Keys sit at both ends of the 32-bit range, and term 7 carries O 99, so key and O can be told
// apart in the lookups below.
TEST(FSetContextTest, HostileOrdinalsBindWithoutHugeAllocation) {
  const auto model = Bind(R"({"Terms":{
    "-5":{"O":-5,"T":5,"Id":1},
    "2147483647":{"O":2147483647,"T":6,"Id":9,"PId":-2147483648},
    "-2147483648":{"O":-2147483648,"T":7,"Id":9,"PId":2147483647},
    "1000000000":{"O":1000000000,"T":5,"Id":1,"PId":2147483647},
    "7":{"O":99,"T":5,"Id":1,"PId":7}},
    "Groups":{"9":{"Tag":"L","S":[1000000000,-5,7]}},
    "Segments":{"1":{"Tag":"AB","FC":-1,"S":[2147483647]}},
    "OrdinalIndex":-2147483648})");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->GetTerm(7).O, 99);  // looked up by its key, whatever its O says
  EXPECT_EQ(model->GetTerm(-2147483647 - 1).T, TermType::All);
  // A table indexed directly by key would need billions of slots for this range. With five terms
  // the bound is 2 * 5 + 256 = 266.
  EXPECT_LE(model->Terms.DirectCapacity(), 2 * model->Terms.size() + 256);
  // Term 1000000000 has PId 2147483647, and that term's Id 9 is the key of the group tagged L.
  EXPECT_EQ(*model->GetParentLoopId(1000000000), "L");
  EXPECT_FALSE(model->IsTrigger(model->GetTerm(7)));  // its O is not the trigger's key
  EXPECT_TRUE(model->IsTrigger(model->GetTerm(1000000000)));
  EXPECT_EQ(model->GetSeqOrdinal(1000000000), 1000000000);
  // The first ordinal is of kind All and expands to the members of group 9, giving 1000000000, -5
  // and, for key 7, its O of 99. The second adds only the first member of the same group,
  // 1000000000 again; repeats are kept.
  EXPECT_EQ(model->GetSearchOrdinals(std::vector<std::int32_t>{-2147483647 - 1, 2147483647}),
            (std::vector<std::int32_t>{1000000000, -5, 99, 1000000000}));  // members add their O
  // Term 7 names itself as PId. The lookup must end without a value rather than follow that link
  // round in a circle.
  EXPECT_FALSE(model->GetParentLoopId(7).has_value());
  EXPECT_EQ(model->GetHLParent(model->GetTerm(1000000000)), -1);
}

}  // namespace
}  // namespace x12
