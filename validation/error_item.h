// One recorded header or trailer segment of an envelope context: its
// position and the texts of its element positions, views into the segment.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/definitions.h"
#include "model/separators.h"

namespace x12 {

class ErrorItem {
 public:
  explicit ErrorItem(std::int32_t position) noexcept : Position(position) {}
  // Cuts the segment at the data element separator, skips the tag, and keeps
  // positions 1 to the number of the definition's child terms: a position
  // the text does not reach holds empty text, pieces beyond are dropped.
  // Component and repetition separators stay inside the pieces.
  ErrorItem(std::int32_t position, std::string_view segment, const Segment& definition,
            const Separators& separators);

  // The segment's position as the validator counts it (0-based).
  std::int32_t Position;
  // Element position p (1-based) is Values[p - 1].
  std::vector<std::string_view> Values;

  // The text at a 1-based position; empty outside 1 to Count().
  std::string_view Value(std::int32_t position) const noexcept {
    return position >= 1 && static_cast<std::size_t>(position) <= Values.size()
               ? Values[static_cast<std::size_t>(position) - 1]
               : std::string_view();
  }
  std::int32_t Count() const noexcept { return static_cast<std::int32_t>(Values.size()); }
};

}  // namespace x12
