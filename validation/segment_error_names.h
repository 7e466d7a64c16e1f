// What the element errors of one segment are named by: the segment's tag and
// loop id (ValidationSet::GetSegmentTag and GetLoopId of its term), looked
// up at the segment's first error, and an element term's tag
// (ValidationSet::GetElementTag), taken from the element's facts where the
// walk has them. The records are those of ValidationSet::AddError's element
// form; a failing lookup fails where that one fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/fset.h"
#include "model/term_view.h"
#include "validation/validation_set.h"

namespace x12 {

class SegmentErrorNames {
 public:
  // A new segment: nothing looked up yet.
  void Reset() noexcept { named_ = false; }

  // element: the facts the walk has of the element term, or none; they
  // name it when they are the ordinal's. Element and composite index
  // 0-based, the repetition index stored as given.
  void AddError(ValidationSet& set, std::int32_t segmentOrdinal, std::int32_t position, std::int32_t elementOrdinal,
                const ElementTermFacts* element, std::int32_t elementIndex, std::int32_t compositeIndex,
                std::int32_t repetitionIndex, std::int32_t code, std::optional<std::string_view> data,
                const FSet& model) {
    if (!named_ || ordinal_ != segmentOrdinal) {
      tag_ = ValidationSet::GetSegmentTag(segmentOrdinal, model);
      loopId_ = ValidationSet::GetLoopId(segmentOrdinal, model);
      ordinal_ = segmentOrdinal;
      named_ = true;
    }
    set.AddError(position, tag_, loopId_, ElementTag(elementOrdinal, element, model), elementIndex, compositeIndex,
                 repetitionIndex, code, data);
  }

 private:
  static std::optional<std::string_view> ElementTag(std::int32_t ordinal, const ElementTermFacts* element,
                                                    const FSet& model) {
    if (ordinal > 0 && element != nullptr && element->Ordinal == ordinal && element->Term != nullptr) {
      // The term the lookup finds; only its definition may be missing.
      const TermType kind = element->Term->T;
      if (kind == TermType::Element && element->Element != nullptr) return std::string_view(element->Element->Tag);
      if (kind == TermType::Composite && element->Composite != nullptr)
        return std::string_view(element->Composite->Tag);
      if (kind != TermType::Element && kind != TermType::Composite) return std::nullopt;
    }
    return ValidationSet::GetElementTag(ordinal, model);
  }

  bool named_ = false;
  std::int32_t ordinal_ = 0;
  std::string_view tag_;
  std::optional<std::string_view> loopId_;
};

}  // namespace x12
