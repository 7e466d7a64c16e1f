/*
 * Checks how JSON text is bound to ParseConfig and its nested types, and which texts are refused
 * with JsonError. Accepted documents go through Deserialize and are compared field by field with
 * an expected value; refused ones must throw that one exception type with a message. Binding
 * judges syntax, types and 32-bit range only, so a level of -1 is accepted here and is dealt with
 * later, when the configuration is converted to options. The last test feeds in randomly damaged
 * documents, to which the only permitted answers are a result or a JsonError.
 */
#include "interface/parse_config_context.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "model/failures.h"

namespace x12 {
namespace {

// A nullopt stands both for a key that is absent and for one that is null, which bind alike; a
// depth of 0 is what an absent segment_depth leaves.
Splitter Split(std::optional<std::string> segmentId, std::int32_t depth, std::optional<std::string> loopId) {
  Splitter split;
  split.SegmentId = std::move(segmentId);
  split.SegmentDepth = depth;
  split.LoopId = std::move(loopId);
  return split;
}

// Presence is asserted before each section is dereferenced. A failed ASSERT returns from this
// helper only, so the caller goes on with its next case; the trace adds the JSON to each message.
void ExpectSame(const ParseConfig& actual, const ParseConfig& expected, const std::string& json) {
  SCOPED_TRACE(json);
  ASSERT_EQ(actual.Split.has_value(), expected.Split.has_value());
  if (expected.Split) {
    EXPECT_EQ(actual.Split->SegmentId, expected.Split->SegmentId);
    EXPECT_EQ(actual.Split->SegmentDepth, expected.Split->SegmentDepth);
    EXPECT_EQ(actual.Split->LoopId, expected.Split->LoopId);
  }
  ASSERT_EQ(actual.Validate.has_value(), expected.Validate.has_value());
  if (expected.Validate) {
    const ValidateConfig& a = *actual.Validate;
    const ValidateConfig& e = *expected.Validate;
    EXPECT_EQ(a.Regex, e.Regex);
    EXPECT_EQ(a.DateFormat, e.DateFormat);
    EXPECT_EQ(a.TimeFormat, e.TimeFormat);
    EXPECT_EQ(a.SkipSeqCount, e.SkipSeqCount);
    EXPECT_EQ(a.SkipHlSeq, e.SkipHlSeq);
    EXPECT_EQ(a.SnipLevel, e.SnipLevel);
    EXPECT_EQ(a.MaxErrors, e.MaxErrors);
  }
  ASSERT_EQ(actual.Ack.has_value(), expected.Ack.has_value());
  if (expected.Ack) {
    EXPECT_EQ(actual.Ack->SupressTa1, expected.Ack->SupressTa1);
    EXPECT_EQ(actual.Ack->Ak901P, expected.Ack->Ak901P);
    EXPECT_EQ(actual.Ack->GenForValid, expected.Ack->GenForValid);
    EXPECT_EQ(actual.Ack->Gen997, expected.Ack->Gen997);
  }
}

// An expected value of {} has none of the three sections, which differs from a section that is
// present with its defaults.
struct BindCase {
  std::string json;
  ParseConfig expected;
};

TEST(ParseConfigContext, BindsEveryKey) {
  // Points that are easy to break: an empty object makes its section present, while null leaves it
  // absent. An empty string stays an empty string and does not become null. A repeated key
  // replaces the earlier value entirely, even across letter case: snip_level 3 under "validate"
  // followed by max_errors 7 under "VALIDATE" leaves only the 7, and a later null removes the
  // section. A key such as gen_997 is unknown, not wrong, so it is skipped and the flag keeps its
  // default.
  const BindCase cases[] = {
      {"{}", {}},
      {" \t\r\n{ }\n", {}},
      {R"({"split":{"loop_id":"2000","segment_id":"LX","segment_depth":3}})",
       {.Split = Split("LX", 3, "2000")}},
      {R"({"split":{}})", {.Split = Split(std::nullopt, 0, std::nullopt)}},
      {R"({"split":{"segment_id":null,"loop_id":null}})", {.Split = Split(std::nullopt, 0, std::nullopt)}},
      {R"({"validate":{"regex":"^[A-Z]*$","date_format":"ddMMyyyy","time_format":"HHmm",
           "skip_seq_count":true,"skip_hl_seq":true,"snip_level":4,"max_errors":7}})",
       {.Validate = ValidateConfig{.Regex = "^[A-Z]*$", .DateFormat = "ddMMyyyy", .TimeFormat = "HHmm",
                                   .SkipSeqCount = true, .SkipHlSeq = true, .SnipLevel = 4, .MaxErrors = 7}}},
      {R"({"validate":{"regex":null,"date_format":""}})", {.Validate = ValidateConfig{.DateFormat = ""}}},
      {R"({"ack":{"supress_ta1":true,"ak901_p":true,"gen_for_valid":true,"gen997":true}})",
       {.Ack = AckConfig{.SupressTa1 = true, .Ak901P = true, .GenForValid = true, .Gen997 = true}}},
      {R"({"ack":{"gen997":false}})", {.Ack = AckConfig{}}},
      // Out-of-range levels and limits bind; the conversion keeps the defaults.
      {R"({"validate":{"snip_level":-1,"max_errors":-5}})",
       {.Validate = ValidateConfig{.SnipLevel = -1, .MaxErrors = -5}}},
      {R"({"validate":{"max_errors":2147483647,"snip_level":-2147483648}})",
       {.Validate = ValidateConfig{.SnipLevel = -2147483648, .MaxErrors = 2147483647}}},
      {R"({"validate":{"max_errors":-0}})", {.Validate = ValidateConfig{}}},
      {R"({"split":{"segment_id":"ST","segment_depth":-2147483648}})", {.Split = Split("ST", -2147483648, std::nullopt)}},
      {R"({"split":{"segment_id":"ST","segment_depth":2147483647}})", {.Split = Split("ST", 2147483647, std::nullopt)}},
      // Keys ignore case; without their underscores they are nobody's.
      {R"({"VALIDATE":{"MAX_ERRORS":1,"Snip_Level":3},"Ack":{"GEN997":true}})",
       {.Validate = ValidateConfig{.SnipLevel = 3, .MaxErrors = 1}, .Ack = AckConfig{.Gen997 = true}}},
      {R"({"validate":{"maxerrors":1,"snipLevel":3,"skipseqcount":true},"ack":{"gen_997":true,"ak901p":true}})",
       {.Validate = ValidateConfig{}, .Ack = AckConfig{}}},
      {R"({"\u0076alidate":{"snip\u005flevel":3}})", {.Validate = ValidateConfig{.SnipLevel = 3}}},
      // Both sides are mapped to upper case: dotless i upper-cases to I.
      {"{\"validate\":{\"sk\xC4\xB1p_hl_seq\":true}}", {.Validate = ValidateConfig{.SkipHlSeq = true}}},
      // Null objects are absent.
      {R"({"split":null,"validate":null,"ack":null})", {}},
      // A later key wins, whole: the first object is not merged in.
      {R"({"validate":{"max_errors":1,"max_errors":2}})", {.Validate = ValidateConfig{.MaxErrors = 2}}},
      {R"({"validate":{"snip_level":3},"VALIDATE":{"max_errors":7}})", {.Validate = ValidateConfig{.MaxErrors = 7}}},
      {R"({"validate":{"snip_level":3},"validate":null})", {}},
      {R"({"ack":null,"ack":{"ak901_p":true}})", {.Ack = AckConfig{.Ak901P = true}}},
      {R"({"split":{"segment_id":"A","segment_id":"B"}})", {.Split = Split("B", 0, std::nullopt)}},
      // Unknown keys are skipped with whatever they hold.
      {R"({"extra":{"a":[1,{"b":null}],"snip_level":"x"},"ack":{"other":"x","gen997":true},"n":1.5e300})",
       {.Ack = AckConfig{.Gen997 = true}}},
      {R"({"validate":{"unknown":[true,false,null,"s",-1.25e-3]}})", {.Validate = ValidateConfig{}}},
  };
  for (const auto& c : cases) {
    std::optional<ParseConfig> config;
    ASSERT_NO_THROW(config = ParseConfigContext::Deserialize(c.json)) << c.json;
    // The outer optional is empty only for a null document; {} must give a configuration, though
    // one without sections.
    ASSERT_TRUE(config.has_value()) << c.json;
    ExpectSame(*config, c.expected, c.json);
  }
}

