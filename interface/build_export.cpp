// "build": the X12 text of a whole translation JSON document, a caller's
// postfix behind every segment.
#include <cstring>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>

#include "interface/export_frame.h"
#include "model/unicode_text.h"
#include "translation/byte_buffer.h"
#include "translation/x12_writer.h"
#include "x12.h"

extern "C" int32_t build(const uint8_t* json, int32_t json_length, const char* postfix, uint8_t* output,
                         int32_t output_capacity, int32_t* output_length) {
  using namespace x12;
  return RunExport(
      [&]() -> int32_t {
        if (!json || json_length <= 0) return codes::kMissingInput;
        if (output_capacity < 0) return codes::kNegativeCapacity;
        if (!output_length) return codes::kMissingOutput;

        const std::string_view document(reinterpret_cast<const char*>(json), static_cast<std::size_t>(json_length));
        std::optional<std::string> suffix;
        if (postfix) suffix = text::ReplaceInvalidUtf8(postfix);
        // The text is counted first and written only once the whole document
        // has been read without a failure and the caller's buffer is known to
        // hold it: then straight into that buffer.
        ByteBuffer counted;
        counted.CountOnly();
        const std::size_t length = X12Writer(document).WriteToEnd(suffix, counted);
        if (length == 0) return codes::kNothingToReturn;

        // The writer keeps the text within a 32-bit length.
        *output_length = static_cast<int32_t>(length);
        if (output_capacity < *output_length) return codes::kOutputTooSmall;
        if (!output) return codes::kMissingOutput;
        ByteBuffer text;
        text.WriteInto(reinterpret_cast<char*>(output), length);
        if (X12Writer(document).WriteToEnd(suffix, text) != length || !text.Settle())
          throw std::logic_error("The X12 text came out longer or shorter than counted");
        return codes::kSuccess;
      },
      JsonInputFailure);
}
