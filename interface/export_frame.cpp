/*
 * Turns an exception that escaped an export into a result code. HandleFailure rethrows it to learn
 * its type, lets the mapper choose code and message, and hands the message to ReportFailure.
 */
#include "interface/export_frame.h"

#include "interface/log.h"
#include "model/failures.h"

namespace x12 {

ExportFailure UnexpectedFailure(const std::exception& failure) { return {codes::kUnexpected, failure.what()}; }

ExportFailure JsonInputFailure(const std::exception& failure) {
  // The cast tests the dynamic type, so classes derived from JsonError count too.
  const bool json = dynamic_cast<const JsonError*>(&failure) != nullptr;
  return {json ? codes::kInvalidJson : codes::kUnexpected, failure.what()};
}

void ReportFailure(std::string_view message) noexcept {
  Log(kFailureLevel, message);
  Trace(message);
}

std::int32_t HandleFailure(FailureMapper map) noexcept {
  try {
    throw;
  } catch (const std::exception& failure) {
    try {
      // Mapping copies the text into a string, which can itself throw, hence the inner try.
      const ExportFailure mapped = map(failure);
      ReportFailure(mapped.message);
      return mapped.code;
    } catch (...) {
      // Mapping itself failed (out of memory): report what there is.
      ReportFailure(failure.what());
      return codes::kUnexpected;
    }
  } catch (...) {
    ReportFailure("Unknown failure");
    return codes::kUnexpected;
  }
}

}  // namespace x12
