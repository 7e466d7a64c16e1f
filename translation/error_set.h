// One parse or validation error, carried from where it is found to the
// validation result and the acknowledgment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace x12 {

struct ErrorSet {
  std::int32_t Index = 0;            // 1-based position of the segment
  std::string Tag;                   // segment tag, padded to two characters
  std::int32_t ElementIndex = 0;     // 1-based, 0 when none
  std::string ETag;                  // element or composite reference
  std::int32_t CompositeIndex = 0;   // 1-based, 0 when none
  std::int32_t RepetitionIndex = 0;  // 1-based, 0 when none
  std::int32_t Code = 0;
  std::string Message;
  std::optional<std::string> LoopId;
  std::optional<std::string> Data;

  // Interchange, group and transaction set errors, and parse errors by code.
  static ErrorSet Envelope(std::int32_t index, std::int32_t code);
  // A failure recorded with its own text.
  static ErrorSet WithMessage(std::int32_t index, std::int32_t code, std::string message);
  // Segment occurrence errors.
  static ErrorSet ForSegment(std::int32_t index, std::string_view tag, std::int32_t code,
                             std::optional<std::string> loopId);
  static ErrorSet ForElement(std::int32_t index, std::string_view tag, std::optional<std::string> loopId,
                             std::int32_t code, std::int32_t elementIndex, std::string elementTag,
                             std::int32_t repetitionIndex, std::int32_t compositeIndex,
                             std::optional<std::string> data);

  // An empty tag becomes two spaces, a one-character tag gets one appended.
  static std::string PadTag(std::string_view tag);
};

}  // namespace x12
