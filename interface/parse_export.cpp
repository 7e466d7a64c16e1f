// "parse": translates a whole X12 input into the translation JSON in one
// call, with the validation output behind it in modes 2 and 3.
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "interface/export_frame.h"
#include "interface/parse_config.h"
#include "interface/parse_config_context.h"
#include "interface/process_state.h"
#include "interface/reader_steps.h"
#include "interface/finish_document.h"
#include "translation/operation_mode.h"
#include "translation/x12_reader.h"
#include "x12.h"

namespace x12 {
namespace {

// Disposes the reader on every way out of the call.
struct DisposeOnExit {
  // A reference to the pointer, not the reader, because the guard is set up before BuildReader
  // fills it.
  std::unique_ptr<X12Reader>& reader;
  ~DisposeOnExit() {
    if (!reader) return;
    // An exception leaving a destructor would terminate the process.
    try {
      reader->Dispose();
    } catch (...) {
      // Dispose only releases memory; the reader is destroyed below anyway.
    }
  }
};

}  // namespace
}  // namespace x12

extern "C" int32_t parse(const uint8_t* input, int32_t input_length, int32_t mode, const uint8_t* config,
                         int32_t config_length, uint8_t* output, int32_t output_capacity, int32_t* total_length,
                         int32_t* json_length) {
  using namespace x12;
  return RunExport([&]() -> int32_t {
    if (!input || input_length <= 0) return codes::kMissingInput;
    if (output_capacity < 0) return codes::kNegativeCapacity;
    // The client installed now serves the whole call, even if "set_map"
    // replaces it meanwhile.
    const std::shared_ptr<IModelClient> client = TheProcessState().modelClient.load();
    if (!client) return codes::kNoModelMap;
    const OperationMode flags = FromMode(mode);
    if (flags == OperationMode::Default) return codes::kBadMode;
    if (!total_length || !json_length) return codes::kMissingOutput;
    *total_length = 0;
    *json_length = 0;

    ReadOptions options;
    AckOptions ackOptions;
    if (config && config_length >= 1) {
      const std::optional<ParseConfig> bound = ParseConfigContext::Deserialize(CallerText(config, config_length));
      if (!bound) return codes::kInvalidConfig;
      options = ReaderOptionsOf(*bound);
      if (bound->Ack) ackOptions = bound->Ack->ToAckOptions();
    }

    std::unique_ptr<X12Reader> reader;
    DisposeOnExit dispose{reader};
    if (const std::int32_t code = BuildReader(reader, CallerText(input, input_length), client, flags, options))
      return code;

    // The document is counted first and written only once the input has
    // read cleanly and the caller's buffer is known to hold it: then straight
    // into that buffer, so that no copy of it is ever held here. A size
    // query writes nothing, so it keeps no terms for the writing pass.
    reader->CountJsonOnly(output != nullptr && output_capacity > 0);
    while (reader->Read()) {
    }
    reader->Flush();

    if (const std::int32_t code = ReportFirstError(*reader)) return code;

    const FinishedDocument done = FinishDocument(*reader, ackOptions);
    if (done.Code == codes::kParserFailed) return done.Code;
    *total_length = CheckedLength(done.JsonLength);
    if (done.Code != codes::kSuccess) return done.Code;
    const std::int32_t total = CheckedLength(done.JsonLength + done.Validation.size());
    *total_length = total;
    if (HasFlag(flags, OperationMode::Validate)) *json_length = static_cast<std::int32_t>(done.JsonLength);

    if (output_capacity < total) return codes::kOutputTooSmall;
    if (!output) return codes::kMissingOutput;
    char* const into = reinterpret_cast<char*>(output);
    if (reader->WriteJsonInto(into, done.JsonLength) != done.JsonLength)
      throw std::logic_error("The translation JSON came out longer or shorter than counted");
    if (!done.Validation.empty()) std::memcpy(into + done.JsonLength, done.Validation.data(), done.Validation.size());
    return codes::kSuccess;
  });
}
