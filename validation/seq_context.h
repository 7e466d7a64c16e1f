// A running sequence number of one counting scope (an LX numbered 1, 2, 3
// within its claim): the numbers read, checked when the scope ends.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/definitions.h"
#include "model/fset.h"

namespace x12 {

class ValidationSet;

class SeqContext {
 public:
  // Reads the definition's SeqC ("position,offset"); fails with "SeqCount
  // pos must be numeric." or "SeqCount pos and offset must be a positive
  // number.", and on a position beyond the definition's elements.
  explicit SeqContext(const Segment& definition);

  // The number the segment carries at the counted position.
  void Add(std::string_view segment, char32_t dataElement, std::int32_t segmentOrdinal, std::int32_t position);
  // 110 for a value that is not a number, 106 for one out of sequence.
  void Validate(ValidationSet& set, const FSet& model) const;
};

}  // namespace x12