TEST(ParseConfigContext, NullDocumentGivesNoConfiguration) {
  // Distinct from "{}": the null is accepted without an exception, but there is no ParseConfig at
  // all.
  for (const char* json : {"null", " null\n"}) EXPECT_FALSE(ParseConfigContext::Deserialize(json).has_value()) << json;
}

// A document whose objects and arrays nest `levels` deep (at least 2), the
// innermost array holding a number or nothing.
std::string Nested(int levels, bool emptyInnermost) {
  // The object is level 1 and the innermost array is the last, so each loop adds levels - 2
  // brackets. Nested(4, false) gives {"extra":[[[1]]]}: one object, two brackets from the loop and
  // [1].
  std::string json = R"({"extra":)";
  for (int i = 2; i < levels; ++i) json += '[';
  json += emptyInnermost ? "[]" : "[1]";
  for (int i = 2; i < levels; ++i) json += ']';
  return json + "}";
}

TEST(ParseConfigContext, RefusesWhatIsNotStrictJsonOfTheRightTypes) {
  // An integer must be written as one, so 3.0 and 3e0 fail although their value is whole. The
  // numeric limits are tried one step outside: 2147483648 and -2147483649 for 32 bits,
  // 9223372036854775808 for 64. Null is refused for numbers and flags, though strings and sections
  // take it. The elements are std::string, not const char*, so that the zero byte after "{}" is
  // kept and counts as trailing content. The nesting cases sit under an unknown key, which shows
  // that skipped values are held to the depth limit too, even when the innermost array is empty.
  const std::string refused[] = {
      // types
      R"({"validate":{"snip_level":"3"}})",
      R"({"validate":{"snip_level":3.0}})",
      R"({"validate":{"snip_level":3e0}})",
      R"({"validate":{"snip_level":1.5}})",
      R"({"validate":{"snip_level":null}})",
      R"({"validate":{"snip_level":true}})",
      R"({"validate":{"max_errors":2147483648}})",
      R"({"validate":{"max_errors":-2147483649}})",
      R"({"validate":{"max_errors":9223372036854775808}})",
      R"({"split":{"segment_id":"ST","segment_depth":2147483648}})",
      R"({"split":{"segment_id":"ST","segment_depth":4294967295}})",
      R"({"split":{"segment_id":5}})",
      R"({"split":{"loop_id":["2000"]}})",
      R"({"validate":{"regex":5}})",
      R"({"validate":{"date_format":{}}})",
      R"({"ack":{"gen997":"true"}})",
      R"({"ack":{"gen997":1}})",
      R"({"ack":{"gen997":null}})",
      R"({"validate":{"skip_hl_seq":0}})",
      R"({"validate":[]})",
      R"({"ack":"x"})",
      R"({"split":1})",
      R"({"split":true})",
      // top level
      "[]", "5", "\"x\"", "true", "",  "   ",
      // syntax
      "{", "{\"validate\":}", "{\"validate\" {}}", "{'ack':{}}", "{ack:{}}",
      "{/*c*/}", "{}//c", "{} /* c */", "// c\n{}",
      R"({"ack":{"gen997":true,}})", R"({"ack":{},})",
      "{} {}", "{}x", "null null",
      "\xEF\xBB\xBF{}", "\xEF\xBB\xBFnull",
      "{\"validate\":{\"regex\":\"\xFF\"}}",
      "{\"validate\":{\"regex\":\"a\tb\"}}",
      R"({"validate":{"regex":"\ud800"}})",
      R"({"validate":{"regex":"\x"}})",
      R"({"validate":{"max_errors":01}})",
      R"({"validate":{"max_errors":+1}})",
      R"({"validate":{"max_errors":NaN}})",
      std::string("{}\0", 3),
      // nesting past 64 levels
      Nested(65, false),
      Nested(65, true),
  };
  for (const auto& json : refused) {
    try {
      // Reaching the next line means that nothing was thrown. An exception of another type is not
      // caught below and fails the test as well.
      ParseConfigContext::Deserialize(json);
      ADD_FAILURE() << "accepted: " << json;
    } catch (const JsonError& e) {
      EXPECT_NE(std::string(e.what()), "") << json;
    }
  }
}

