/*
 * Turns one JSON document into typed records in three layers. Deserialize parses the text and
 * picks the Convert specialization for the requested type; Convert settles what a null or a wrong
 * type at the root means; the Bind functions walk an object's members and pass each known key's
 * value to a Read function, which checks its type. The first value of a wrong type raises
 * JsonError and abandons the whole document, so no half-filled record gets out.
 */
#include "interface/parse_config_context.h"

#include <simdjson.h>

#include <algorithm>
#include <limits>

#include "model/failures.h"
#include "model/strict_json.h"
#include "model/unicode_text.h"

namespace x12 {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

// The key appears as the document spells it: {"Snip_Level": "3"} raises: The JSON value of
// "Snip_Level" is not a 32-bit integer.
[[noreturn]] void Refuse(std::string_view key, const char* expected) {
  throw JsonError("The JSON value of \"" + std::string(key) + "\" is not " + expected + ".");
}

bool Key(std::string_view key, std::string_view name) { return text::EqualsIgnoreCase(key, name); }

// Null gives an absent text, while "" gives a present but empty one.
std::optional<std::string> ReadText(element value, std::string_view key) {
  if (value.is_null()) return std::nullopt;
  std::string_view text;
  if (value.get_string().get(text)) Refuse(key, "a string or null");
  // Copied because the view points into memory of the parser, which is gone once Deserialize
  // returns.
  return std::string(text);
}

bool ReadFlag(element value, std::string_view key) {
  bool flag = false;
  if (value.get_bool().get(flag)) Refuse(key, "true or false");
  return flag;
}

// Only an integer in plain form: the reader keeps fractions and exponents
// as doubles and integers past 63 bits as unsigned, and both are refused.
std::int32_t ReadInt32(element value, std::string_view key) {
  if (value.type() != element_type::INT64) Refuse(key, "a 32-bit integer");
  const std::int64_t n = value.get_int64().value_unsafe();
  // The reader's integers have 64 bits, so 2147483648 gets this far and is refused here instead of
  // wrapping to a negative number.
  if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max())
    Refuse(key, "a 32-bit integer");
  return static_cast<std::int32_t>(n);
}

// Takes no null itself, although its message allows one: ReadOptionalRecord handles null before
// calling it.
object ReadObject(element value, std::string_view key) {
  object members;
  if (value.get_object().get(members)) Refuse(key, "an object or null");
  return members;
}

Splitter BindSplitter(object members) {
  Splitter split;  // both texts absent, depth 0
  // Members arrive in document order and each match assigns again, so a later null clears an
  // earlier text. A key that matches no branch is skipped without a look at its value's type.
  for (auto [key, value] : members) {
    if (Key(key, "loop_id")) split.LoopId = ReadText(value, key);
    else if (Key(key, "segment_id")) split.SegmentId = ReadText(value, key);
    else if (Key(key, "segment_depth")) split.SegmentDepth = ReadInt32(value, key);
  }
  return split;
}

ValidateConfig BindValidate(object members) {
  ValidateConfig config;
  for (auto [key, value] : members) {
    if (Key(key, "regex")) config.Regex = ReadText(value, key);
    else if (Key(key, "date_format")) config.DateFormat = ReadText(value, key);
    else if (Key(key, "time_format")) config.TimeFormat = ReadText(value, key);
    else if (Key(key, "skip_seq_count")) config.SkipSeqCount = ReadFlag(value, key);
    else if (Key(key, "skip_hl_seq")) config.SkipHlSeq = ReadFlag(value, key);
    else if (Key(key, "snip_level")) config.SnipLevel = ReadInt32(value, key);
    else if (Key(key, "max_errors")) config.MaxErrors = ReadInt32(value, key);
  }
  return config;
}

