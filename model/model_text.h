// A text of a model's terms: a view of bytes the model keeps in its
// TextStore, or of a literal. Never made from a std::string, whose bytes
// would go before the model does; bytes kept otherwise are named as such.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace x12 {

class ModelText : public std::string_view {
 public:
  constexpr ModelText() noexcept = default;
  template <std::size_t N>
  constexpr ModelText(const char (&literal)[N]) noexcept : std::string_view(literal, N - 1) {}
  // Bytes that outlive every model holding the text.
  constexpr explicit ModelText(std::string_view kept) noexcept : std::string_view(kept) {}
  ModelText(const std::string&) = delete;
  ModelText(std::string&&) = delete;
};

}  // namespace x12
