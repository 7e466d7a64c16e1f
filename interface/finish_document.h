// The end of the input of "parse" and of a split session: the reader is
// flushed, and its translation JSON is followed, in modes 2 and 3, by the
// validation-result JSON, with the acknowledgment inside it in mode 3.
#pragma once

#include <cstdint>
#include <string_view>

#include "translation/byte_buffer.h"
#include "translation/x12_reader.h"
#include "validation/ack_options.h"

namespace x12 {

struct FinishedDocument {
  // 0; 617 without translation JSON; 618 without a validation result; 619
  // when writing it produced nothing.
  std::int32_t Code = 0;
  std::string_view Json;  // the reader's translation JSON, valid until it is disposed; empty when only counted
  std::size_t JsonLength = 0;  // its byte count, also when only counted
  ByteBuffer Validation;  // the validation-result JSON; empty without the Validate flag
};

// ackOptions shape the acknowledgment in mode 3.
FinishedDocument FinishDocument(X12Reader& reader, const AckOptions& ackOptions);

}  // namespace x12
