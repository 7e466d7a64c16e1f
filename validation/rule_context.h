// The X12 syntax notes of one segment or composite definition, evaluated
// over one occurrence in the input: the validator records the values of the
// positions the rules name while it walks the occurrence, then Validate adds
// one element error per element a rule finds at fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "model/fset.h"
#include "model/term_view.h"
#include "model/syntax_rules.h"

namespace x12 {

class SegmentErrorNames;
class ValidationSet;

// The recorded value of one element or component a rule names.
struct ElementContext {
  std::int32_t Position = 0;         // 1-based, as the rules name it
  std::int32_t ElementIndex = 0;     // 0-based element in the segment
  std::int32_t CompositeIndex = 0;   // 0-based component; 0 in a segment context
  std::int32_t RepetitionIndex = 0;  // as the validator passes it
  std::int32_t TermOrdinal = 0;
  std::string_view Value;  // a view into the segment text; empty when absent
  const ElementTermFacts* Facts = nullptr;  // of the term, when the walk has them
};

class RuleContext {
 public:
  // rules: the definition's rule strings (none: Validate does nothing);
  // they must outlive the context. Fails with "Invalid validation rule "
  // and the string on a malformed one.
  // names, when given, names the errors (it belongs to the segment).
  RuleContext(const std::vector<std::string>* rules, std::int32_t segmentOrdinal, std::int32_t segmentIndex,
              SegmentErrorNames* names = nullptr);
  // Over rules parsed before, which must outlive the context.
  RuleContext(const SyntaxRules& rules, std::int32_t segmentOrdinal, std::int32_t segmentIndex,
              SegmentErrorNames* names = nullptr);
  // A copy of what was parsed and recorded.
  RuleContext(const RuleContext& other);
  RuleContext& operator=(const RuleContext&) = delete;
  // Starts over on another occurrence: nothing recorded, the storage kept.
  void Reset(const SyntaxRules& rules, std::int32_t segmentOrdinal, std::int32_t segmentIndex,
             SegmentErrorNames* names = nullptr);

  // Whether some rule names the 1-based position.
  bool HasPosition(std::int32_t position) const noexcept { return rules_ != nullptr && rules_->Names(position); }
  // Records the value of a named position; an entry already there stays,
  // and a position no rule names is not kept.
  void Record(const ElementContext& element) {
    if (!HasPosition(element.Position)) return;
    const std::size_t slot = SyntaxRules::SlotOf(element.Position);
    if (slots_[slot] != 0) return;
    _elements.Add(element);
    slots_[slot] = static_cast<std::uint8_t>(_elements.size());
    recorded_.set(slot);
    if (!element.Value.empty()) present_.set(slot);
  }
  // Every position named, once each, in ascending order.
  std::span<const std::int8_t> Named() const noexcept {
    return rules_ != nullptr ? rules_->Named() : std::span<const std::int8_t>();
  }

  // Evaluates every rule in order.
  void Validate(ValidationSet& set, const FSet& model) const;

  // The evaluations of the letters, over the recorded values. Each fails
  // on a position nothing was recorded for, and on a rule without the
  // positions (and codes) its letter needs.
  void ValidatePaired(const ConditionalRule& rule, ValidationSet& set, const FSet& model) const;
  void ValidateConditional(const ConditionalRule& rule, ValidationSet& set, const FSet& model) const;
  void ValidateConditionalAny(const ConditionalRule& rule, ValidationSet& set, const FSet& model) const;
  void ValidateExclusion(const ConditionalRule& rule, ValidationSet& set, const FSet& model) const;
  void ValidateRequiredAny(const ConditionalRule& rule, ValidationSet& set, const FSet& model) const;
  void ValidateExclusionIf(const ConditionalRule& rule, ValidationSet& set, const FSet& model) const;
  void ValidateRequiredIf(const ConditionalRule& rule, ValidationSet& set, const FSet& model) const;

