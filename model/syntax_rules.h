// The X12 syntax notes of a segment or composite definition ("P0304",
// "S0102_A_B"), parsed: a letter, the positions it names and any codes,
// kept as views into the model's rule strings.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/int32_text.h"

namespace x12 {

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

// The parsed rules of one definition, in its order, and the set of the
// positions they name.
class SyntaxRules {
 public:
  // A pair of characters reads as -9 to 99: the whole range of positions.
  static constexpr std::int32_t kLowest = -9;
  static constexpr std::size_t kSpan = 109;
  static std::size_t SlotOf(std::int32_t position) noexcept {
    return static_cast<std::size_t>(position - kLowest);
  }
  static bool InRange(std::int32_t position) noexcept {
    return position >= kLowest && position < kLowest + static_cast<std::int32_t>(kSpan);
  }

  // A set of positions, by slot.
  using PositionSet = std::bitset<kSpan>;
  // The positions of one rule as sets, so that the usual occurrence, which
  // keeps the rule, is judged with a few operations on sets.
  struct RuleSets {
    PositionSet All;              // every position written
    PositionSet Later;            // every one but the first written
    std::size_t FirstSlot = 0;    // of the first written
    bool Distinct = true;         // no position is written twice
  };

  // Parses the rule strings in order, which must outlive this; stops at
  // the first malformed one and gives it.
  std::optional<std::string_view> Parse(const std::vector<std::string>& rules);

  bool Names(std::int32_t position) const noexcept { return InRange(position) && positions_.test(SlotOf(position)); }
  std::size_t PositionCount() const noexcept { return positions_.count(); }
  std::span<const ConditionalRule> Rules() const noexcept { return rules_; }
  // One per rule, in the same order.
  std::span<const RuleSets> Sets() const noexcept { return sets_; }
  // Every position named, once each, in ascending order.
  std::span<const std::int8_t> Named() const noexcept { return named_; }

 private:
  // False for a malformed rule.
  bool Add(std::string_view rule);

  std::vector<ConditionalRule> rules_;
  std::vector<RuleSets> sets_;
  std::vector<std::int8_t> named_;
  PositionSet positions_;
};

}  // namespace x12
