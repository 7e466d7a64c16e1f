// Binds the map JSON into a TemplateResolver: member names match ignoring
// case, a later duplicate wins, values must have their exact JSON types.
#pragma once

#include <optional>
#include <string_view>

#include "model/template_resolver.h"

namespace x12 {

class TemplateResolverContext {
 public:
  // The bound map, already through OnDeserialized; nothing for the JSON
  // literal null. Malformed JSON or a value of the wrong type fails with
  // JsonError.
  static std::optional<TemplateResolver> Deserialize(std::string_view json);
};

}  // namespace x12
