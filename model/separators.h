// The delimiters of an interchange: read once per reader or writer (from the
// ISA, or from the head of a translation JSON) and never changed.
#pragma once

#include <optional>

namespace x12 {

struct Separators {
  char32_t DataElement = 0;
  std::optional<char32_t> Segment;                // the segment terminator
  std::optional<char32_t> ComponentDataElement;
  std::optional<char32_t> RepetitionDataElement;
  char32_t DecimalMark = U'.';
};

}  // namespace x12
