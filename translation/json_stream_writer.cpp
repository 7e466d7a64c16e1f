#include "translation/json_stream_writer.h"

#include <array>
#include <charconv>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/unicode_text.h"

namespace x12 {
namespace {

// Printable ASCII is written as is, except eight characters that could be
// taken for markup or quoting by a consumer of the document.
constexpr std::array<bool, 256> MakeSafeTable() {
  std::array<bool, 256> safe{};
  for (int c = 0x20; c <= 0x7E; ++c) safe[c] = true;
  for (unsigned char c : {'"', '&', '\'', '+', '<', '>', '\\', '`'}) safe[c] = false;
  return safe;
}
constexpr std::array<bool, 256> kSafe = MakeSafeTable();

constexpr char kHex[] = "0123456789ABCDEF";

// Index of the first byte of text[from, n) that needs escaping, or n.
inline std::size_t FindUnsafe(const unsigned char* s, std::size_t from, std::size_t n) noexcept {
  std::size_t i = from;
#if defined(__SSE2__)
  // Signed less-than 0x20 catches the controls and every byte of 0x80 and up.
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i quote = _mm_set1_epi8('"'), amp = _mm_set1_epi8('&'), apos = _mm_set1_epi8('\'');
  const __m128i plus = _mm_set1_epi8('+'), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>');
  const __m128i backslash = _mm_set1_epi8('\\'), grave = _mm_set1_epi8('`');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i bad = _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del));
    bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, amp)));
    bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi8(v, apos), _mm_cmpeq_epi8(v, plus)));
    bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt)));
    bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, grave)));
    if (const int mask = _mm_movemask_epi8(bad); mask != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  while (i < n && kSafe[s[i]]) ++i;
  return i;
}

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
    const std::uint32_t v = static_cast<std::uint32_t>(cp) - 0x10000;
    PutUnit(PutUnit(p, 0xD800 + (v >> 10)), 0xDC00 + (v & 0x3FF));
    out.Commit(12);
  }
}

void AppendQuoted(ByteBuffer& out, std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  out.Append('"');
  std::size_t i = 0;
  while (i < n) {
    const std::size_t run = FindUnsafe(s, i, n);
    out.Append(text.substr(i, run - i));
    i = run;
    if (i < n) AppendEscape(out, text, i);
  }
  out.Append('"');
}

}  // namespace

void JsonStreamWriter::WriteStartObject() {
  Separate();
  buffer_->Append('{');
  needComma_ = false;
}

void JsonStreamWriter::WriteStartObject(std::string_view name) {
  WritePropertyName(name);
  WriteStartObject();
}

void JsonStreamWriter::WriteStartArray() {
  Separate();
  buffer_->Append('[');
  needComma_ = false;
}

void JsonStreamWriter::WriteStartArray(std::string_view name) {
  WritePropertyName(name);
  WriteStartArray();
}

void JsonStreamWriter::WriteEnd(char bracket) {
  buffer_->Append(bracket);
  needComma_ = true;  // the closed container was a value of the one around it
}

void JsonStreamWriter::WriteEndObject() { WriteEnd('}'); }
void JsonStreamWriter::WriteEndArray() { WriteEnd(']'); }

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

void JsonStreamWriter::WriteString(std::string_view name, std::string_view value) {
  WritePropertyName(name);
  WriteStringValue(value);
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
  const auto result = std::to_chars(p, p + 20, value);
  buffer_->Commit(static_cast<std::size_t>(result.ptr - p));
  needComma_ = true;
}

void JsonStreamWriter::WriteNumber(std::string_view name, std::int64_t value) {
  WritePropertyName(name);
  WriteNumberValue(value);
}

}  // namespace x12
