// The failure frame of the exported functions: a failure that escapes an
// export's body becomes a result code, and its message goes to the log at
// level 4 and to Trace first. No exception crosses the C boundary.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "translation/result_codes.h"

namespace x12 {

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
