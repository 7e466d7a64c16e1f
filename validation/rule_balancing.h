// What a prepared balancing rule does while a transaction set is validated:
// it sums the values of the elements it names and, when a group of values
// is complete, checks the sums by its formula and starts again from zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/decimal.h"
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

  // An amount as the rules read it, whatever the process locale: blanks
  // around, one sign in front or behind, '.' as the decimal point and ','
  // between digits of the integer part. None for any other text and for a
  // number out of the decimal range.
  static std::optional<Decimal> ReadNumber(std::string_view value);

 private:
  // The formulas by rule id; each does nothing unless the rule has the
  // number of keys it needs.
  static void Validate1(const Rule& rule, ValidationSet& set, const FSet& model);
  static void Validate2(const Rule& rule, ValidationSet& set, const FSet& model);
  static void Validate3(const Rule& rule, ValidationSet& set, const FSet& model);
  static void Validate4(const Rule& rule, ValidationSet& set, const FSet& model);
  static void Validate5(const Rule& rule, ValidationSet& set, const FSet& model);
  static void Validate6(const Rule& rule, ValidationSet& set, const FSet& model);
  static void Validate7(const Rule& rule, ValidationSet& set, const FSet& model);
  static void Validate8(const Rule& rule, ValidationSet& set, const FSet& model);
  static void Validate9(const Rule& rule, ValidationSet& set, const FSet& model);
  static void Validate10(const Rule& rule, ValidationSet& set, const FSet& model);
};

}  // namespace x12
