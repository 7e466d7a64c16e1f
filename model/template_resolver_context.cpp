/*
 * Parses the model map and copies its values into a TemplateResolver. Deserialize hands each known
 * member of the root object to a Bind function, and BindMaps does the same for each entry through
 * BindTemplateMap. The Bind functions check the JSON types, and all but BindInt32 turn null into
 * an absent value. Members with other names are skipped at both levels.
 */
#include "model/template_resolver_context.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "model/failures.h"
#include "model/strict_json.h"
#include "model/unicode_text.h"

namespace x12 {
namespace {

[[noreturn]] void WrongType(std::string_view what) {
  throw JsonError("The JSON value could not be converted to " + std::string(what) + ".");
}

std::optional<std::string> BindString(simdjson::dom::element value, std::string_view member) {
  if (value.is_null()) return std::nullopt;
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS) WrongType("a string (\"" + std::string(member) + "\")");
  return std::string(text);
}

std::int32_t BindInt32(simdjson::dom::element value, std::string_view member) {
  std::int64_t number = 0;
  // Integer literals only: 1.0 or 1e0 is a double to the parser and refused.
  const bool integer = value.type() == simdjson::dom::element_type::INT64 && value.get_int64().get(number) == 0;
  // The range is tested in 64 bits before narrowing, so 2147483648 is refused instead of wrapping
  // to a negative number. A null is refused too, as its type is not INT64.
  if (!integer || number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
    WrongType("a 32-bit integer (\"" + std::string(member) + "\")");
  return static_cast<std::int32_t>(number);
}

std::optional<TemplateMap> BindTemplateMap(simdjson::dom::element value) {
  if (value.is_null()) return std::nullopt;
  simdjson::dom::object object;
  if (value.get_object().get(object) != simdjson::SUCCESS) WrongType("a map entry object");
  // Members missing from the JSON keep their defaults: {} gives Type 0 and no name or location,
  // which binds here and fails only when GetFormat is called.
  TemplateMap entry;
  for (const auto field : object) {
    if (text::EqualsIgnoreCase(field.key, "type"))
      entry.Type = BindInt32(field.value, "type");
    else if (text::EqualsIgnoreCase(field.key, "name"))
      entry.Name = BindString(field.value, "name");
    else if (text::EqualsIgnoreCase(field.key, "location"))
      entry.Location = BindString(field.value, "location");
  }
  return entry;
}

std::optional<TemplateMaps> BindMaps(simdjson::dom::element value) {
  if (value.is_null()) return std::nullopt;
  simdjson::dom::object object;
  if (value.get_object().get(object) != simdjson::SUCCESS) WrongType("an object (\"maps\")");
  TemplateMaps maps(object.size());
  // The map already ignores case, so "A" followed by "a" leaves one entry with the first spelling
  // and the second value.
  for (const auto field : object) maps.insert_or_assign(std::string(field.key), BindTemplateMap(field.value));
  return maps;
}

}  // namespace

std::optional<TemplateResolver> TemplateResolverContext::Deserialize(std::string_view json) {
  // The parser owns the document that root and its strings point into, so it must outlive the
  // binding below; BindString copies the text out.
  StrictJsonParser parser;
  const simdjson::dom::element root = parser.Parse(json);

  if (root.is_null()) return std::nullopt;
  simdjson::dom::object object;
  if (root.get_object().get(object) != simdjson::SUCCESS) WrongType("a model map object");

  TemplateResolver resolver;
  for (const auto field : object) {
    if (text::EqualsIgnoreCase(field.key, "default"))
      resolver.Default = BindString(field.value, "default");
    else if (text::EqualsIgnoreCase(field.key, "maps"))
      resolver.Maps = BindMaps(field.value);
  }
  // Runs after the loop because a later "maps" member may still replace an earlier one, and
  // GetFormat looks keys up in lower case.
  resolver.OnDeserialized();
  return resolver;
}

}  // namespace x12
