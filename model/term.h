// One node of a model's tree: the use of a definition at one place (an
// element in a segment, a segment in a loop, a loop in a message).
#pragma once

#include <cstdint>
#include <optional>

#include "model/model_text.h"

namespace x12 {

// The kinds of term. A model file may carry any number here; only these
// are meaningful, and lookups treat every other value as "none of them".
enum class TermType : std::int32_t {
  Element = 2,    // simple element: Id is a key of Elements (and Codes)
  Composite = 4,  // Id is a key of Composites
  Segment = 5,    // Id is a key of Segments
  Loop = 6,       // Id is a key of Groups; the first child is the trigger segment
  All = 7,        // unordered group: Id is a key of Groups, members in any order
};

// Its texts are views of the model's TextStore (FSet::Texts).
struct Term {
  std::int32_t Id = 0;                // id of the definition the term uses
  std::int32_t L = 0;                 // nesting level
  TermType T{};                       // kind
  std::int32_t O = 0;                 // own ordinal, equal to its key in Terms
  std::int32_t P = 0;                 // position in its parent as the model gives it
  char16_t U = 0;                     // usage: 'M' mandatory, anything else optional
  ModelText R;                        // repeat, read by SegmentHelper::GetMax
  std::optional<ModelText> D;         // JSON name
  std::int32_t PId = 0;               // parent ordinal, 0 for none
};

}  // namespace x12