  // The parsed rules, in the definition's order.
  std::span<const ConditionalRule> Rules() const noexcept {
    return rules_ != nullptr ? rules_->Rules() : std::span<const ConditionalRule>();
  }
  // The value recorded under the position, or null.
  const ElementContext* Find(std::int32_t position) const noexcept {
    if (!SyntaxRules::InRange(position)) return nullptr;
    const std::uint8_t slot = slots_[SyntaxRules::SlotOf(position)];
    return slot == 0 ? nullptr : &_elements[slot - 1];
  }

 private:
  // A list whose first N entries live inside the object. A context is built
  // per occurrence, and a usual definition never leaves this storage.
  template <typename T, std::size_t N>
  class InlineList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

   public:
    InlineList() noexcept {}
    InlineList(const InlineList& other) : heap_(other.heap_), size_(other.size_), onHeap_(other.onHeap_) {
      if (!onHeap_) std::uninitialized_copy_n(other.inline_, size_, inline_);
    }
    InlineList& operator=(const InlineList& other) {
      if (this != &other) {
        heap_ = other.heap_;
        size_ = other.size_;
        onHeap_ = other.onHeap_;
        if (!onHeap_) std::uninitialized_copy_n(other.inline_, size_, inline_);
      }
      return *this;
    }
    // Room for count entries in one allocation when they don't fit inside.
    void Reserve(std::size_t count) {
      if (count <= N) return;
      if (!onHeap_) heap_.assign(inline_, inline_ + size_);
      heap_.reserve(count);
      onHeap_ = true;
    }
    // A new default entry at the end, filled in place.
    T& Add() {
      if (!onHeap_ && size_ == N) Reserve(2 * N);
      T& entry = onHeap_ ? heap_.emplace_back() : *std::construct_at(inline_ + size_);
      ++size_;
      return entry;
    }
    void Add(const T& value) { Add() = value; }
    // Empty again; the heap storage stays for the next use.
    void Clear() noexcept {
      size_ = 0;
      heap_.clear();
    }
    std::size_t size() const noexcept { return size_; }
    const T* data() const noexcept { return onHeap_ ? heap_.data() : inline_; }
    const T* begin() const noexcept { return data(); }
    const T* end() const noexcept { return data() + size_; }
    const T& operator[](std::size_t i) const noexcept { return data()[i]; }

   private:
    union {
      T inline_[N];
    };
    std::vector<T> heap_;
    std::size_t size_ = 0;
    bool onHeap_ = false;
  };

  // The recorded value under the position; a not-found failure when none.
  const ElementContext& At(const ConditionalRule& rule, std::int32_t position) const {
    if (const ElementContext* element = Find(position)) return *element;
    NotRecorded(rule, position);
  }
  [[noreturn]] static void NotRecorded(const ConditionalRule& rule, std::int32_t position);
  // True when the rule holds over the positions recorded and present, as
  // far as its sets of positions tell: its evaluation would then report
  // nothing and fail on nothing. False leaves it to the evaluation.
  bool Holds(const ConditionalRule& rule, const SyntaxRules::RuleSets& sets) const noexcept;
  // Looks up every position of the rule, so that one unrecorded position
  // fails the rule before it reports anything.
  void RequireRecorded(const ConditionalRule& rule) const;
  void Report(const ElementContext& element, std::int32_t code, ValidationSet& set, const FSet& model) const;

  std::unique_ptr<SyntaxRules> own_;  // parsed from the strings given
  const SyntaxRules* rules_ = nullptr;  // none: no rules
  // The map of position to recorded value: the values in recording order,
  // and per position the index of its value plus one (0: none recorded).
  InlineList<ElementContext, 16> _elements;
  std::uint8_t slots_[SyntaxRules::kSpan] = {};
  static_assert(SyntaxRules::kSpan < 256, "a slot holds any index of _elements");
  // The positions recorded, and those of them with a value.
  SyntaxRules::PositionSet recorded_, present_;
  std::int32_t segmentOrdinal_;
  std::int32_t segmentIndex_;
  SegmentErrorNames* names_;
};

}  // namespace x12
