/*
 * Pins down, byte for byte, the JSON text that a ValidationSet turns into: member order, escape
 * forms, which members drop out and the order of the errors. Tests fill a set through Record and
 * compare what Serialize or Write yields with a literal, while Escaped drives AppendEscaped alone
 * on single strings. ParsesBackToTheSameRecords goes the other way and reads the text back with
 * simdjson, so well-formed output with wrong values fails there. Two tests add errors out of order
 * on purpose, since the output must follow the set's sorted order.
 */
#include "validation/validation_set_aot_context.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/unicode_text.h"
#include "translation/byte_buffer.h"
#include "validation/validation_set.h"

namespace x12 {
namespace {

ErrorSet Record(std::int32_t index, std::int32_t elementIndex, std::int32_t compositeIndex,
                std::int32_t repetitionIndex, std::int32_t code, std::string message) {
  ErrorSet e;
  e.Index = index;
  e.ElementIndex = elementIndex;
  e.CompositeIndex = compositeIndex;
  e.RepetitionIndex = repetitionIndex;
  e.Code = code;
  e.Message = std::move(message);
  // Never written.
  e.Tag = "N1";
  e.ETag = "98";
  e.LoopId = "1000A";
  e.Data = "\"data\"";
  return e;
}

std::string Escaped(std::string_view text) {
  ByteBuffer out;
  ValidationSetAotContext::AppendEscaped(out, text);
  return out.ToString();
}

TEST(ValidationSetAotContext, AnEmptySetHasItsThreeMembersAndNoAck) {
  ValidationSet set;
  EXPECT_EQ(ValidationSetAotContext::Serialize(set), R"({"errors":[],"errors_count":0,"data_count":0})");
}

TEST(ValidationSetAotContext, WritesEveryMemberInOrderAndLeavesOutAnEmptyMessage) {
  ValidationSet set;
  // Added as 9/0, 4/2 and 4/1 (index/element index), expected as 4/1, 4/2 and 9/0. The record with
  // code 17 has an empty message, so its object closes right after the code.
  set.AddError(Record(9, 0, 0, 0, 423, "Improper (Premature) End-of-File (Transmission)"));
  set.AddError(Record(4, 2, 1, 3, 17, ""));
  set.AddError(Record(4, 1, 0, 0, 15, "Can't"));
  set.SetDataCount(11);
  set.SetAck("ISA*00*U>1~");
  // The raw string that ends the last message needs the delimiter j: the text itself contains a
  // parenthesis followed by a quote, which would end a plain raw literal early.
  EXPECT_EQ(ValidationSetAotContext::Serialize(set),
            R"({"errors":[)"
            R"({"index":4,"element_index":1,"composite_index":0,"repetition_index":0,"code":15,)"
            R"("message":"Can\u0027t"},)"
            R"({"index":4,"element_index":2,"composite_index":1,"repetition_index":3,"code":17},)"
            R"({"index":9,"element_index":0,"composite_index":0,"repetition_index":0,"code":423,)"
            R"j("message":"Improper (Premature) End-of-File (Transmission)"}],)j"
            R"("errors_count":3,"data_count":11,"ack":"ISA*00*U\u003E1~"})");

  // An acknowledgment set to an empty string still gets its member. Only a set that was given none
  // leaves ack out, as the empty-set test shows.
  set.SetAck("");  // mode 3 without an acknowledgment interchange
  EXPECT_TRUE(ValidationSetAotContext::Serialize(set).ends_with(R"("data_count":11,"ack":""})"));
}

TEST(ValidationSetAotContext, WritesPlainSignedIntegersAndAppendsBehindWhatTheBufferHolds) {
  ValidationSet set;
  set.AddError(Record(std::numeric_limits<std::int32_t>::min(), -1, std::numeric_limits<std::int32_t>::max(), 0,
                      0, ""));
  set.SetDataCount(-3);
  ByteBuffer out;
  // Write neither clears the buffer nor adds a separator, so whatever has to stand between two
  // documents is up to the caller.
  out.Append(R"({"translation":1})");
  ValidationSetAotContext::Write(set, out);
  EXPECT_EQ(out.View(), R"({"translation":1})"
                        R"({"errors":[{"index":-2147483648,"element_index":-1,"composite_index":2147483647,)"
                        R"("repetition_index":0,"code":0}],"errors_count":1,"data_count":-3})");
}

TEST(ValidationSetAotContext, EscapesStringsItsOwnWay) {
  struct Case {
    std::string text;
    const char* written;
  };
  // Characters beyond U+FFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, whose upper
  // ten bits 0x3D give D83D and lower ten bits 0x200 give DE00. For invalid input the number of
  // replacements matters: a cut-off but so far valid sequence (F0 9F 98) yields one, whereas C0 AF
  // and ED A0 80 yield one for each byte. The control-character case passes its length 5, because
  // a plain literal would stop at the leading NUL.
  const Case cases[] = {
      {"", ""},
      {"Can't determine message type", R"(Can\u0027t determine message type)"},
      {"\"", R"(\u0022)"},
      {"<&>+`", R"(\u003C\u0026\u003E\u002B\u0060)"},
      {"\\", R"(\\)"},
      {"\b\f\n\r\t", R"(\b\f\n\r\t)"},
      {std::string("\0\x01\x0B\x1B\x1F", 5), R"(\u0000\u0001\u000B\u001B\u001F)"},
      {"\x7F", R"(\u007F)"},
      {"/ =%#~*:^|!?@[]{}", "/ =%#~*:^|!?@[]{}"},  // left as they are
      {"AZaz09", "AZaz09"},
      {"\xC3\xA9", R"(\u00E9)"},
      {"\xE2\x82\xAC", R"(\u20AC)"},
      {"\xEF\xBF\xBD", R"(\uFFFD)"},
      {"\xF0\x9F\x98\x80", R"(\uD83D\uDE00)"},  // two halves, upper-case hexadecimal
      {"\xF0\x90\x80\x80", R"(\uD800\uDC00)"},
      {"\xF4\x8F\xBF\xBF", R"(\uDBFF\uDFFF)"},
      {"\xFF", R"(\uFFFD)"},  // invalid UTF-8 reads as the replacement character
      {"a\xC3", R"(a\uFFFD)"},
      {"\xF0\x9F\x98z", R"(\uFFFDz)"},
      {"\xC0\xAF", R"(\uFFFD\uFFFD)"},                  // overlong
      {"\xED\xA0\x80", R"(\uFFFD\uFFFD\uFFFD)"},        // an encoded surrogate
      {"x\"y'z", R"(x\u0022y\u0027z)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Escaped(c.text), c.written) << c.text;
}

// What the document holds, read back by a JSON parser.
struct ReadRecord {
  // 64 bits wide because get_int64 delivers that type. The optional message keeps a missing member
  // apart from one that is present but empty.
  std::int64_t index, elementIndex, compositeIndex, repetitionIndex, code;
  std::optional<std::string> message;
  bool operator==(const ReadRecord&) const = default;
};

// Iteration follows the order in the document, so comparing the result checks member order as well
// as presence. The keys are copied out of the parser's storage.
std::vector<std::string> KeysOf(simdjson::dom::object object) {
  std::vector<std::string> keys;
  for (const auto field : object) keys.emplace_back(field.key);
  return keys;
}

TEST(ValidationSetAotContext, ParsesBackToTheSameRecords) {
  using namespace std::string_literals;
  const std::vector<std::string> messages = {
      "Can't determine message type",
      "a \"quoted\" <tag> & more",
      "control \x01\x1F and \0 NUL"s,
      "DEL \x7F and \\ and \t",
      "beyond U+FFFF: \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
      "non-ASCII: \xC3\xA9\xE2\x82\xAC",
      "invalid: \xFF\xC3 end",
      "",
  };
  ValidationSet set;
  std::vector<ReadRecord> expected;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const auto n = static_cast<std::int32_t>(i);
    // Each field gets its own multiple of n, so swapped members show up: the third message yields
    // 3, 2, 4, 6 and 402. The rising index also keeps the sorted output in the order of messages.
    set.AddError(Record(n + 1, n, n * 2, n * 3, 400 + n, messages[i]));
    expected.push_back({n + 1, n, n * 2, n * 3, 400 + n,
                        messages[i].empty() ? std::nullopt : std::optional(text::ReplaceInvalidUtf8(messages[i]))});
  }
  set.SetDataCount(42);
  const std::string ack = "ISA*00*          *00*~GS*FA*\xC3\xA9*<&>~";
  set.SetAck(ack);

  const std::string json = ValidationSetAotContext::Serialize(set);
  // The unsigned type matters: where plain char is signed, a byte such as 0xC3 would be negative
  // and pass the comparison.
  for (const unsigned char c : json) EXPECT_LT(c, 0x80);

  simdjson::dom::parser parser;
  const simdjson::padded_string padded(json);
  simdjson::dom::element document;
  ASSERT_EQ(parser.parse(padded).get(document), simdjson::SUCCESS) << json;
  const simdjson::dom::object root = document.get_object().value();
  EXPECT_EQ(KeysOf(root), (std::vector<std::string>{"errors", "errors_count", "data_count", "ack"}));
  EXPECT_EQ(root["errors_count"].get_int64().value(), static_cast<std::int64_t>(messages.size()));
  EXPECT_EQ(root["data_count"].get_int64().value(), 42);
  EXPECT_EQ(std::string(root["ack"].get_string().value()), ack);

  std::vector<ReadRecord> read;
  const simdjson::dom::array errors = root["errors"].get_array().value();  // kept: not a temporary to iterate
  for (const simdjson::dom::element item : errors) {
    const simdjson::dom::object object = item.get_object().value();
    ReadRecord r{object["index"].get_int64().value(),
                 object["element_index"].get_int64().value(),
                 object["composite_index"].get_int64().value(),
                 object["repetition_index"].get_int64().value(),
                 object["code"].get_int64().value(),
                 std::nullopt};
    std::vector<std::string> keys = {"index", "element_index", "composite_index", "repetition_index", "code"};
    std::string_view message;
    // A missing member makes the lookup fail, which leaves r.message empty and the expected key
    // list at five names.
    if (object["message"].get_string().get(message) == simdjson::SUCCESS) {
      r.message = std::string(message);
      keys.push_back("message");
    }
    EXPECT_EQ(KeysOf(object), keys);
    read.push_back(std::move(r));
  }
  EXPECT_EQ(read, expected);
}

TEST(ValidationSetAotContext, WritesTheErrorsSorted) {
  ValidationSet set;
  set.AddError(Record(5, 0, 0, 0, 204, ""));
  set.AddError(Record(2, 3, 0, 0, 15, ""));
  set.AddError(Record(2, 0, 0, 0, 107, ""));
  const std::string json = ValidationSetAotContext::Serialize(set);
  const std::size_t first = json.find("\"code\":107"), second = json.find("\"code\":15"),
                    third = json.find("\"code\":204");
  // Only the last position needs this check. npos is the largest size_t, so a missing first or
  // second code already fails one of the comparisons below, while a missing third would satisfy
  // them.
  ASSERT_NE(third, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_EQ(set.Errors()[0].Code, 107);
}

}  // namespace
}  // namespace x12
