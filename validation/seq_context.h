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
  // One counted segment, in the order read.
  struct Entry {
    std::int32_t Value = 0;
    bool Numeric = false;
    std::int32_t Position = 0;
    std::int32_t SegmentOrdinal = 0;
  };

  // Reads the definition's SeqC ("position,offset"); fails with "SeqCount
  // pos must be numeric." or "SeqCount pos and offset must be a positive
  // number.", and on a position beyond the definition's elements.
  explicit SeqContext(const Segment& definition);

  // The number the segment carries at the counted position.
  void Add(std::string_view segment, char32_t dataElement, std::int32_t segmentOrdinal, std::int32_t position);
  // 110 for a value that is not a number, 106 for one out of sequence.
  void Validate(ValidationSet& set, const FSet& model) const;

  std::int32_t Pos() const noexcept { return pos_; }        // 0-based element after the tag
  std::int32_t Offset() const noexcept { return offset_; }  // the first number is Offset + 1
  std::int32_t ElementOrdinal() const noexcept { return elementOrdinal_; }
  const std::vector<Entry>& Entries() const noexcept { return entries_; }

 private:
  std::vector<Entry> entries_;
  std::int32_t offset_ = -1;
  std::int32_t pos_ = 0;
  std::int32_t elementOrdinal_ = 0;
};

}  // namespace x12
