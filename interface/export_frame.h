// The failure frame of the exported functions: a failure that escapes an
// export's body becomes a result code, and its message goes to the log at
// level 4 and to Trace first. No exception crosses the C boundary.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace x12 {

namespace codes {
inline constexpr std::int32_t kSuccess = 0;
inline constexpr std::int32_t kOutputTooSmall = 1;
inline constexpr std::int32_t kUnexpected = 501;
inline constexpr std::int32_t kMissingInput = 611;
inline constexpr std::int32_t kLoggerFailed = 612;
inline constexpr std::int32_t kNullMap = 613;
inline constexpr std::int32_t kNegativeCapacity = 614;
inline constexpr std::int32_t kNoModelMap = 615;
inline constexpr std::int32_t kBadMode = 616;
inline constexpr std::int32_t kParserFailed = 617;
inline constexpr std::int32_t kNoValidationResult = 618;
inline constexpr std::int32_t kValidationSerializerFailed = 619;
inline constexpr std::int32_t kInvalidConfig = 621;
inline constexpr std::int32_t kBlankSplitSegment = 622;
inline constexpr std::int32_t kNoSplitSession = 623;
inline constexpr std::int32_t kNothingToReturn = 624;
inline constexpr std::int32_t kResultLengthMismatch = 625;
inline constexpr std::int32_t kNoMergeSession = 626;
inline constexpr std::int32_t kMissingOutput = 627;
inline constexpr std::int32_t kInvalidJson = 637;
}  // namespace codes

// The code of an escaped failure and the message to log for it.
struct ExportFailure {
  std::int32_t code;
  std::string message;
};
using FailureMapper = ExportFailure (*)(const std::exception&);

// Any failure: 501 with its own text.
ExportFailure UnexpectedFailure(const std::exception& failure);
// JsonError: 637; any other: 501.
ExportFailure JsonInputFailure(const std::exception& failure);

// Logs at the failure level, then traces.
void ReportFailure(std::string_view message) noexcept;

// Maps the failure being handled to its code and reports it; call it only
// from inside a catch block.
std::int32_t HandleFailure(FailureMapper map) noexcept;

template <typename Body>
std::int32_t RunExport(Body&& body, FailureMapper map = UnexpectedFailure) noexcept {
  try {
    return body();
  } catch (...) {
    return HandleFailure(map);
  }
}

}  // namespace x12
