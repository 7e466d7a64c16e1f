// "build": the X12 text of a whole translation JSON document, a caller's
// postfix behind every segment.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "interface/export_frame.h"
#include "model/unicode_text.h"
#include "translation/x12_writer.h"
#include "x12.h"

extern "C" int32_t build(const uint8_t* json, int32_t json_length, const char* postfix, uint8_t* output,
                         int32_t output_capacity, int32_t* output_length) {
  using namespace x12;
  return RunExport(
      [&]() -> int32_t {
        if (!json || json_length <= 0) return codes::kMissingInput;
        if (output_capacity < 0) return codes::kNegativeCapacity;
        // Needed even when the caller only asks for the size.
        if (!output_length) return codes::kMissingOutput;

        X12Writer writer(std::string_view(reinterpret_cast<const char*>(json), static_cast<std::size_t>(json_length)));
        std::optional<std::string> suffix;
        // A null postfix leaves suffix unset, which is distinct from an empty one.
        if (postfix) suffix = text::ReplaceInvalidUtf8(postfix);
        const std::string x12 = writer.WriteToEnd(suffix);
        if (x12.empty()) return codes::kNothingToReturn;

        // The writer keeps the text within a 32-bit length.
        *output_length = static_cast<int32_t>(x12.size());
        // The length is stored before this test, so a caller may pass a null output with capacity
        // 0. For 500 bytes of text that gives length 500 and code 1; a second call with 500 bytes
        // gets the text, without a closing zero. Both calls build the whole text.
        if (output_capacity < *output_length) return codes::kOutputTooSmall;
        if (!output) return codes::kMissingOutput;
        std::memcpy(output, x12.data(), x12.size());
        return codes::kSuccess;
      },
      JsonInputFailure);
}
