// One entry of the caller's model map: where a message model's file lives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace x12 {

enum class MapType : std::int32_t { File = 1 };

struct TemplateMap {
  std::int32_t Type = 0;
  std::optional<std::string> Name;
  std::optional<std::string> Location;

  // The bytes of the entry's file (zero bytes for an empty file). A broken
  // entry fails with ModelException; a failing read with a general failure
  // carrying the system's text.
  std::string GetFormat() const;
};

}  // namespace x12
