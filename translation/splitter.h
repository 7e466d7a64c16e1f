// Where the split mode of the JSON writer cuts pieces: at a segment tag and
// model level, optionally only inside the loop with the given identifier.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace x12 {

struct Splitter {
  std::optional<std::string> LoopId;     // absent: any loop
  std::optional<std::string> SegmentId;  // tag of the segment at which a piece starts
  std::int32_t SegmentDepth = 0;         // level of that segment in the model

  Splitter() = default;
  Splitter(std::string segmentId, std::int32_t segmentDepth, std::optional<std::string> loopId)
      : LoopId(std::move(loopId)), SegmentId(std::move(segmentId)), SegmentDepth(segmentDepth) {}
  Splitter(std::string segmentId, std::int32_t segmentDepth)
      : SegmentId(std::move(segmentId)), SegmentDepth(segmentDepth) {}
};

}  // namespace x12