TEST(ParseConfigContext, NestingUpTo64LevelsIsAccepted) {
  // The counterpart of the 65-level cases above: together they fix the limit at exactly 64, for a
  // filled and for an empty innermost array.
  for (bool empty : {false, true}) EXPECT_NO_THROW(ParseConfigContext::Deserialize(Nested(64, empty))) << empty;
}

TEST(ParseConfigContext, MessagesNameTheKeyOrComeFromTheReader) {
  try {
    // The string "3" has the wrong type for this key. The message must quote the key as the
    // document spells it, "Snip_Level", not in the lower-case form.
    ParseConfigContext::Deserialize(R"({"VALIDATE":{"Snip_Level":"3"}})");
    FAIL();
  } catch (const JsonError& e) {
    EXPECT_NE(std::string(e.what()).find("\"Snip_Level\""), std::string::npos) << e.what();
  }
  // The message for trailing content only has to be non-empty, whereas the one for the byte-order
  // mark is compared word for word and must be changed together with this test.
  std::string tapeMessage, bomMessage;
  try {
    ParseConfigContext::Deserialize("{} {}");
  } catch (const JsonError& e) {
    tapeMessage = e.what();
  }
  try {
    ParseConfigContext::Deserialize("\xEF\xBB\xBF{}");
  } catch (const JsonError& e) {
    bomMessage = e.what();
  }
  EXPECT_NE(tapeMessage, "");
  // A byte-order mark is malformed JSON here; the failure says so plainly.
  EXPECT_EQ(bomMessage, "A byte-order mark is not allowed before the JSON value.");
}

