/*
 * Brings JSON text into a form that can be compared, and turns segments and documents into X12
 * text. CanonicalOf parses and hands the root to Canonical, whose helper walks the tree and
 * appends to one string. The `cut` name and the item list go down with the recursion, so a
 * matching array is found at whatever depth it stands. IsValidJson does the same parse without
 * failing the test.
 */
#include "j_writer_test_util.h"

#include <cstdio>

#include "translation/x12_writer.h"

namespace x12::testing {
namespace {

void AppendCanonicalString(std::string& out, std::string_view s) {
  out += '"';
  for (const char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      // The cast matters where char is signed: a UTF-8 byte of 0x80 or more would be negative
      // there and be taken for a control character.
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

void AppendCanonical(std::string& out, simdjson::dom::element e, std::string_view cut,
                     std::vector<std::string>* items) {
  switch (e.type()) {
    case simdjson::dom::element_type::OBJECT: {
      out += '{';
      bool first = true;
      const simdjson::dom::object object = e.get_object().value();  // kept: the loop must not iterate a temporary
      for (const auto field : object) {
        if (!first) out += ',';
        first = false;
        AppendCanonicalString(out, field.key);
        out += ':';
        // Without a list to collect into, or when the value is not an array, the member is written
        // in full.
        if (!cut.empty() && field.key == cut && field.value.is_array() && items != nullptr) {
          const simdjson::dom::array array = field.value.get_array().value();
          // The item is written without `cut`, so an array of the same name deeper inside it stays
          // whole.
          for (const auto item : array) items->push_back(Canonical(item));
          out += "[]";
        } else {
          AppendCanonical(out, field.value, cut, items);
        }
      }
      out += '}';
      break;
    }
    case simdjson::dom::element_type::ARRAY: {
      out += '[';
      bool first = true;
      const simdjson::dom::array array = e.get_array().value();
      for (const auto item : array) {
        if (!first) out += ',';
        first = false;
        AppendCanonical(out, item, cut, items);
      }
      out += ']';
      break;
    }
    case simdjson::dom::element_type::STRING:
      AppendCanonicalString(out, e.get_string().value());
      break;
    case simdjson::dom::element_type::NULL_VALUE:
      out += "null";
      break;
    default:
      out += simdjson::minify(e);
      break;
  }
}

}  // namespace

std::string Canonical(simdjson::dom::element e, std::string_view cut, std::vector<std::string>* items) {
  std::string out;
  AppendCanonical(out, e, cut, items);
  return out;
}

std::string CanonicalOf(std::string_view json, std::string_view cut, std::vector<std::string>* items) {
  // The parser owns the parsed tree, so it must live until Canonical has made its string.
  simdjson::dom::parser parser;
  const simdjson::padded_string padded(json);
  simdjson::dom::element root;
  const auto error = parser.parse(padded).get(root);
  if (error) {
    ADD_FAILURE() << "not valid JSON (" << simdjson::error_message(error) << "): " << json;
    return {};
  }
  return Canonical(root, cut, items);
}

bool IsValidJson(std::string_view json) {
  simdjson::dom::parser parser;
  const simdjson::padded_string padded(json);
  simdjson::dom::element root;
  // The error code for success is zero, hence the negation.
  return !parser.parse(padded).get(root);
}

std::string ReadBack(std::string_view document) {
  X12Writer writer(document);
  return writer.WriteToEnd(std::nullopt);
}

std::string X12Of(const std::vector<Seg>& segments) {
  std::string out;
  for (const Seg& s : segments) out += s.text + "~";
  return out;
}

}  // namespace x12::testing
