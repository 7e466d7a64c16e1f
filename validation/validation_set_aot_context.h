// Writes a ValidationSet as the validation-result JSON that follows the
// translation JSON: "errors", "errors_count", "data_count" and, in mode 3,
// "ack", compact, with this document's own escaping of strings.
#pragma once

#include <string>
#include <string_view>

#include "translation/byte_buffer.h"

namespace x12 {

class ValidationSet;

class ValidationSetAotContext {
 public:
  // Appends the document; reading the errors sorts them.
  static void Write(ValidationSet& set, ByteBuffer& out);
  static std::string Serialize(ValidationSet& set);

  // A string's contents as this document writes them: a quotation mark as
  // \u0022, the usual two-character escapes, and \uXXXX for the other
  // controls, DEL, & ' + < > `, and everything outside ASCII (two halves
  // beyond U+FFFF; invalid UTF-8 as U+FFFD).
  static void AppendEscaped(ByteBuffer& out, std::string_view text);
};

}  // namespace x12
