// One entry of the caller's model map: where a message model's file lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace x12 {

enum class MapType : std::int32_t { File = 1 };

// A model file's bytes as read for one bind, in a block of the thread's
// recycler: a large file is read into memory used again for the next one,
// not into fresh pages (a fault every 4 KB) on every call.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&&) = delete;
  ~FileBytes();
  std::string_view View() const noexcept { return {data_, size_}; }
  // Room for at least capacity bytes in all, the ones read kept.
  void Reserve(std::size_t capacity);
  char* End() noexcept { return data_ + size_; }
  std::size_t Left() const noexcept { return capacity_ - size_; }
  void Grew(std::size_t count) noexcept { size_ += count; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

struct TemplateMap {
  std::int32_t Type = 0;
  std::optional<std::string> Name;
  std::optional<std::string> Location;

  // The bytes of the entry's file (zero bytes for an empty file). A broken
  // entry fails with ModelException; a failing read with a general failure
  // carrying the system's text.
  std::string GetFormat() const;
  // The same bytes, in recycled memory.
  FileBytes ReadFormat() const;
};

}  // namespace x12
