// Merging a message model into a reader's growing model. The first message
// model keeps its ordinals; each later one is raised past all earlier ones
// by the merged OrdinalIndex. Entries already present always win.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/failures.h"
#include "translation/parse_set.h"

namespace x12 {

void ParseSet::OffsetSeq(std::span<std::int32_t> ordinals, std::int32_t offset) noexcept {
  for (std::int32_t& ordinal : ordinals) ordinal = WrappingAdd(ordinal, offset);
}

void ParseSet::MergeFormat(std::unique_ptr<FSet> loaded, std::string_view key) {
  if (!loaded) throw ArgumentError("loaded");
  if (!Format) {
    Format = std::move(loaded);
    return;
  }
  FSet& into = *Format;
  // Before any table changes, so that even a merge that fails half way
  // leaves nothing learnt of the model before it valid.
  into.Touch();
  const std::int32_t offset = into.Messages.empty() ? 0 : into.OrdinalIndex;
  const bool raise = offset > 0;

  // Rules are set up before anything is merged, so that a broken rule
  // leaves the merged model as it was rather than half merged.
  std::vector<Rule> rules = std::move(loaded->Rules);
  for (Rule& rule : rules) {
    if (raise)
      for (SubRule& sub : rule.SubRules)
        if (!sub.Elements.empty()) sub.Elements.front() = WrappingAdd(sub.Elements.front(), offset);
    rule.Init();
  }

  const auto asIs = [](auto&) {};
  const auto raiseChildren = [&](auto& value) {
    if (raise) OffsetSeq(value.S, offset);
  };
  into.Codes.AddMissing(std::move(loaded->Codes), asIs);
  into.Elements.AddMissing(std::move(loaded->Elements), asIs);
  into.Composites.AddMissing(std::move(loaded->Composites), raiseChildren);
  into.Segments.AddMissing(std::move(loaded->Segments), raiseChildren);
  into.Groups.AddMissing(std::move(loaded->Groups), raiseChildren);

  // Every message goes under the requested key, so only the first one stays.
  if (!loaded->Messages.empty() && !into.Messages.Contains(key)) {
    Message& first = loaded->Messages.Entries().front().Value;
    if (raise && first.S) OffsetSeq(*first.S, offset);
    into.Messages.TryAdd(std::string(key), std::move(first));
  }

  into.Texts.Take(loaded->Texts);  // the moved terms' texts
  if (raise)
    for (auto& entry : loaded->Terms.Entries()) {
      entry.Key = WrappingAdd(entry.Key, offset);
      entry.Value.O = WrappingAdd(entry.Value.O, offset);
      if (entry.Value.PId > 0) entry.Value.PId = WrappingAdd(entry.Value.PId, offset);
    }
  into.Terms.AddMissing(std::move(loaded->Terms));  // reads the keys as they now are

  into.Rules.reserve(into.Rules.size() + rules.size());
  for (Rule& rule : rules) into.Rules.push_back(std::move(rule));

  into.OrdinalIndex = offset != 0 ? WrappingAdd(into.OrdinalIndex, loaded->OrdinalIndex) : loaded->OrdinalIndex;
}

}  // namespace x12