AckConfig BindAck(object members) {
  AckConfig config;
  for (auto [key, value] : members) {
    if (Key(key, "supress_ta1")) config.SupressTa1 = ReadFlag(value, key);
    else if (Key(key, "ak901_p")) config.Ak901P = ReadFlag(value, key);
    else if (Key(key, "gen_for_valid")) config.GenForValid = ReadFlag(value, key);
    else if (Key(key, "gen997")) config.Gen997 = ReadFlag(value, key);
  }
  return config;
}

// Null and {} differ: null gives no record, {} gives a record with its default members. For
// "validate", that decides whether validator options are created at all.
template <class Record, Record (*Bind)(object)>
std::optional<Record> ReadOptionalRecord(element value, std::string_view key) {
  if (value.is_null()) return std::nullopt;
  return Bind(ReadObject(value, key));
}

ParseConfig BindParseConfig(object members) {
  ParseConfig config;
  for (auto [key, value] : members) {
    // A repeated key replaces the whole record and merges nothing: a "split" with only "loop_id"
    // followed by one with only "segment_depth" leaves LoopId absent.
    if (Key(key, "split")) config.Split = ReadOptionalRecord<Splitter, BindSplitter>(value, key);
    else if (Key(key, "validate")) config.Validate = ReadOptionalRecord<ValidateConfig, BindValidate>(value, key);
    else if (Key(key, "ack")) config.Ack = ReadOptionalRecord<AckConfig, BindAck>(value, key);
  }
  return config;
}

// Levels of objects and arrays in value, itself included.
constexpr std::string_view kDocument = "$";

// T appears only in the return type, so a call must name it. To serve a further type, add it to
// kParseConfigContextServes, specialize Convert above Deserialize, and instantiate Deserialize at
// the end.
template <class T>
T Convert(element root);

template <>
std::optional<ParseConfig> Convert(element root) {
  if (root.is_null()) return std::nullopt;
  object members;
  if (root.get_object().get(members)) throw JsonError("The configuration JSON must be an object or null.");
  return BindParseConfig(members);
}
template <>
std::optional<ValidateConfig> Convert(element root) {
  return ReadOptionalRecord<ValidateConfig, BindValidate>(root, kDocument);
}
template <>
std::optional<AckConfig> Convert(element root) {
  return ReadOptionalRecord<AckConfig, BindAck>(root, kDocument);
}
template <>
std::optional<Splitter> Convert(element root) {
  return ReadOptionalRecord<Splitter, BindSplitter>(root, kDocument);
}
template <>
Splitter Convert(element root) {
  // A plain Splitter has no absent state, so null is refused here, unlike in the optional form
  // above.
  object members;
  if (root.get_object().get(members)) Refuse(kDocument, "an object");
  return BindSplitter(members);
}
template <>
bool Convert(element root) { return ReadFlag(root, kDocument); }
template <>
std::int32_t Convert(element root) { return ReadInt32(root, kDocument); }
template <>
std::optional<std::string> Convert(element root) { return ReadText(root, kDocument); }

}  // namespace

template <class T>
  requires kParseConfigContextServes<T>
T ParseConfigContext::Deserialize(std::string_view json) {
  // Owns the memory behind the parsed elements and must outlive Convert; the result holds only
  // copies.
  StrictJsonParser parser;
  return Convert<T>(parser.Parse(json));
}

// The template's body is visible only in this file, so callers elsewhere link against these
// instantiations.
template std::optional<ParseConfig> ParseConfigContext::Deserialize(std::string_view);
template std::optional<ValidateConfig> ParseConfigContext::Deserialize(std::string_view);
template std::optional<AckConfig> ParseConfigContext::Deserialize(std::string_view);
template Splitter ParseConfigContext::Deserialize(std::string_view);
template std::optional<Splitter> ParseConfigContext::Deserialize(std::string_view);
template bool ParseConfigContext::Deserialize(std::string_view);
template std::int32_t ParseConfigContext::Deserialize(std::string_view);
template std::optional<std::string> ParseConfigContext::Deserialize(std::string_view);

}  // namespace x12
