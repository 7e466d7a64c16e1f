// A text file opened for appending, for the log: every line reaches the file
// at once, and a file that is new or empty begins with the UTF-8 byte-order
// mark.
#pragma once

#include <string>
#include <string_view>

namespace x12 {

class LogFile {
 public:
  LogFile() = default;
  ~LogFile() { Close(); }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Creates the file when missing; other processes may read it meanwhile.
  // Raises std::system_error on failure.
  void Open(const std::string& path);
  // Appends the line and a line feed in one write; raises on failure.
  void WriteLine(std::string_view line);
  void Close() noexcept;
  bool IsOpen() const noexcept { return fd_ >= 0; }

 private:
  void WriteAll(std::string_view bytes);

  int fd_ = -1;
};

}  // namespace x12
