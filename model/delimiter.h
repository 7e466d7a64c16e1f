// A separator as the UTF-8 bytes it takes in a segment text, found in place
// (one byte for the usual ASCII separators, a short search otherwise).
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "model/unicode_text.h"

namespace x12 {

class Delimiter {
 public:
  explicit Delimiter(char32_t cp) noexcept {
    if (cp < 0x80) {  // the usual separators, without a call
      utf8_.bytes[0] = static_cast<char>(cp);
      utf8_.size = 1;
    } else {
      utf8_ = text::EncodeUtf8(cp);
    }
  }

  // Offset of the first separator at or after from, or npos.
  std::size_t Find(std::string_view s, std::size_t from) const noexcept {
    if (utf8_.size == 1) {
      if (from >= s.size()) return std::string_view::npos;
      const void* hit = std::memchr(s.data() + from, utf8_.bytes[0], s.size() - from);
      return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - s.data()) : std::string_view::npos;
    }
    return s.find(utf8_.View(), from);
  }
  std::size_t Size() const noexcept { return utf8_.size; }
  std::string_view View() const noexcept { return utf8_.View(); }

 private:
  text::Utf8Char utf8_;
};

// Walks the pieces of a text cut at a separator, empty pieces included: a
// text without the separator is one piece, the empty text one empty piece.
// For the short texts of one element (components, repetitions) a one-byte
// separator is looked for byte by byte, which costs less than a call to
// memchr over a few bytes.
template <bool ShortTexts>
class BasicPieceCursor {
 public:
  BasicPieceCursor(std::string_view text, const Delimiter& delimiter) noexcept
      : text_(text), delimiter_(&delimiter), single_(delimiter.Size() == 1), byte_(delimiter.View()[0]) {}

  // The next piece; false once every piece was handed out.
  [[gnu::always_inline]] bool Next(std::string_view& piece) noexcept {
    if (done_) return false;
    const std::size_t end = FindNext();
    if (end == std::string_view::npos) {
      piece = text_.substr(start_);
      done_ = true;
    } else {
      piece = text_.substr(start_, end - start_);
      start_ = end + delimiter_->Size();
    }
    return true;
  }

 private:
  std::size_t FindNext() const noexcept {
    if constexpr (ShortTexts) {
      if (single_) {
        std::size_t end = start_;
        while (end < text_.size() && text_[end] != byte_) ++end;
        return end == text_.size() ? std::string_view::npos : end;
      }
    }
    return delimiter_->Find(text_, start_);
  }

  std::string_view text_;
  const Delimiter* delimiter_;
  bool single_;
  char byte_;
  std::size_t start_ = 0;
  bool done_ = false;
};

using PieceCursor = BasicPieceCursor<false>;
using ShortPieceCursor = BasicPieceCursor<true>;

}  // namespace x12
