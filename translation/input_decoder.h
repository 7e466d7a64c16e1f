// Turns the caller's bytes into the UTF-8 text the reader walks: a byte-order
// mark at the head picks the encoding, UTF-8 is read in place and anything
// else is transcoded once into storage the caller owns.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "translation/read_options.h"

namespace x12 {

struct InputDecoder {
  // The encoding named by a byte-order mark at the head of bytes, with the
  // mark's length; none without a mark.
  struct Mark {
    TextEncoding Encoding;
    std::size_t Length;
  };
  static std::optional<Mark> DetectByteOrderMark(std::string_view bytes) noexcept;

  // The input as UTF-8 text without its mark: a view into bytes for UTF-8,
  // else a view into storage, which receives the transcoded text. Invalid
  // UTF-16 or UTF-32 sequences become U+FFFD; invalid UTF-8 is kept as bytes.
  static std::string_view Decode(std::string_view bytes, TextEncoding encoding, std::string& storage);
};

}  // namespace x12
