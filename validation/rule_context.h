// The X12 syntax notes of one segment or composite definition, evaluated
// over one occurrence in the input: the validator records the values of the
// positions the rules name while it walks the occurrence, then Validate adds
// one element error per element a rule finds at fault.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/fset.h"

namespace x12 {

class ValidationSet;

// One parsed rule string: a letter, positions written as pairs of digits,
// and the codes after the "_" pieces. Codes are views into the rule string.
struct ConditionalRule {
  std::vector<std::int32_t> Positions;               // in written order
  std::optional<std::vector<std::string_view>> Codes;  // none without "_"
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
};

class RuleContext {
 public:
  // rules: the definition's rule strings (none: Validate does nothing);
  // they must outlive the context. Fails with "Invalid validation rule "
  // and the string on a malformed one.
  RuleContext(const std::vector<std::string>* rules, std::int32_t segmentOrdinal, std::int32_t segmentIndex);

  // Whether some rule names the 1-based position.
  bool HasPosition(std::int32_t position) const noexcept;
  // Records the value of a named position; an entry already there stays.
  void Record(const ElementContext& element);

  // Evaluates every rule in order.
  void Validate(ValidationSet& set, const FSet& model) const;
};

}  // namespace x12
