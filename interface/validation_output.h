// The validation output that "parse" and the last "split" put behind the
// translation JSON in modes 2 and 3.
#pragma once

#include <cstdint>
#include <string>

#include "translation/x12_reader.h"
#include "validation/ack_options.h"

namespace x12 {

struct ValidationOutput {
  std::int32_t Code = 0;  // 0, or 618 (no result) or 619 (nothing written)
  std::string Json;       // the validation-result JSON when Code is 0
};

// From a flushed reader: its validation result as JSON, with the
// acknowledgment inside when the flags hold Ack.
ValidationOutput WriteValidationOutput(X12Reader& reader, const AckOptions& ackOptions);
// The same with the acknowledgment options the validator was built with,
// as a split session sets them when it starts.
ValidationOutput WriteValidationOutput(X12Reader& reader);

}  // namespace x12
