// Binds the configuration JSON into ParseConfig and the records it nests.
// Keys are the members' snake_case names compared ignoring case, unknown
// keys are skipped, a repeated key's last value wins, and types are strict.
// Malformed or refused JSON raises JsonError with the reader's message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "interface/parse_config.h"

namespace x12 {

// The types the binding serves; no other type binds.
template <class T>
inline constexpr bool kParseConfigContextServes =
    std::is_same_v<T, std::optional<ParseConfig>> || std::is_same_v<T, std::optional<ValidateConfig>> ||
    std::is_same_v<T, std::optional<AckConfig>> || std::is_same_v<T, Splitter> ||
    std::is_same_v<T, std::optional<Splitter>> || std::is_same_v<T, bool> ||
    std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::optional<std::string>>;

class ParseConfigContext {
 public:
  // One JSON document as the caller passed it. With the default type, the
  // literal null gives no configuration.
  template <class T = std::optional<ParseConfig>>
    requires kParseConfigContextServes<T>
  static T Deserialize(std::string_view json);
};

}  // namespace x12
