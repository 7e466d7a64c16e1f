/*
 * Locates a model file from an entry's location and name and reads it whole into one growing
 * block. ReadFormat checks the entry and joins the path, then ReadAllBytes fills a FileBytes by
 * reading into End for at most Left bytes and reporting the count to Grew. GetFormat copies the
 * result into a string. FileBytes owns its block and returns it to BlockRecycler with its
 * capacity.
 */
#include "model/template_map.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <stdexcept>

#include "model/block_recycler.h"
#include "model/failures.h"

namespace x12 {
namespace {

// Both strings must be non-empty for front and back; ReadFormat has checked that.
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
  // A directory passes too; ReadAllBytes refuses it later.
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

FileBytes ReadAllBytes(const std::string& path) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // The error is passed by value, so neither building the message nor closing the file during
  // unwinding can change it.
  if (file.Get() < 0) ThrowReadFailure(errno, path);
  struct stat info;
  if (::fstat(file.Get(), &info) != 0) ThrowReadFailure(errno, path);
  // A directory can be opened for reading, so the error is supplied here by hand.
  if (S_ISDIR(info.st_mode)) ThrowReadFailure(EISDIR, path);

  // One more byte than the size, so that the read that sees the end needs no growth.
  FileBytes bytes;
  bytes.Reserve(S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 4096);
  for (;;) {
    // The size from fstat is only a first guess, as the file may have grown or report no size. A
    // full block holds at least two bytes, so doubling always makes room.
    if (bytes.Left() == 0) bytes.Reserve(2 * bytes.View().size());
    const ssize_t got = ::read(file.Get(), bytes.End(), bytes.Left());
    if (got < 0) {
      // A signal interrupted the call before it read anything, so the same read is tried again.
      if (errno == EINTR) continue;
      ThrowReadFailure(errno, path);
    }
    if (got == 0) break;
    bytes.Grew(static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace

// Leaves the source with no block and zero sizes, so its destructor does not give back the block
// this object now owns.
FileBytes::FileBytes(FileBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

FileBytes::~FileBytes() { BlockRecycler::Deallocate(data_, capacity_); }

void FileBytes::Reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  // Allocated before the old block goes back: the bytes must still be there to copy, and a throw
  // here leaves the object as it was.
  char* const data = static_cast<char*>(BlockRecycler::Allocate(capacity));
  if (size_ != 0) std::memcpy(data, data_, size_);
  BlockRecycler::Deallocate(data_, capacity_);
  data_ = data;
  capacity_ = capacity;
}

std::string TemplateMap::GetFormat() const { return std::string(ReadFormat().View()); }

FileBytes TemplateMap::ReadFormat() const {
  if (!Name || Name->empty())
    throw ModelException("Model file name " + Name.value_or("") + " is missing.");
  if (!Location || Location->empty())
    throw ModelException("Model file location " + Location.value_or("") + " is missing.");
  const std::string path = JoinPath(*Location, *Name);
  if (!Exists(path)) throw ModelException("Could not find a part of the path '" + path + "'.");
  // Tested after the path, so an entry with both a missing file and an unsupported type reports
  // the path.
  if (Type != static_cast<std::int32_t>(MapType::File))
    throw ModelException("Map type " + std::to_string(Type) + " is not supported.");
  return ReadAllBytes(path);
}

}  // namespace x12
