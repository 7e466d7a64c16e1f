/*
 * Finds model map entries under a lower-cased "message:model" key, the version standing in for an
 * empty model. OnDeserialized brings the keys of Maps into that form, and GetFormat reads the file
 * of the entry Find gives.
 */
#include "model/template_resolver.h"

namespace x12 {

TemplateMaps TemplateResolver::ToLowerKeys(const TemplateMaps& maps) {
  TemplateMaps lowered(maps.size());
  for (const auto& [key, value] : maps) lowered.insert_or_assign(text::ToLowerInvariant(key), value);
  return lowered;
}

void TemplateResolver::OnDeserialized() {
  if (Maps) Maps = ToLowerKeys(*Maps);
}

std::optional<std::string> TemplateResolver::GetFormat(std::string_view /*format*/, std::string_view version,
                                                       std::string_view message, std::string_view model) const {
  const TemplateMap* entry = Find(version, message, model);
  if (!entry) return std::nullopt;
  return entry->GetFormat();
}

// The result points into Maps, so it must not be used after that entry is erased or Maps is
// replaced, as OnDeserialized does.
const TemplateMap* TemplateResolver::Find(std::string_view version, std::string_view message,
                                          std::string_view model) const {
  if (!Maps) return nullptr;
  std::string key;
  key.reserve(message.size() + 1 + (model.empty() ? version.size() : model.size()));
  key.append(message).append(":").append(model.empty() ? version : model);
  const auto found = Maps->find(text::ToLowerInvariant(key));
  if (found == Maps->end() || !found->second) return nullptr;
  return &*found->second;
}

}  // namespace x12
