/*
 * Writes compact JSON tokens into a ByteBuffer, one call per name or value. A value or name first
 * puts the comma that needComma_ asks for; a name then clears the flag so that its value follows
 * the colon directly, and a finished value sets it for whatever comes next. Text goes through
 * FindUnsafe: clean text is copied whole, other text as clean runs with an escape between them.
 * Members whose name and value are both clean skip the separate steps and are built in one
 * reservation.
 */
#include "translation/json_stream_writer.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>

#include "model/unicode_text.h"
#include "translation/json_escape.h"

namespace x12 {
namespace {

using json_escape::CopyText;
using json_escape::FindUnsafe;

constexpr char kHex[] = "0123456789ABCDEF";

// Writes six bytes; only the low 16 bits of unit count, so a character above U+FFFF has to be
// split into two units first.
inline char* PutUnit(char* out, std::uint32_t unit) noexcept {
  out[0] = '\\';
  out[1] = 'u';
  out[2] = kHex[(unit >> 12) & 0xF];
  out[3] = kHex[(unit >> 8) & 0xF];
  out[4] = kHex[(unit >> 4) & 0xF];
  out[5] = kHex[unit & 0xF];
  return out + 6;
}

// Writes one escape for the character at text[i] and moves i past it.
inline void AppendEscape(ByteBuffer& out, std::string_view text, std::size_t& i) {
  const auto c = static_cast<unsigned char>(text[i]);
  // Twelve bytes hold the longest case, a surrogate pair of two six-byte escapes; Commit then
  // takes only what was written.
  char* p = out.Reserve(12);
  char shortForm = 0;
  switch (c) {
    case '\b': shortForm = 'b'; break;
    case '\t': shortForm = 't'; break;
    case '\n': shortForm = 'n'; break;
    case '\f': shortForm = 'f'; break;
    case '\r': shortForm = 'r'; break;
    case '\\': shortForm = '\\'; break;
    default: break;
  }
  if (shortForm != 0) {
    p[0] = '\\';
    p[1] = shortForm;
    out.Commit(2);
    ++i;
    return;
  }
  if (c < 0x80) {
    PutUnit(p, c);
    out.Commit(6);
    ++i;
    return;
  }
  const char32_t cp = text::DecodeUtf8(text, i);
  if (cp < 0x10000) {
    PutUnit(p, cp);
    out.Commit(6);
  } else {
    // For U+1F600, v is 0xF600: its upper ten bits 0x3D give D83D, its lower ten 0x200 give DE00.
    const std::uint32_t v = static_cast<std::uint32_t>(cp) - 0x10000;
    PutUnit(PutUnit(p, 0xD800 + (v >> 10)), 0xDC00 + (v & 0x3FF));
    out.Commit(12);
  }
}

void AppendQuoted(ByteBuffer& out, std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = FindUnsafe(s, 0, n);
  // Most texts need no escape at all: one reservation, one copy.
  char* p = out.Reserve(n + 2);
  p[0] = '"';
  // An empty text may have a null data pointer, which memcpy must not get even for zero bytes.
  if (i != 0) std::memcpy(p + 1, s, i);
  if (i == n) {
    p[n + 1] = '"';
    out.Commit(n + 2);
    return;
  }
  // Keeps the opening quote and the clean start only. Escapes make the text longer than the
  // reservation, so the calls below ask for their own room.
  out.Commit(i + 1);
  while (i < n) {
    AppendEscape(out, text, i);
    const std::size_t run = FindUnsafe(s, i, n);
    out.Append(text.substr(i, run - i));
    i = run;
  }
  out.Append('"');
}

}  // namespace

void JsonStreamWriter::WriteStartObject(std::string_view name) {
  WritePropertyName(name);
  WriteStartObject();
}

void JsonStreamWriter::WriteStartArray(std::string_view name) {
  WritePropertyName(name);
  WriteStartArray();
}

void JsonStreamWriter::WritePropertyName(std::string_view name) {
  Separate();
  AppendQuoted(*buffer_, name);
  buffer_->Append(':');
  needComma_ = false;
}

void JsonStreamWriter::WriteStringValue(std::string_view value) {
  Separate();
  AppendQuoted(*buffer_, value);
  needComma_ = true;
}

void JsonStreamWriter::AppendName(ByteBuffer& out, std::string_view name) {
  AppendQuoted(out, name);
  out.Append(':');
}

bool JsonStreamWriter::NeedsEscape(std::string_view text) noexcept {
  return FindUnsafe(reinterpret_cast<const unsigned char*>(text.data()), 0, text.size()) != text.size();
}

void JsonStreamWriter::WriteString(std::string_view name, std::string_view value) {
  if (NeedsEscape(name)) {
    WritePropertyName(name);
    WriteStringValue(value);
    return;
  }
  WritePlainNameString(name, value);
}

void JsonStreamWriter::WritePlainNameString(std::string_view name, std::string_view value) {
  const auto* v = reinterpret_cast<const unsigned char*>(value.data());
  // Checked before a byte is written, so the slower path starts with the comma state untouched.
  if (FindUnsafe(v, 0, value.size()) != value.size()) {
    WritePropertyName(name);
    WriteStringValue(value);
    return;
  }
  // The usual element member: both texts clean, written with one reservation.
  char* start = buffer_->Reserve(name.size() + value.size() + 6);
  char* p = start;
  // The six bytes beyond both texts are the comma, four quotes and the colon. Without a comma one
  // stays unused, which is why the commit goes by p.
  if (needComma_) *p++ = ',';
  *p++ = '"';
  p = CopyText(p, name.data(), name.size());
  *p++ = '"';
  *p++ = ':';
  *p++ = '"';
  p = CopyText(p, value.data(), value.size());
  *p++ = '"';
  buffer_->Commit(static_cast<std::size_t>(p - start));
  needComma_ = true;
}

void JsonStreamWriter::WriteNullValue() {
  Separate();
  buffer_->Append("null");
  needComma_ = true;
}

void JsonStreamWriter::WriteNull(std::string_view name) {
  WritePropertyName(name);
  WriteNullValue();
}

void JsonStreamWriter::WriteNumberValue(std::int64_t value) {
  Separate();
  char* p = buffer_->Reserve(20);  // "-9223372036854775808"
  // The reservation fits the longest 64-bit value, sign included, so to_chars cannot run out of
  // room and its error code needs no check.
  const auto result = std::to_chars(p, p + 20, value);
  buffer_->Commit(static_cast<std::size_t>(result.ptr - p));
  needComma_ = true;
}

void JsonStreamWriter::WriteNumber(std::string_view name, std::int64_t value) {
  WritePropertyName(name);
  WriteNumberValue(value);
}

}  // namespace x12
