/*
 * Appends text to a file through a bare descriptor, with no buffer in between. Open replaces
 * whatever file was open, and WriteLine hands its bytes to WriteAll, which raises when no file is
 * open.
 */
#include "interface/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace x12 {
namespace {

[[noreturn]] void ThrowErrno(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

void LogFile::Open(const std::string& path) {
  Close();
  // c_str() would end at the first NUL and so open a different, shorter path.
  if (path.find('\0') != std::string::npos) throw std::system_error(EINVAL, std::generic_category(), "log path");
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) ThrowErrno("open log");
  fd_ = fd;
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    Close();
    ThrowErrno("stat log");
  }
  // Pipes and devices can report size 0 as well, so only a regular file gets the mark.
  if (S_ISREG(info.st_mode) && info.st_size == 0) {
    try {
      WriteAll("\xEF\xBB\xBF");
    } catch (...) {
      Close();
      throw;
    }
  }
}

void LogFile::WriteLine(std::string_view line) {
  std::string bytes;
  bytes.reserve(line.size() + 1);
  bytes.append(line);
  bytes.push_back('\n');
  WriteAll(bytes);
}

void LogFile::WriteAll(std::string_view bytes) {
  if (fd_ < 0) throw std::system_error(EBADF, std::generic_category(), "log closed");
  // A write may take fewer bytes than offered: after 60 of 100, the next round offers the
  // remaining 40.
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("write log");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void LogFile::Close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace x12
