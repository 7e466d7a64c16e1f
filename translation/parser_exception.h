// Raised by a reading step that can name the segment (0-based index) and
// the catalogue code at fault; the catcher looks the text up by the code.
#pragma once

#include <cstdint>
#include <exception>

#include "translation/errors_list.h"

namespace x12 {

class ParserException : public std::exception {
 public:
  ParserException(std::int32_t index, std::int32_t code) noexcept : Index(index), Code(code) {}

  const char* what() const noexcept override {
    const ErrorContext* context = ErrorsList::FindMessage(Code);
    return context ? context->Message.c_str() : "ParserException";
  }

  std::int32_t Index;
  std::int32_t Code;
};

}  // namespace x12
