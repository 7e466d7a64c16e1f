// The X12 writer of translation JSON documents: reads the separators from
// the document's head (its SegmentDelimiter, DataElementDelimiter and the
// ISA11 and ISA16 values of the first interchange).
#pragma once

#include <optional>
#include <string_view>

#include "translation/base_writer.h"

namespace x12 {

class X12Writer final : public BaseWriter {
 public:
  // Without separators, they are read from the head of the document.
  explicit X12Writer(std::string_view ediStream, std::optional<Separators> separators = std::nullopt);

 protected:
  Separators ReadSeparators() override;
};

}  // namespace x12
