// PieceCursor for the short texts of one element (components, repetitions):
// a one-byte separator is looked for byte by byte, which costs less than a
// call to memchr over a few bytes; any other separator is searched.
#pragma once

#include <cstddef>
#include <string_view>

#include "model/delimiter.h"

namespace x12 {

class ShortPieceCursor {
 public:
  ShortPieceCursor(std::string_view text, const Delimiter& delimiter) noexcept
      : text_(text), delimiter_(&delimiter), single_(delimiter.Size() == 1), byte_(delimiter.View()[0]) {}

  // The next piece, empty pieces included; false once every piece was handed out.
  [[gnu::always_inline]] bool Next(std::string_view& piece) noexcept {
    if (done_) return false;
    std::size_t end = start_;
    if (single_) {
      while (end < text_.size() && text_[end] != byte_) ++end;
      if (end == text_.size()) end = std::string_view::npos;
    } else {
      end = delimiter_->Find(text_, start_);
    }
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
  std::string_view text_;
  const Delimiter* delimiter_;
  bool single_;
  char byte_;
  std::size_t start_ = 0;
  bool done_ = false;
};

}  // namespace x12
