// What one parse does: write the translation JSON, validate, acknowledge.
// The mode argument of "parse" and "start_split" becomes these flags.
#pragma once

#include <cstdint>

namespace x12 {

enum class OperationMode : std::int32_t { Default = 0, Json = 1, Validate = 2, Ack = 4 };

constexpr OperationMode operator|(OperationMode a, OperationMode b) noexcept {
  return static_cast<OperationMode>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

constexpr bool HasFlag(OperationMode flags, OperationMode flag) noexcept {
  return (static_cast<std::int32_t>(flags) & static_cast<std::int32_t>(flag)) != 0;
}

// Modes 1, 2 and 3 translate, translate and validate, and also acknowledge;
// any other value gives no flags, which the exports refuse.
constexpr OperationMode FromMode(std::int32_t mode) noexcept {
  switch (mode) {
    case 1:
      return OperationMode::Json;
    case 2:
      return OperationMode::Json | OperationMode::Validate;
    case 3:
      return OperationMode::Json | OperationMode::Validate | OperationMode::Ack;
    default:
      return OperationMode::Default;
  }
}

}  // namespace x12
