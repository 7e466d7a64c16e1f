#include "model/template_map.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "model/failures.h"

namespace x12 {
namespace {

std::string JoinPath(const std::string& location, const std::string& name) {
  if (name.front() == '/') return name;  // a rooted name stands alone
  if (location.back() == '/') return location + name;
  return location + "/" + name;
}

// A path with an embedded NUL names nothing: the system calls would see a
// shorter path than the one asked for.
bool Exists(const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

[[noreturn]] void ThrowReadFailure(int error, const std::string& path) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EISDIR:
      throw std::runtime_error("Access to the path '" + path + "' is denied.");
    case ENOENT:
      throw std::runtime_error("Could not find file '" + path + "'.");
    default:
      throw std::runtime_error(std::string(std::strerror(error)) + " : '" + path + "'");
  }
}

class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

std::string ReadAllBytes(const std::string& path) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) ThrowReadFailure(errno, path);
  struct stat info;
  if (::fstat(file.Get(), &info) != 0) ThrowReadFailure(errno, path);
  if (S_ISDIR(info.st_mode)) ThrowReadFailure(EISDIR, path);

  // Read through a small buffer of the thread's and appended, so that the
  // file's bytes are written once rather than into zero-filled memory first;
  // one more byte than the size, so that the read that sees the end needs
  // no growth.
  constexpr std::size_t kChunk = 128 * 1024;
  static thread_local const std::unique_ptr<char[]> chunk(new char[kChunk]);
  std::string bytes;
  if (S_ISREG(info.st_mode) && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size) + 1);
  for (;;) {
    const ssize_t got = ::read(file.Get(), chunk.get(), kChunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowReadFailure(errno, path);
    }
    if (got == 0) break;
    bytes.append(chunk.get(), static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace

std::string TemplateMap::GetFormat() const {
  if (!Name || Name->empty())
    throw ModelException("Model file name " + Name.value_or("") + " is missing.");
  if (!Location || Location->empty())
    throw ModelException("Model file location " + Location.value_or("") + " is missing.");
  const std::string path = JoinPath(*Location, *Name);
  if (!Exists(path)) throw ModelException("Could not find a part of the path '" + path + "'.");
  if (Type != static_cast<std::int32_t>(MapType::File))
    throw ModelException("Map type " + std::to_string(Type) + " is not supported.");
  return ReadAllBytes(path);
}

}  // namespace x12