TEST(ParseConfigContext, ServesTheNestedTypes) {
  // Each nested type can also be the root of a document, with the same rules as inside a
  // configuration: the 32-bit limits hold, and null is refused unless the type is optional.
  EXPECT_EQ(ParseConfigContext::Deserialize<std::int32_t>("-2147483648"), -2147483648);
  EXPECT_THROW(ParseConfigContext::Deserialize<std::int32_t>("null"), JsonError);
  EXPECT_THROW(ParseConfigContext::Deserialize<std::int32_t>("2147483648"), JsonError);
  EXPECT_TRUE(ParseConfigContext::Deserialize<bool>("true"));
  EXPECT_THROW(ParseConfigContext::Deserialize<bool>("null"), JsonError);
  EXPECT_EQ(ParseConfigContext::Deserialize<std::optional<std::string>>("\"ST\""), "ST");
  EXPECT_EQ(ParseConfigContext::Deserialize<std::optional<std::string>>("null"), std::nullopt);

  const Splitter split = ParseConfigContext::Deserialize<Splitter>(R"({"segment_id":"ST"})");
  EXPECT_EQ(split.SegmentId, "ST");
  EXPECT_THROW(ParseConfigContext::Deserialize<Splitter>("null"), JsonError);  // a value, never null
  EXPECT_FALSE(ParseConfigContext::Deserialize<std::optional<Splitter>>("null").has_value());
  EXPECT_FALSE(ParseConfigContext::Deserialize<std::optional<ValidateConfig>>("null").has_value());
  EXPECT_EQ(ParseConfigContext::Deserialize<std::optional<ValidateConfig>>(R"({"snip_level":3})")->SnipLevel, 3);
  EXPECT_TRUE(ParseConfigContext::Deserialize<std::optional<AckConfig>>(R"({"gen997":true})")->Gen997);
  // An optional type accepts null in place of the object, but not a value of another kind.
  EXPECT_THROW(ParseConfigContext::Deserialize<std::optional<AckConfig>>("[]"), JsonError);
}

TEST(ParseConfigContext, MutatedDocumentsBindOrFailWithJsonError) {
  // The seed is valid and holds all three sections plus an unknown key with nested values, so that
  // small damage can reach the binding of strings, numbers and flags as well as the skipping.
  const std::string seed =
      R"({"split":{"loop_id":"2000","segment_id":"LX","segment_depth":3},)"
      R"("validate":{"regex":"^[A-Z]+$","date_format":"yyMMdd","snip_level":3,"max_errors":10,"skip_hl_seq":true},)"
      R"("ack":{"gen997":true,"x":[1,2.5,null,{"y":"\u00e9"}]}})";
  using namespace std::string_literals;
  // The s suffix takes the length from the literal. Built from a plain char pointer, the string
  // would end at \x00 and lose the bytes after it.
  const std::string bytes = "{}[]\":,0123456789-.eE+ntrufals\\\x00\xEF\xBB\xBF\xFF"s;
  std::mt19937 random(2024);
  for (int i = 0; i < 5000; ++i) {
    std::string json = seed;
    // The count runs down to 0 inclusive, so a draw of 0 to 3 makes 1 to 4 edits.
    for (int k = random() % 4; k >= 0; --k) {
      const std::size_t at = random() % json.size();
      switch (random() % 3) {
        case 0: json[at] = bytes[random() % bytes.size()]; break;
        case 1: json.erase(at, 1 + random() % 3); break;
        default: json.insert(at, 1, bytes[random() % bytes.size()]); break;
      }
      // Erasing up to three bytes can empty a short text, and the next edit computes random() %
      // json.size(), which must not divide by zero.
      if (json.empty()) json = "{";
    }
    // Either outcome passes and the result is not looked at, as a damaged document may still be
    // valid. Any other exception leaves the try block and fails the test.
    try {
      ParseConfigContext::Deserialize(json);
    } catch (const JsonError&) {
    }
  }
}

}  // namespace
}  // namespace x12
