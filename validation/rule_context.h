// The X12 syntax notes of one segment or composite definition, evaluated
// over one occurrence in the input: the validator records the values of the
// positions the rules name while it walks the occurrence, then Validate adds
// one element error per element a rule finds at fault.
#pragma once

#include <bitset>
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
#include "model/int32_text.h"

namespace x12 {

class SegmentErrorNames;
class ValidationSet;

// The positions of a rule: its pairs of characters after the letter, each
// read as an integer when used. Parsing has checked every pair, so a rule
// holds no storage of its own however long its string is.
class RulePositions {
 public:
  RulePositions() = default;
  explicit RulePositions(std::string_view pairs) noexcept : pairs_(pairs) {}

  std::size_t size() const noexcept { return pairs_.size() / 2; }
  bool empty() const noexcept { return size() == 0; }
  // The i-th position in written order; 0 for a pair that reads as no integer.
  std::int32_t operator[](std::size_t i) const noexcept {
    std::int32_t value = 0;
    ReadPair(pairs_.substr(2 * i, 2), value);
    return value;
  }
  // A pair of characters as an integer, the way ReadInt32 reads it; false
  // for a pair that is no integer.
  static bool ReadPair(std::string_view pair, std::int32_t& value) noexcept {
    if (pair.size() == 2 && IsDigit(pair[0]) && IsDigit(pair[1])) {
      value = (pair[0] - '0') * 10 + (pair[1] - '0');
      return true;
    }
    const std::optional<std::int32_t> read = ReadInt32(pair);
    if (read) value = *read;
    return read.has_value();
  }

  class Iterator {
   public:
    Iterator() = default;
    Iterator(std::string_view pairs, std::size_t i) noexcept : pairs_(pairs), i_(i) {}
    std::int32_t operator*() const noexcept { return RulePositions(pairs_)[i_]; }
    Iterator& operator++() noexcept { ++i_; return *this; }
    bool operator==(const Iterator& other) const noexcept { return i_ == other.i_; }

   private:
    std::string_view pairs_;
    std::size_t i_ = 0;
  };
  Iterator begin() const noexcept { return {pairs_, 0}; }
  Iterator end() const noexcept { return {pairs_, size()}; }

 private:
  static bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
  std::string_view pairs_;
};

// The code list of a rule: the "_" pieces after the first, as views into
// the rule string, cut while they are read. Empty pieces are codes.
class RuleCodes {
 public:
  // text: everything after the first "_" of the rule string.
  explicit RuleCodes(std::string_view text) noexcept : text_(text) {}

  std::size_t size() const noexcept;
  // Whether a code holds exactly the value's characters (case counts,
  // nothing trimmed); an empty code matches the empty value.
  bool Contains(std::string_view value) const noexcept;

  class Iterator {
   public:
    Iterator() = default;
    Iterator(std::string_view text, bool done) noexcept : text_(text), done_(done) { Cut(); }
    std::string_view operator*() const noexcept { return text_.substr(start_, end_ - start_); }
    Iterator& operator++() noexcept;
    bool operator==(const Iterator& other) const noexcept {
      return done_ == other.done_ && (done_ || start_ == other.start_);
    }

   private:
    void Cut() noexcept;
    std::string_view text_;
    std::size_t start_ = 0, end_ = 0;
    bool done_ = true;
  };
  Iterator begin() const noexcept { return {text_, false}; }
  Iterator end() const noexcept { return {text_, true}; }

 private:
  std::string_view text_;
};

// One parsed rule string: a letter, positions written as pairs of
// characters, and the codes after the "_" pieces.
struct ConditionalRule {
  RulePositions Positions;        // in written order
  std::optional<RuleCodes> Codes;  // none without "_"
  char16_t Letter = 0;

  // The letter and every position padded to two digits: "P0304".
  std::string ToError() const;
};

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

  // Whether some rule names the 1-based position.
  bool HasPosition(std::int32_t position) const noexcept {
    return InRange(position) && positions_.test(SlotOf(position));
  }
  // Records the value of a named position; an entry already there stays,
  // and a position no rule names is not kept.
  void Record(const ElementContext& element);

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
  std::span<const ConditionalRule> Rules() const noexcept { return {rules_.data(), rules_.size()}; }
  // The value recorded under the position, or null.
  const ElementContext* Find(std::int32_t position) const noexcept {
    if (!InRange(position)) return nullptr;
    const std::uint8_t slot = slots_[SlotOf(position)];
    return slot == 0 ? nullptr : &_elements[slot - 1];
  }

 private:
  // A pair of characters reads as -9 to 99: the whole range of positions.
  static constexpr std::int32_t kLowest = -9;
  static constexpr std::size_t kSpan = 109;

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

  static std::size_t SlotOf(std::int32_t position) noexcept {
    return static_cast<std::size_t>(position - kLowest);
  }
  static bool InRange(std::int32_t position) noexcept {
    return position >= kLowest && position < kLowest + static_cast<std::int32_t>(kSpan);
  }

  // Parses one rule string into the rules and the position set; fails with
  // the string on any fault.
  void AddRule(std::string_view rule);
  // The recorded value under the position; a not-found failure when none.
  const ElementContext& At(const ConditionalRule& rule, std::int32_t position) const;
  // Looks up every position of the rule, so that one unrecorded position
  // fails the rule before it reports anything.
  void RequireRecorded(const ConditionalRule& rule) const;
  void Report(const ElementContext& element, std::int32_t code, ValidationSet& set, const FSet& model) const;

  bool hasRules_ = false;
  std::bitset<kSpan> positions_;  // the position set
  InlineList<ConditionalRule, 8> rules_;
  // The map of position to recorded value: the values in recording order,
  // and per position the index of its value plus one (0: none recorded).
  InlineList<ElementContext, 16> _elements;
  std::uint8_t slots_[kSpan] = {};
  static_assert(kSpan < 256, "a slot holds any index of _elements");
  std::int32_t segmentOrdinal_;
  std::int32_t segmentIndex_;
  SegmentErrorNames* names_;
};

}  // namespace x12
