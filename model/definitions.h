// The definition records of a model: code lists, elements, composites,
// segments, loops and unordered groups, and messages. Plain values; only
// merging changes them after binding. Absent collections read as empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace x12 {

// An element's code list: every code framed by commas (",00,01,"); empty
// means any value is accepted.
struct Code {
  std::string C;
  std::optional<std::string> P;
};

struct Element {
  std::string Tag;  // data element reference, e.g. "I01"
  std::int32_t Min = 0;
  std::int32_t Max = 0;
  std::string T;  // X12 data type, e.g. "X12_ID_I01"
};

struct Composite {
  std::string Tag;
  std::vector<std::string> Rules;  // syntax rules; a set in first-occurrence order
  std::vector<std::int32_t> S;     // component term ordinals
};

struct Segment {
  std::string Tag;
  std::int32_t FC = 0;  // element whose codes identify the segment by its first value (HL: HL03)
  std::int32_t SC = 0;  // element whose codes identify it by its second value
  std::vector<std::string> Rules;  // syntax rules; a set in first-occurrence order
  std::optional<std::string> SeqC;  // "index,offset" of a running number
  std::vector<std::int32_t> S;      // element and composite term ordinals
};

// A loop or an unordered group. For a loop, S[0] is the trigger segment.
struct Group {
  std::string Tag;
  std::vector<std::int32_t> S;
};

struct Message {
  std::string Format;
  std::string Version;
  std::optional<std::string> Model;  // copied into the translation JSON's "Model"
  std::string Type;
  // Top-level term ordinals, where matching starts; a message without them
  // cannot be read.
  std::optional<std::vector<std::int32_t>> S;
};

}  // namespace x12
