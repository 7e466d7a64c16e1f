// What the element walk reads of each child of a segment term, packed into
// 24 bytes a child so that a simple element's checks read one record
// instead of its facts, term and definition; learnt once per segment term
// of a model revision.
#pragma once
#include <cstdint>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "model/fset.h"
#include "model/ordinal_cache.h"
#include "model/term_view.h"

namespace x12 {

struct ChildPlan {
  std::int32_t Min = 0;
  std::int32_t Max = 0;
  // The term's repeat read as a number; the largest int32 for none.
  std::int32_t RepeatLimit = std::numeric_limits<std::int32_t>::max();
  ValueCheck Check = ValueCheck::None;
  LengthRule Length = LengthRule::Characters;
  // A simple element whose term and definition the facts hold; the rest
  // take the general way, which makes (and fails) the lookups itself.
  bool Simple = false;
  bool Mandatory = false;
  bool DatePeriod = false;
  bool QuietFromHere = false;
  // Of a composite: where its components' plans begin in the same table,
  // as many as its facts have components.
  std::uint32_t Components = 0;
};
static_assert(sizeof(ChildPlan) <= 24, "a few plans to a cache line");

class ElementPlans {
 public:
  // The plans of the segment ordinal's children, made from its facts the
  // first time; empty for an ordinal the cache does not keep (the walk then
  // goes the general way). Nothing in a plan points into the model, and a
  // new revision (a merge, another model) forgets them all.
  std::span<const ChildPlan> Of(const FSet& model, std::int32_t ordinal, std::span<const ElementTermFacts> elements) {
    if (!cache_.Follows(model)) [[unlikely]] {
      cache_.Follow(model);
      plans_.clear();
    }
    const Range* range = cache_.Known(ordinal);
    if (range == nullptr) [[unlikely]]
      range = cache_.Get(ordinal, [&] { return Learn(elements); });
    if (range == nullptr || range->second != elements.size()) return {};
    return {plans_.data() + range->first, range->second};
  }
  // The plans of a composite's components, of a plan Of returned; valid
  // as long as those.
  const ChildPlan* ComponentsOf(const ChildPlan& composite) const noexcept {
    return plans_.data() + composite.Components;
  }

 private:
  using Range = std::pair<std::uint32_t, std::uint32_t>;  // first plan, count

  Range Learn(std::span<const ElementTermFacts> elements) {
    const auto first = static_cast<std::uint32_t>(plans_.size());
    Append(elements);
    for (std::size_t k = 0; k < elements.size(); ++k)
      if (!elements[k].Components.empty()) {
        plans_[first + k].Components = static_cast<std::uint32_t>(plans_.size());
        Append(elements[k].Components);
      }
    return {first, static_cast<std::uint32_t>(elements.size())};
  }

  void Append(std::span<const ElementTermFacts> elements) {
    for (const ElementTermFacts& facts : elements) {
      ChildPlan plan;
      plan.Check = facts.Check;
      plan.Length = facts.Length;
      plan.DatePeriod = facts.DatePeriod;
      plan.QuietFromHere = facts.QuietFromHere;
      if (facts.Repeat) plan.RepeatLimit = *facts.Repeat;
      if (facts.Term != nullptr) plan.Mandatory = facts.Term->U == u'M';
      if (facts.Term != nullptr && facts.Term->T == TermType::Element && facts.Element != nullptr) {
        plan.Simple = true;
        plan.Min = facts.Element->Min;
        plan.Max = facts.Element->Max;
      }
      plans_.push_back(plan);
    }
  }

  OrdinalCache<Range> cache_;
  std::vector<ChildPlan> plans_;
};

}  // namespace x12
