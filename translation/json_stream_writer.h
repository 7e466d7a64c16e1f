// Streaming writer of compact JSON into a ByteBuffer. It checks no structure:
// callers write tokens in a valid order. Its only state is whether the next
// value or property needs a comma, so re-pointing it at another buffer
// (split mode) starts afresh there, with nothing pending.
#pragma once

#include <cstdint>
#include <string_view>

#include "translation/byte_buffer.h"
#include "translation/json_escape.h"

namespace x12 {

class JsonStreamWriter {
 public:
  explicit JsonStreamWriter(ByteBuffer& buffer) noexcept : buffer_(&buffer) {}

  // Points the writer at another buffer (or the same one) and forgets the
  // nesting and any pending comma.
  void Reset(ByteBuffer& buffer) noexcept { Reset(buffer, false); }
  // Re-points the writer and sets whether the next value or property takes a
  // comma: a writer that comes back to a buffer it left resumes where it was.
  void Reset(ByteBuffer& buffer, bool pendingComma) noexcept {
    buffer_ = &buffer;
    needComma_ = pendingComma;
  }
  // Whether the next value or property takes a comma.
  bool PendingComma() const noexcept { return needComma_; }
  // For a caller that appended whole members to Buffer() itself.
  void SetPendingComma(bool pending) noexcept { needComma_ = pending; }
  ByteBuffer& Buffer() const noexcept { return *buffer_; }

  // Brackets come once or twice with every segment: inline.
  void WriteStartObject() { WriteStart('{'); }
  void WriteStartObject(std::string_view name);
  void WriteEndObject() { WriteEnd('}'); }
  void WriteStartArray() { WriteStart('['); }
  void WriteStartArray(std::string_view name);
  void WriteEndArray() { WriteEnd(']'); }

  // A member name; the value written next takes no comma.
  void WritePropertyName(std::string_view name);
  // A member name in the form AppendName gives it: escaped, quoted and
  // followed by its colon. Names escaped once can then be written often.
  void WriteEscapedName(std::string_view escaped) {
    char* const start = buffer_->Reserve(escaped.size() + 1);
    char* p = start;
    if (needComma_) *p++ = ',';
    p = json_escape::CopyText(p, escaped.data(), escaped.size());
    buffer_->Commit(static_cast<std::size_t>(p - start));
    needComma_ = false;
  }
  static void AppendName(ByteBuffer& out, std::string_view name);

  // Strings are UTF-8; invalid sequences are written as U+FFFD.
  void WriteStringValue(std::string_view value);
  void WriteString(std::string_view name, std::string_view value);
  // The same for a name that NeedsEscape has found plain.
  void WritePlainNameString(std::string_view name, std::string_view value);
  // Whether a text is written with escapes (or, if invalid UTF-8, replaced).
  static bool NeedsEscape(std::string_view text) noexcept;
  void WriteNullValue();
  void WriteNull(std::string_view name);
  // A plain decimal integer.
  void WriteNumberValue(std::int64_t value);
  void WriteNumber(std::string_view name, std::int64_t value);

 private:
  void Separate() {
    if (needComma_) buffer_->Append(',');
  }
  void WriteStart(char bracket) {
    char* const start = buffer_->Reserve(2);
    char* p = start;
    if (needComma_) *p++ = ',';
    *p++ = bracket;
    buffer_->Commit(static_cast<std::size_t>(p - start));
    needComma_ = false;
  }
  void WriteEnd(char bracket) {
    buffer_->Append(bracket);
    needComma_ = true;  // the closed container was a value of the one around it
  }

  ByteBuffer* buffer_;
  bool needComma_ = false;
};

}  // namespace x12
