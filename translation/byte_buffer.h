// A growable byte buffer that JSON is written into. Appends are inline and
// check capacity once; a writer can reserve room and fill it in place.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace x12 {

class ByteBuffer {
 public:
  ByteBuffer() noexcept = default;
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ByteBuffer(const ByteBuffer&) = delete;  // copies are explicit: Append(other.View())
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer();

  const char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return size_ == 0; }
  std::string_view View() const noexcept { return {data_, size_}; }
  std::string ToString() const { return std::string(View()); }

  // Drops the contents and keeps the memory.
  void Clear() noexcept { size_ = 0; }

  // Room for at least n more bytes; returns where they go. Commit(k) with
  // k <= n then makes k of them part of the contents.
  char* Reserve(std::size_t n) {
    if (capacity_ - size_ < n) Grow(n);
    return data_ + size_;
  }
  void Commit(std::size_t n) noexcept { size_ += n; }

  void Append(char c) {
    *Reserve(1) = c;
    ++size_;
  }
  void Append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(Reserve(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
  }

  void swap(ByteBuffer& other) noexcept;

 private:
  void Grow(std::size_t n);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace x12
