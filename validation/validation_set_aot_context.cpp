/*
 * Writes a ValidationSet as one JSON object: the errors array, the two counts and, when there is
 * one, the acknowledgment text. Write appends to the caller's buffer, and Serialize wraps it to
 * return a string. Texts pass through AppendEscaped, which copies plain runs whole and replaces
 * only the characters between them.
 */
#include "validation/validation_set_aot_context.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "model/unicode_text.h"
#include "translation/json_escape.h"
#include "validation/validation_set.h"

namespace x12 {
namespace {

// 0: written as it is; a letter: its two-character escape; 'u': \u00XX.
constexpr std::array<char, 128> MakeAsciiEscapes() {
  std::array<char, 128> escapes{};
  for (int c = 0; c < 0x20; ++c) escapes[c] = 'u';
  escapes[0x7F] = 'u';
  for (unsigned char c : {'"', '&', '\'', '+', '<', '>', '`'}) escapes[c] = 'u';
  escapes['\\'] = '\\';
  // These five were set to 'u' by the loop above, so the short forms must be assigned after it.
  escapes['\b'] = 'b';
  escapes['\f'] = 'f';
  escapes['\n'] = 'n';
  escapes['\r'] = 'r';
  escapes['\t'] = 't';
  return escapes;
}
constexpr std::array<char, 128> kAsciiEscapes = MakeAsciiEscapes();

// Plain runs are found as the translation JSON finds them.
constexpr bool EscapesAgree() {
  for (int c = 0; c < 128; ++c)
    if ((kAsciiEscapes[c] == 0) != json_escape::kSafe[c]) return false;
  return true;
}
// Were a byte unsafe there but 0 here, AppendEscaped would write a backslash followed by a NUL.
static_assert(EscapesAgree());

// Writes the low 16 bits only, so a larger code point must be split into two units first.
void AppendUnit(ByteBuffer& out, std::uint32_t unit) {
  constexpr char kHex[] = "0123456789ABCDEF";
  char* p = out.Reserve(6);
  p[0] = '\\';
  p[1] = 'u';
  p[2] = kHex[(unit >> 12) & 0xF];
  p[3] = kHex[(unit >> 8) & 0xF];
  p[4] = kHex[(unit >> 4) & 0xF];
  p[5] = kHex[unit & 0xF];
  out.Commit(6);
}

void AppendNumber(ByteBuffer& out, std::int64_t value) {
  // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of room
  // and its error code is not read.
  char* p = out.Reserve(24);
  out.Commit(static_cast<std::size_t>(std::to_chars(p, p + 24, value).ptr - p));
}

void AppendString(ByteBuffer& out, std::string_view text) {
  out.Append('"');
  ValidationSetAotContext::AppendEscaped(out, text);
  out.Append('"');
}

}  // namespace

void ValidationSetAotContext::AppendEscaped(ByteBuffer& out, std::string_view text) {
  std::size_t plainFrom = 0;
  std::size_t pos = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  while (pos < text.size()) {
    pos = json_escape::FindUnsafe(bytes, pos, text.size());
    if (pos == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[pos]);
    // The plain run before the character must go out first to keep the text in order.
    out.Append(text.substr(plainFrom, pos - plainFrom));
    if (byte < 0x80) {
      const char escape = kAsciiEscapes[byte];
      if (escape == 'u') {
        AppendUnit(out, byte);
      } else {
        out.Append('\\');
        out.Append(escape);
      }
      ++pos;
    } else {
      const char32_t cp = text::DecodeUtf8(text, pos);  // moves pos past the sequence
      if (cp >= 0x10000) {
        // Splits into a surrogate pair: U+1F600 gives v = 0xF600, hence D83D and DE00.
        const std::uint32_t v = static_cast<std::uint32_t>(cp) - 0x10000;
        AppendUnit(out, 0xD800 + (v >> 10));
        AppendUnit(out, 0xDC00 + (v & 0x3FF));
      } else {
        AppendUnit(out, static_cast<std::uint32_t>(cp));
      }
    }
    plainFrom = pos;
  }
  // The tail after the last escape, or the whole text when nothing needed one.
  out.Append(text.substr(plainFrom));
}

// Takes the set as non-const because Errors may sort it.
void ValidationSetAotContext::Write(ValidationSet& set, ByteBuffer& out) {
  out.Append(R"({"errors":[)");
  bool first = true;
  for (const ErrorSet& error : set.Errors()) {
    if (!first) out.Append(',');
    first = false;
    out.Append(R"({"index":)");
    AppendNumber(out, error.Index);
    out.Append(R"(,"element_index":)");
    AppendNumber(out, error.ElementIndex);
    out.Append(R"(,"composite_index":)");
    AppendNumber(out, error.CompositeIndex);
    out.Append(R"(,"repetition_index":)");
    AppendNumber(out, error.RepetitionIndex);
    out.Append(R"(,"code":)");
    AppendNumber(out, error.Code);
    if (!error.Message.empty()) {
      out.Append(R"(,"message":)");
      AppendString(out, error.Message);
    }
    out.Append('}');
  }
  out.Append(R"(],"errors_count":)");
  AppendNumber(out, set.ErrorsCount());
  out.Append(R"(,"data_count":)");
  AppendNumber(out, set.DataCount());
  // An acknowledgment that is set but empty is still written, unlike an empty message.
  if (set.Ack()) {
    out.Append(R"(,"ack":)");
    AppendString(out, *set.Ack());
  }
  out.Append('}');
}

std::string ValidationSetAotContext::Serialize(ValidationSet& set) {
  ByteBuffer out;
  Write(set, out);
  return out.ToString();
}

}  // namespace x12
