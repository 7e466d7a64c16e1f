// What a prepared balancing rule does while a transaction set is validated:
// it sums the values of the elements it names and, when a group of values
// is complete, checks the sums by its formula and starts again from zero.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/fset.h"
#include "model/rule.h"

namespace x12 {

class ValidationSet;

struct RuleBalancing {
  // One element value of a checked segment: segment term ordinal, 0-based
  // segment index, element term ordinal, 1-based element position. A
  // recurring trigger segment first evaluates the group before it.
  static void Add(const Rule& rule, std::int32_t segmentOrdinal, std::int32_t segmentIndex,
                  std::int32_t elementOrdinal, std::int32_t position, std::string_view value, ValidationSet& set,
                  const FSet& model);
  // Evaluates the rule by its formula (at most one error 51) and resets its
  // sums; an unknown formula fails with "Rule with id = <id> does not exist.".
  static void Validate(const Rule& rule, ValidationSet& set, const FSet& model);
};

}  // namespace x12
