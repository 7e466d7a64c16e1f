// The checks that run once the input is done: the header and trailer checks
// of every interchange, group and transaction set, duplicate control
// numbers, and every complete set's loops and segments against its model.
#pragma once

#include <cstdint>
#include <span>

#include "model/fset.h"
#include "translation/parse_set.h"
#include "validation/validate_options.h"

namespace x12 {

class ValidationSet;

class StructureValidator {
 public:
  StructureValidator(ValidationSet& set, const ValidateOptions& options) noexcept;

  // The whole pass over the set's context tree and the parse's segment map.
  void ValidateStructure(const ParseSet& parseSet);
  // The occurrence checks of one transaction set: the entries of the
  // parse's segment map from its ST to its SE.
  void ValidateMessage(std::span<const SegmentOrdinal> segments, const Message& message, const ParseSet& parseSet);
};

}  // namespace x12
