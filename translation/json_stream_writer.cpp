#include "translation/json_stream_writer.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstring>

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

#if defined(__SSE2__)
// Bit k set when byte k of v needs escaping. A signed less-than 0x20 catches
// the controls and every byte of 0x80 and up.
inline unsigned UnsafeMask(__m128i v) noexcept {
  const auto is = [v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  const __m128i low = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), is(0x7F));
  const __m128i a = _mm_or_si128(_mm_or_si128(is('"'), is('&')), _mm_or_si128(is('\''), is('+')));
  const __m128i b = _mm_or_si128(_mm_or_si128(is('<'), is('>')), _mm_or_si128(is('\\'), is('`')));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, _mm_or_si128(a, b))));
}

inline __m128i Load64(const unsigned char* p) noexcept {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

inline __m128i Load32(const unsigned char* p) noexcept {
  int v;
  std::memcpy(&v, p, sizeof v);
  return _mm_cvtsi32_si128(v);
}
#endif

// Index of the first byte of s[from, n) that needs escaping, or n. Element
// values are mostly short, so short tails are checked with overlapping loads
// that stay inside [from, n) rather than byte by byte.
inline std::size_t FindUnsafe(const unsigned char* s, std::size_t from, std::size_t n) noexcept {
  std::size_t i = from;
#if defined(__SSE2__)
  if (n - i >= 16) {
    for (; i + 16 <= n; i += 16) {
      const unsigned mask = UnsafeMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
      if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    if (i == n) return n;
    // The last block overlaps bytes already found safe.
    const std::size_t last = n - 16;
    const unsigned mask = UnsafeMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + last)));
    return mask != 0 ? last + static_cast<std::size_t>(__builtin_ctz(mask)) : n;
  }
  if (n - i >= 8) {
    const std::size_t tail = n - 8;
    const unsigned mask = UnsafeMask(_mm_unpacklo_epi64(Load64(s + i), Load64(s + tail)));
    if ((mask & 0xFF) != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    return mask != 0 ? tail + static_cast<std::size_t>(__builtin_ctz(mask >> 8)) : n;
  }
  if (n - i >= 4) {
    const std::size_t tail = n - 4;
    // Only the low 8 bytes are loaded; the zero bytes above them do not count.
    const unsigned mask = UnsafeMask(_mm_unpacklo_epi32(Load32(s + i), Load32(s + tail))) & 0xFF;
    if ((mask & 0xF) != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    return mask != 0 ? tail + static_cast<std::size_t>(__builtin_ctz(mask >> 4)) : n;
  }
#endif
  while (i < n && kSafe[s[i]]) ++i;
  return i;
}

// Copies a short text (a member name, an element value) without a call of
// memcpy, which costs more than the copy; reads and writes exactly n bytes.
inline char* CopyText(char* out, const unsigned char* in, std::size_t n) noexcept {
  if (n >= 8 && n <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, in, 8);
    std::memcpy(&tail, in + n - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    std::uint32_t head, tail;
    std::memcpy(&head, in, 4);
    std::memcpy(&tail, in + n - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + n - 4, &tail, 4);
  } else if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(in[i]);
  } else {
    std::memcpy(out, in, n);
  }
  return out + n;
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
  std::size_t i = FindUnsafe(s, 0, n);
  // Most texts need no escape at all: one reservation, one copy.
  char* p = out.Reserve(n + 2);
  p[0] = '"';
  if (i != 0) std::memcpy(p + 1, s, i);
  if (i == n) {
    p[n + 1] = '"';
    out.Commit(n + 2);
    return;
  }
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
  const auto* n = reinterpret_cast<const unsigned char*>(name.data());
  const auto* v = reinterpret_cast<const unsigned char*>(value.data());
  if (FindUnsafe(v, 0, value.size()) != value.size()) {
    WritePropertyName(name);
    WriteStringValue(value);
    return;
  }
  // The usual element member: both texts clean, written with one reservation.
  char* start = buffer_->Reserve(name.size() + value.size() + 6);
  char* p = start;
  if (needComma_) *p++ = ',';
  *p++ = '"';
  p = CopyText(p, n, name.size());
  *p++ = '"';
  *p++ = ':';
  *p++ = '"';
  p = CopyText(p, v, value.size());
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
  const auto result = std::to_chars(p, p + 20, value);
  buffer_->Commit(static_cast<std::size_t>(result.ptr - p));
  needComma_ = true;
}

void JsonStreamWriter::WriteNumber(std::string_view name, std::int64_t value) {
  WritePropertyName(name);
  WriteNumberValue(value);
}

}  // namespace x12
