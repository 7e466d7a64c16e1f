// What the element walk reads of each child of a segment term, packed into
// 16 bytes a child (four to a cache line) so that a simple element's checks
// read one record instead of its facts, term and definition, and its code
// lookup one word of bits or one slot of the plans' own copy of the list's
// table; learnt once per segment term of a model revision.
#pragma once
#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/code_bits.h"
#include "model/code_list_index.h"
#include "model/fset.h"
#include "model/ordinal_cache.h"
#include "model/term_view.h"

namespace x12 {

struct alignas(16) ChildPlan {
  std::uint16_t Min = 0;
  std::uint16_t Max = 0;
  ValueCheck Check = ValueCheck::None;
  LengthRule Length = LengthRule::Characters;
  // A simple element whose term and definition the facts hold, with limits
  // that fit; the rest take the general way, which makes (and fails) the
  // lookups itself.
  bool Simple : 1 = false;
  // A composite whose term and definition the facts hold, components and all.
  bool Composite : 1 = false;
  // Of a composite: its definition has syntax rules.
  bool Rules : 1 = false;
  bool Mandatory : 1 = false;
  bool DatePeriod : 1 = false;
  bool QuietFromHere : 1 = false;
  // Of an identifier: its table is bits (CodeBits), not slots.
  bool DenseCodes : 1 = false;
  // The term's repeat read as a number, held to -1..1 (all the planned walk
  // compares it with: it counts no repetition or one); 1 for none.
  std::int8_t RepeatLimit = 1;
  // Of an identifier: the first of its code list's table among the plans'
  // slots, and the table's mask (of bits, the first word and their
  // count). Of a composite: the first of its
  // components' plans in the same table, and as many as its facts have
  // components.
  std::uint32_t At = 0;
  std::uint32_t Extent = 0;

  CodeListIndex::Table Codes() const noexcept { return {At, Extent}; }
  CodeBits::Table Bits() const noexcept { return {At, Extent}; }
};
static_assert(sizeof(ChildPlan) == 16, "four plans to a cache line");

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
      slots_.clear();
      tables_.clear();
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
    return plans_.data() + composite.At;
  }
  // Whether an identifier's code list holds the code of a key (not
  // CodeListIndex::kNoKey), from the plans' copy of its table.
  bool HasCode(const ChildPlan& identifier, std::uint64_t key) const noexcept {
    if (identifier.DenseCodes) [[likely]]
      return CodeBits::Find(slots_.data(), identifier.Bits(), key);
    return CodeListIndex::Find(slots_.data(), identifier.Codes(), key);
  }
  // Of an identifier whose table is bits: whether its list holds the
  // value, when that is one to three digits and letters; false for any
  // other value, which the list cannot hold as ASCII (the general way
  // searches one of bytes of 0x80 and up).
  bool HasShortCode(const ChildPlan& identifier, std::string_view value) const noexcept {
    return CodeBits::FindText(slots_.data(), identifier.Bits(), value);
  }

 private:
  using Range = std::pair<std::uint32_t, std::uint32_t>;  // first plan, count

  Range Learn(std::span<const ElementTermFacts> elements) {
    const auto first = static_cast<std::uint32_t>(plans_.size());
    Append(elements);
    for (std::size_t k = 0; k < elements.size(); ++k)
      if (!elements[k].Components.empty()) {
        ChildPlan& composite = plans_[first + k];
        composite.At = static_cast<std::uint32_t>(plans_.size());
        composite.Extent = static_cast<std::uint32_t>(elements[k].Components.size());
        composite.Composite = elements[k].Term != nullptr && elements[k].Term->T == TermType::Composite &&
                              elements[k].Composite != nullptr;
        composite.Rules = elements[k].Composite != nullptr && !elements[k].Composite->Rules.empty();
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
      if (facts.Repeat) plan.RepeatLimit = static_cast<std::int8_t>(std::clamp(*facts.Repeat, -1, 1));
      if (facts.Term != nullptr) plan.Mandatory = facts.Term->U == u'M';
      if (facts.Term != nullptr && facts.Term->T == TermType::Element && facts.Element != nullptr &&
          Fits(facts.Element->Min) && Fits(facts.Element->Max)) {
        plan.Simple = true;
        plan.Min = static_cast<std::uint16_t>(facts.Element->Min);
        plan.Max = static_cast<std::uint16_t>(facts.Element->Max);
        if (plan.Check == ValueCheck::Identifier) {
          // No index passes every value, as the general way does.
          if (facts.Codes == nullptr) plan.Check = ValueCheck::None;
          else {
            const CodeTable table = TableOf(facts.Term->Id, *facts.Codes);
            plan.At = table.First;
            plan.Extent = table.Extent;
            plan.DenseCodes = table.Bits;
          }
        }
      }
      plans_.push_back(plan);
    }
  }

  static bool Fits(std::int32_t limit) noexcept { return limit >= 0 && limit <= 0xFFFF; }

  // Where an identifier's codes lie among the slots, as ChildPlan keeps it.
  struct CodeTable {
    std::uint32_t First = 0;
    std::uint32_t Extent = 0;
    bool Bits = false;
  };

  // One copy of each element's code list table (an element's list is the
  // same wherever it occurs in a revision), bits or slots as the index
  // keeps it.
  CodeTable TableOf(std::int32_t element, const CodeListIndex& index) {
    const auto [at, fresh] = tables_.try_emplace(element);
    if (fresh) {
      const std::span<const std::uint64_t> slots = index.Slots();
      const auto extent = static_cast<std::uint32_t>(index.Bits() ? slots.size() : slots.size() - 1);
      at->second = {static_cast<std::uint32_t>(slots_.size()), extent, index.Bits()};
      slots_.insert(slots_.end(), slots.begin(), slots.end());
    }
    return at->second;
  }

  OrdinalCache<Range> cache_;
  std::vector<ChildPlan> plans_;
  std::vector<std::uint64_t> slots_;
  std::unordered_map<std::int32_t, CodeTable> tables_;  // by element id
};

}  // namespace x12
