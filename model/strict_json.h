// The strict reading every JSON binding of the library shares: one document,
// nothing but white space after it, no byte-order mark, no comments or
// trailing commas, at most 64 nested objects and arrays. Failures are
// JsonError with the reader's message.
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace x12 {

class StrictJsonParser {
 public:
  static constexpr std::size_t kMaxNesting = 64;

  // The root of the document; valid until the next Parse.
  simdjson::dom::element Parse(std::string_view json);

  // Drops the parser's buffers once they outgrew the given size, so a parser
  // kept for a thread's lifetime does not hold on to one huge document.
  void TrimTo(std::size_t capacity);

 private:
  simdjson::dom::parser parser_;
  // Only for documents that hit the nesting limit: the reader counts a value
  // inside the innermost container as a level of its own, so such documents
  // are read again one level deeper and their containers counted.
  std::optional<simdjson::dom::parser> deeper_;
};

}  // namespace x12
