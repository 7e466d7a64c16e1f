// Reading-side helpers on segment texts. SegmentHelper is a namespace that
// each folder reopens with the helpers of its own level.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/message_context.h"
#include "model/separators.h"

namespace x12::SegmentHelper {

// The segment's tag, a view into segment. A text without any data element
// separator after its first character is its own tag when it is shorter
// than four characters and holds neither terminator nor component separator
// (a bare trailer such as "GE"); any other such text raises
// ParserException(index, 431). Separators that are missing (nullptr) or lack
// a terminator or a component separator raise
// std::runtime_error("Invalid separators").
std::string_view GetTag(std::string_view segment, const Separators* separators, std::int32_t index);

inline std::string_view GetTag(std::string_view segment, const Separators& separators,
                               std::int32_t index) {
  // The common case inline: an ASCII separator right after a two- or
  // three-character tag.
  if (separators.DataElement < 0x80 && separators.Segment && separators.ComponentDataElement &&
      segment.size() > 3) [[likely]] {
    const char c = static_cast<char>(separators.DataElement);
    const bool early = segment[0] == c || segment[1] == c;
    const bool at2 = segment[2] == c;
    // One branch for both tag lengths: they alternate unpredictably.
    if (!early && (at2 || segment[3] == c)) return std::string_view(segment.data(), at2 ? 2 : 3);
  }
  return GetTag(segment, &separators, index);
}

// The description of an ST segment (text as read, tag included): ST01 and
// ST02 from the segment, the version from ST03 or else from GS08 of lastGs,
// the agency from the version. A missing or empty ST01, or a missing ST02,
// raises ParserException(index, 210); no version or an empty one (an empty
// ST03 included) 211; any other failure, missing separators included, 212.
MessageContext BuildContext(std::string_view segment, std::optional<std::string_view> lastGs,
                            const Separators* separators, std::int32_t index, std::string_view model);

// The agency of a version: "HIPAA" for a health-care guide suffix after the
// sixth character, "VICS", "UCS" or "IAIABC" for those suffixes, else "ASC".
std::string_view GetAgency(std::string_view version);

}  // namespace x12::SegmentHelper
