// The caller's model map: the subscription key of the remote model service
// and the map entries, found by "message:model-or-version" ignoring case.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "model/template_map.h"
#include "model/unicode_text.h"

namespace x12 {

// Keys compare ignoring case; a value is absent for a null entry.
using TemplateMaps =
    std::unordered_map<std::string, std::optional<TemplateMap>, text::IgnoreCaseHash, text::IgnoreCaseEqual>;

class TemplateResolver {
 public:
  std::optional<std::string> Default;
  std::optional<TemplateMaps> Maps;

  // Run by the binding once the object is filled: re-keys Maps in lower case.
  void OnDeserialized();

  // The same entries under lower-cased keys; of two keys that lower-case
  // alike, one replaces the other.
  static TemplateMaps ToLowerKeys(const TemplateMaps& maps);

  // The bytes of the entry for message and model (or version when model is
  // empty); nothing when there is no such entry or it is null. The entry's
  // failures propagate. format is not used.
  std::optional<std::string> GetFormat(std::string_view format, std::string_view version, std::string_view message,
                                       std::string_view model) const;
  // The entry itself; null when there is none or it is null.
  const TemplateMap* Find(std::string_view version, std::string_view message, std::string_view model) const;
};

}  // namespace x12
