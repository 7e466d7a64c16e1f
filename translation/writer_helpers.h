// How the X12 writer reads the member names of a translation JSON: the
// segment tag before the first "_", the element position after it.
#pragma once

#include <cstdint>
#include <string_view>

namespace x12 {

struct WriterHelpers {
  // The text before the first "_"; the whole name when it has none or
  // begins with one.
  static std::string_view GetSegmentTag(std::string_view name) noexcept;
  // The 32-bit integer after the first "_" (white space around it and a
  // leading sign allowed); JsonError "Invalid element " + name otherwise.
  static std::int32_t GetElementPosition(std::string_view name);

  // Element and component positions run from 1 to this, far beyond any X12
  // segment, so that one member name adds at most this many separators.
  static constexpr std::int32_t kMaxElementPosition = 9999;
  // GetElementPosition, refusing a position outside 1..kMaxElementPosition
  // with a JsonError that names the member.
  static std::int32_t GetCheckedPosition(std::string_view name) {
    const std::int32_t position = GetElementPosition(name);
    if (position < 1 || position > kMaxElementPosition) [[unlikely]]
      RefusePosition(name);
    return position;
  }

 private:
  [[noreturn]] static void RefusePosition(std::string_view name);
};

}  // namespace x12
