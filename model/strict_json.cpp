/*
 * Parses JSON with simdjson under a fixed nesting limit and reports failures as exceptions. A
 * first parser handles ordinary input; a second, one level deeper, is created only when the first
 * reports a depth error.
 */
#include "model/strict_json.h"

#include <algorithm>
#include <new>

#include "model/failures.h"

namespace x12 {
namespace {

namespace dom = simdjson::dom;
using dom::element_type;

// Containers nested in a value, counting the value itself; stops counting
// once past the limit.
std::size_t Nesting(dom::element value, std::size_t limit) {
  // A scalar counts 0, "[]" counts 1 and "[[1]]" counts 2.
  std::size_t inner = 0;
  if (value.type() == element_type::ARRAY) {
    for (dom::element item : dom::array(value)) {
      inner = std::max(inner, Nesting(item, limit));
      if (inner >= limit) break;
    }
    return inner + 1;
  }
  if (value.type() == element_type::OBJECT) {
    for (dom::key_value_pair field : dom::object(value)) {
      inner = std::max(inner, Nesting(field.value, limit));
      if (inner >= limit) break;
    }
    return inner + 1;
  }
  return 0;
}

void Prepare(dom::parser& parser, std::size_t depth) {
  // The depth is fixed at allocation; later growth of the parser keeps it.
  if (parser.max_depth() != depth && parser.allocate(64 * 1024, depth) != simdjson::SUCCESS)
    throw std::bad_alloc();
}

[[noreturn]] void Fail(simdjson::error_code error) {
  // Running out of memory is kept apart from bad JSON, so callers do not take it for a fault in
  // the text.
  if (error == simdjson::MEMALLOC) throw std::bad_alloc();
  throw JsonError(simdjson::error_message(error));
}

}  // namespace

// The returned element points into a parser's memory, so a later Parse or TrimTo may invalidate
// it.
dom::element StrictJsonParser::Parse(std::string_view json) {
  if (json.substr(0, 3) == "\xEF\xBB\xBF")
    throw JsonError("A byte-order mark is not allowed before the JSON value.");
  // A default string_view has a null pointer; the parser gets an empty literal instead.
  const char* bytes = json.data() != nullptr ? json.data() : "";

  Prepare(parser_, kMaxNesting);
  dom::element root;
  simdjson::error_code error = parser_.parse(bytes, json.size(), true).get(root);
  if (error == simdjson::DEPTH_ERROR) {
    Prepare(deeper_ ? *deeper_ : deeper_.emplace(), kMaxNesting + 1);
    error = deeper_->parse(bytes, json.size(), true).get(root);
    // The deeper parser lets one extra level through, so the containers are counted here:
    // kMaxNesting levels pass, one more is a depth error again.
    if (!error && Nesting(root, kMaxNesting + 1) > kMaxNesting) error = simdjson::DEPTH_ERROR;
  }
  if (error) Fail(error);
  return root;
}

void StrictJsonParser::TrimTo(std::size_t capacity) {
  // Assigning a fresh parser frees the large buffers; the next Parse sets the depth again through
  // Prepare.
  if (parser_.capacity() > capacity) parser_ = dom::parser();
  deeper_.reset();
}

}  // namespace x12
