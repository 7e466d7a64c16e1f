/*
 * Runs the library's calling protocol the way a host does and aborts the process as soon as a
 * reply breaks a rule that holds for every input. CheckedParse and CheckedBuild call once without
 * a buffer to learn the length, then again with exactly that length; CheckedSplit pulls parts
 * until a session ends. Their outputs go through the JSON and validation-result checks, and the
 * codes the calls return first through ExpectKnownCode. An error code with a text of its own is
 * mostly a legitimate end for arbitrary input, so it is returned to the target instead of
 * aborting.
 */
#include "fuzz_checks.h"

#include <simdjson.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "x12.h"

namespace x12::fuzz {
namespace {

const std::uint8_t* Bytes(std::string_view text) { return reinterpret_cast<const std::uint8_t*>(text.data()); }
std::int32_t Length(std::string_view text) { return static_cast<std::int32_t>(text.size()); }

}  // namespace

void Fail(const std::string& what) {
  std::fprintf(stderr, "check failed: %s\n", what.c_str());
  std::abort();
}

// Reads the byte as mixed-radix digits (3 modes, 4 levels, 2 limits), so the settings repeat after
// 24 values. Byte 17 gives mode 1 + 17 % 3 = 3, level 1 + 5 % 4 = 2 and, as 17 / 12 is 1, oneError
// true.
RunMode RunMode::From(std::uint8_t byte) {
  RunMode m;
  m.mode = 1 + byte % 3;
  m.level = 1 + (byte / 3) % 4;
  m.oneError = (byte / 12) % 2 == 1;
  return m;
}

// The members come without outer braces, as a target passes its "split" member. Mode 2, level 3
// with oneError and no members gives {"validate":{"snip_level":3,"max_errors":1}}; mode 1 ignores
// level and oneError.
std::string RunMode::Config(std::string_view members) const {
  std::string validate;
  if (mode != 1)
    validate = R"("validate":{"snip_level":)" + std::to_string(level) + (oneError ? R"(,"max_errors":1)" : "") + "}";
  if (validate.empty() && members.empty()) return "";
  return "{" + validate + (validate.empty() || members.empty() ? "" : ",") + std::string(members) + "}";
}

std::string FixturesDir() { return X12_FIXTURES_DIR; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder goes into the JSON unescaped, so its path must hold no quote or backslash.
void InstallFixtureMap() {
  const std::string folder = FixturesDir() + "/models";
  std::string map = R"({"maps":{)";
  const char* entries[][2] = {{"850:004010", "po850.json"},
                              {"837:005010X222A1", "claim837.json"},
                              {"840:004010", "unordered.json"},
                              {"830:004010", "self_listing.json"}};
  bool first = true;
  for (const auto& [key, name] : entries) {
    if (!first) map += ",";
    first = false;
    map += "\"" + std::string(key) + R"(":{"type":1,"name":")" + name + R"(","location":")" + folder + "\"}";
  }
  map += "}}";
  Expect(set_map(Bytes(map), Length(map)) == 0, "the fixture map is refused");
}

void ExpectJson(std::string_view text, char open, const char* what) {
  // The parser alone would accept leading white space or another kind of value, so the first byte
  // is checked separately.
  Expect(!text.empty() && text.front() == open, std::string(what) + " does not begin with " + open);
  static simdjson::dom::parser parser;
  const simdjson::error_code error = parser.parse(text.data(), text.size()).error();
  Expect(error == simdjson::SUCCESS,
         std::string(what) + " is not well-formed JSON: " + simdjson::error_message(error));
}

void ExpectValidationResult(std::string_view text, RunMode mode) {
  ExpectJson(text, '{', "the validation result");
  // Static to reuse its buffers between inputs. The object, array and strings read below point
  // into this parser, so it must not parse again while they are in use.
  static simdjson::dom::parser parser;
  simdjson::dom::object result;
  Expect(parser.parse(text.data(), text.size()).get(result) == simdjson::SUCCESS, "the validation result");
  simdjson::dom::array errors;
  Expect(result["errors"].get(errors) == simdjson::SUCCESS, "no \"errors\" array");
  for (simdjson::dom::element error : errors) {
    for (const char* member : {"index", "element_index", "composite_index", "repetition_index", "code"})
      Expect(error[member].is_int64(), std::string("an error without its ") + member);
    const simdjson::simdjson_result<simdjson::dom::element> message = error["message"];
    // A missing message is fine, but one that is present as null or a number fails.
    Expect(message.error() == simdjson::NO_SUCH_FIELD || message.is_string(), "a message that is no string");
  }
  std::int64_t count = -1, data = -1;
  Expect(result["errors_count"].get(count) == simdjson::SUCCESS && count == static_cast<std::int64_t>(errors.size()),
         "\"errors_count\" is not the number of errors");
  Expect(result["data_count"].get(data) == simdjson::SUCCESS && data >= 0, "no \"data_count\"");
  std::string_view ack;
  const bool hasAck = result["ack"].get(ack) == simdjson::SUCCESS;
  Expect(hasAck == (mode.mode == 3), "\"ack\" in mode " + std::to_string(mode.mode));
  // When "ack" is absent the view stays empty, so this passes in mode 2.
  Expect(ack.empty() || ack.substr(0, 3) == "ISA", "an acknowledgment that is no interchange");
}

void ExpectKnownCode(std::int32_t code, const char* what) {
  char* text = get_error(code);
  Expect(text != nullptr, "get_error returned nothing");
  // A text that starts this way counts as the fallback for codes the catalogue lacks. The
  // comparison must come before free_error releases the text.
  const bool unknown = std::strncmp(text, "Contact ", 8) == 0;
  free_error(text);
  Expect(!unknown, std::string(what) + " returned a code without a text: " + std::to_string(code));
}

ParseOutcome CheckedParse(std::string_view x12, RunMode mode, std::string_view config) {
  const std::uint8_t* settings = config.empty() ? nullptr : Bytes(config);
  // Starting at -1 makes an output that was never written fail the length checks below.
  std::int32_t total = -1, jsonLength = -1;
  const std::int32_t code =
      parse(Bytes(x12), Length(x12), mode.mode, settings, Length(config), nullptr, 0, &total, &jsonLength);
  ExpectKnownCode(code, "parse");
  Expect(code != 0, "parse succeeded without an output buffer");
  // Every reader validates in modes 2 and 3, and its result is always written.
  Expect(code != 618 && code != 619, "parse gave " + std::to_string(code));
  // Code 1 is the request for a buffer; any other code ends the run with empty texts.
  if (code != 1) return {code, {}, {}};
  Expect(total > 0, "parse asked for a buffer of " + std::to_string(total) + " bytes");
  if (mode.mode == 1)
    Expect(jsonLength == 0, "mode 1 gave a json_length");
  else
    Expect(jsonLength > 0 && jsonLength <= total, "json_length outside the total");

  // Exactly the requested size, with no slack to hide a write past the end.
  std::vector<std::uint8_t> output(static_cast<std::size_t>(total));
  std::int32_t total2 = -1, jsonLength2 = -1;
  const std::int32_t again = parse(Bytes(x12), Length(x12), mode.mode, settings, Length(config), output.data(),
                                   total, &total2, &jsonLength2);
  Expect(again == 0, "parse refused a buffer of the length it asked for: " + std::to_string(again));
  Expect(total2 == total && jsonLength2 == jsonLength, "the second parse gave other lengths");
  // The JSON comes first and the validation result fills the rest: with total 120 and json_length
  // 90, the result is the last 30 bytes. Mode 1 reports json_length 0, so there the total is the
  // JSON size.
  const std::size_t size = static_cast<std::size_t>(mode.mode == 1 ? total : jsonLength);
  std::string json(reinterpret_cast<const char*>(output.data()), size);
  ExpectJson(json, '[', "the translation JSON");
  std::string result(reinterpret_cast<const char*>(output.data()) + size, output.size() - size);
  if (mode.mode != 1) ExpectValidationResult(result, mode);
  return {0, std::move(json), std::move(result)};
}

std::int32_t CheckedSplit(std::string_view x12, RunMode mode, std::string_view config, std::string* result) {
  const std::int32_t started = start_split(Bytes(x12), Length(x12), mode.mode, Bytes(config), Length(config));
  ExpectKnownCode(started, "start_split");
  if (started != 0) return started;
  for (;;) {
    std::int32_t length = -1, jsonLength = -1;
    // Neither 0 nor 1, so a flag that split leaves unwritten is caught.
    std::uint8_t done = 7;
    const std::int32_t code = split(&length, &jsonLength, &done);
    ExpectKnownCode(code, "split");
    Expect(code != 618 && code != 619, "split gave " + std::to_string(code));
    if (code != 0) return code;
    Expect(done <= 1, "split wrote a done flag other than 0 and 1");
    Expect(length > 0, "split handed out an empty part");
    std::vector<std::uint8_t> part(static_cast<std::size_t>(length));
    // The refused fetch must leave the part in place, because the exact fetch that follows still
    // has to succeed.
    if (length > 1) Expect(get_result(part.data(), length - 1) == 625, "get_result took a short buffer");
    Expect(get_result(part.data(), length) == 0, "get_result refused the exact length");
    const std::string_view text(reinterpret_cast<const char*>(part.data()), part.size());
    // Done 0 marks a piece, a single JSON object; done 1 marks the last part, an array that the
    // validation result follows in modes 2 and 3.
    if (done == 0) {
      Expect(jsonLength == 0, "a piece came with a json_length");
      ExpectJson(text, '{', "a piece");
      continue;
    }
    if (mode.mode == 1) Expect(jsonLength == 0, "mode 1 gave a json_length");
    const std::size_t size = static_cast<std::size_t>(mode.mode == 1 ? length : jsonLength);
    // Must precede the substr calls, as substr throws when its start lies beyond the end. A
    // negative json_length becomes huge in the cast and fails here too.
    Expect(size <= text.size(), "json_length beyond the last part");
    ExpectJson(text.substr(0, size), '[', "the rest of the document");
    if (mode.mode != 1) {
      ExpectValidationResult(text.substr(size), mode);
      if (result != nullptr) result->assign(text.substr(size));
    }
    std::int32_t l = 0, j = 0;
    // One more call must give 623, which shows that the last part closed the session.
    Expect(split(&l, &j, &done) == 623, "the session lives on after its last part");
    return 0;
  }
}

BuildOutcome CheckedBuild(std::string_view json, const char* postfix) {
  std::int32_t length = -1;
  const std::int32_t code = build(Bytes(json), Length(json), postfix, nullptr, 0, &length);
  ExpectKnownCode(code, "build");
  Expect(code != 0, "build succeeded without an output buffer");
  if (code != 1) return {code, {}};
  // A positive length also means that x12 is never empty when the code is 0, which lets a caller
  // read its last character.
  Expect(length > 0, "build asked for a buffer of " + std::to_string(length) + " bytes");
  std::vector<std::uint8_t> output(static_cast<std::size_t>(length));
  std::int32_t again = -1;
  // The postfix must be the same as in the first call, since the length was computed with it.
  const std::int32_t second = build(Bytes(json), Length(json), postfix, output.data(), length, &again);
  Expect(second == 0, "build refused a buffer of the length it asked for: " + std::to_string(second));
  Expect(again == length, "the second build gave another length");
  return {0, std::string(reinterpret_cast<const char*>(output.data()), output.size())};
}

}  // namespace x12::fuzz
