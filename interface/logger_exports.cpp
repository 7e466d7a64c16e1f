// "init_logger" and "shutdown_logger": turning the log file on and off.
#include <filesystem>
#include <string>
#include <string_view>

#include "interface/export_frame.h"
#include "interface/log.h"
#include "model/unicode_text.h"
#include "x12.h"

extern "C" int32_t init_logger(const uint8_t* path, int32_t path_length, int32_t level) {
  using namespace x12;
  if (!path || path_length <= 0) return codes::kMissingInput;
  try {
    const std::string decoded = text::ReplaceInvalidUtf8(
        std::string_view(reinterpret_cast<const char*>(path), static_cast<std::size_t>(path_length)));
    // A NUL would cut the path short in the system calls below.
    if (decoded.find('\0') != std::string::npos) return codes::kLoggerFailed;
    const std::filesystem::path file(decoded);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    OpenLog(decoded, level);
    return codes::kSuccess;
  } catch (...) {
    // Not logged: the log is what failed.
    return codes::kLoggerFailed;
  }
}

extern "C" int32_t shutdown_logger(void) {
  x12::ShutdownLog();
  return x12::codes::kSuccess;
}
