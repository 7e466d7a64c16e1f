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
namespace {

// Adds every entry of from whose key into lacks; raise adjusts a value first.
template <class Map, class Raise>
void AddMissing(Map& into, Map& from, Raise&& raise) {
  into.Reserve(into.size() + from.size());
  for (auto& entry : from) {
    if (into.Contains(entry.Key)) continue;
    raise(entry.Value);
    into.TryAdd(std::move(entry.Key), std::move(entry.Value));
  }
}

}  // namespace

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
  AddMissing(into.Codes, loaded->Codes, asIs);
  AddMissing(into.Elements, loaded->Elements, asIs);
  AddMissing(into.Composites, loaded->Composites, raiseChildren);
  AddMissing(into.Segments, loaded->Segments, raiseChildren);
  AddMissing(into.Groups, loaded->Groups, raiseChildren);

  // Every message goes under the requested key, so only the first one stays.
  if (!loaded->Messages.empty() && !into.Messages.Contains(key)) {
    Message& first = loaded->Messages.Entries().front().Value;
    if (raise && first.S) OffsetSeq(*first.S, offset);
    into.Messages.TryAdd(std::string(key), std::move(first));
  }

  into.Texts.Take(loaded->Texts);  // the moved terms' texts
  into.Terms.Reserve(into.Terms.size() + loaded->Terms.size());
  for (auto& entry : loaded->Terms) {
    Term& term = entry.Value;
    std::int32_t termKey = entry.Key;
    if (raise) {
      termKey = WrappingAdd(termKey, offset);
      term.O = WrappingAdd(term.O, offset);
      if (term.PId > 0) term.PId = WrappingAdd(term.PId, offset);
    }
    into.Terms.TryAdd(termKey, std::move(term));
  }

  into.Rules.reserve(into.Rules.size() + rules.size());
  for (Rule& rule : rules) into.Rules.push_back(std::move(rule));

  into.OrdinalIndex = offset != 0 ? WrappingAdd(into.OrdinalIndex, loaded->OrdinalIndex) : loaded->OrdinalIndex;
}

}  // namespace x12
