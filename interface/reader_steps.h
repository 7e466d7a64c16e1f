// The steps that "parse" and a split session share around an X12Reader:
// the caller's bytes as text, the reader options of a configuration, the
// building of the reader with its separator failures, and the report of the
// first recorded parse error.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "interface/parse_config.h"
#include "model/model_client.h"
#include "translation/operation_mode.h"
#include "translation/read_options.h"
#include "translation/x12_reader.h"

namespace x12 {

// A view of the caller's bytes; length must not be negative.
inline std::string_view CallerText(const std::uint8_t* bytes, std::int32_t length) noexcept {
  return {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)};
}

// From the "validate" object, or the defaults without one. A "regex" the
// engine refuses raises.
ReadOptions ReaderOptionsOf(const ParseConfig& config);

// Builds the reader over the caller's input, which reads the separators,
// with the library's validator for the Validate flag.
// When they cannot be read the reader stays empty, the catalogue text of the
// fault is logged and its code returned; otherwise 0. Other failures raise.
std::int32_t BuildReader(std::unique_ptr<X12Reader>& reader, std::string_view input,
                         std::shared_ptr<IModelClient> client, OperationMode flags, const ReadOptions& options);

// A byte count as the 32-bit length the exports hand out; a longer output
// raises.
std::int32_t CheckedLength(std::size_t bytes);

// 0 when the reader recorded no parse error; otherwise the first one's code,
// with its message logged.
std::int32_t ReportFirstError(const X12Reader& reader);

}  // namespace x12
