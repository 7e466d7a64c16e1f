// What a reader works out once per term of a model and asks for on every
// segment, kept by ordinal for one revision of the model.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/fset.h"

namespace x12 {

// Real ordinals are small; nothing is kept for others, so that a hostile
// model cannot make a cache allocate by its largest ordinal.
inline constexpr std::int32_t kCachedOrdinals = 1 << 18;

inline bool IsCachedOrdinal(std::int32_t ordinal) noexcept { return ordinal >= 0 && ordinal < kCachedOrdinals; }

// One past the model's largest term key that a cache keeps; worked out once
// for each revision, not once for each cache that follows it.
inline std::size_t CachedOrdinalSpan(const FSet& model) noexcept {
  if (model.SpanMemo.Revision == model.Revision()) return model.SpanMemo.Value;
  std::size_t span = 0;
  for (const auto& entry : model.Terms)
    if (IsCachedOrdinal(entry.Key)) span = std::max(span, static_cast<std::size_t>(entry.Key) + 1);
  model.SpanMemo = {model.Revision(), span};
  return span;
}

template <class T>
class OrdinalCache {
 public:
  // Forgets what was learnt when the model's revision changed, and makes
  // room for its terms now (at a merge) rather than while segments are read.
  // Whether it changed.
  bool Follow(const FSet& model) {
    if (model.Revision() == revision_) return false;
    revision_ = model.Revision();
    slots_.clear();
    values_.clear();
    slots_.resize(CachedOrdinalSpan(model), 0);
    values_.reserve(std::min(model.Terms.size(), static_cast<std::size_t>(kCachedOrdinals)));
    return true;
  }

  // Whether the cache follows the model's current revision.
  bool Follows(const FSet& model) const noexcept { return model.Revision() == revision_; }
  // The value learnt for the ordinal, none when it is not learnt yet (or
  // not kept); for a cache that follows the model.
  const T* Known(std::int32_t ordinal) const noexcept {
    const auto key = static_cast<std::uint32_t>(ordinal);
    return key < slots_.size() && slots_[key] != 0 ? &values_[slots_[key] - 1] : nullptr;
  }

  // The value of the ordinal, learnt the first time; none for an ordinal
  // that is not kept. A failing learn keeps nothing, so it fails again.
  // Valid until the next value is learnt.
  template <class Learn>
  const T* Get(std::int32_t ordinal, Learn&& learn) {
    const auto key = static_cast<std::uint32_t>(ordinal);  // negative ones land far out
    if (key < slots_.size() && slots_[key] != 0) [[likely]]
      return &values_[slots_[key] - 1];
    if (!IsCachedOrdinal(ordinal)) return nullptr;
    if (key >= slots_.size()) slots_.resize(key + std::size_t{1}, 0);
    values_.push_back(learn());
    slots_[key] = static_cast<std::uint32_t>(values_.size());
    return &values_.back();
  }

 private:
  std::uint64_t revision_ = 0;  // no model has revision 0
  // By ordinal: 0 not learnt, otherwise the index in values_ + 1.
  std::vector<std::uint32_t> slots_;
  std::vector<T> values_;
};

}  // namespace x12
