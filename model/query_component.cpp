/*
 * Appends a value to a URL, passing unreserved ASCII through and escaping the rest byte by byte.
 * Text beyond ASCII is decoded and encoded again first, which is where malformed input gets
 * replaced.
 */
#include "model/query_component.h"

#include "model/unicode_text.h"

namespace x12 {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// The high four bits come first: a space (0x20) becomes "%20", not "+".
void AppendEscaped(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0x0F]);
}

}  // namespace

void AppendQueryComponent(std::string& out, std::string_view value) {
  std::size_t pos = 0;
  while (pos < value.size()) {
    const auto c = static_cast<unsigned char>(value[pos]);
    if (c < 0x80) {
      if (IsUnreserved(c))
        out.push_back(static_cast<char>(c));
      else
        AppendEscaped(out, c);
      ++pos;
      continue;
    }
    // DecodeUtf8 moves pos past the character, so this branch has no increment of its own.
    const text::Utf8Char encoded = text::EncodeUtf8(text::DecodeUtf8(value, pos));
    for (const char byte : encoded.View()) AppendEscaped(out, static_cast<unsigned char>(byte));
  }
}

}  // namespace x12
