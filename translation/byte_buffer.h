// A growable byte buffer that JSON is written into. Appends are inline and
// check capacity once; a writer can reserve room and fill it in place.
#pragma once

#include <algorithm>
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

  // A writer may reserve up to this many bytes more than it then commits.
  static constexpr std::size_t kReserveSlack = 64;
  // From now on a growth that would take the buffer past limit bytes, more
  // than the slack of a reservation, raises std::length_error with the text
  // kOutputTooLong: the output is refused while it is written, not once it
  // is whole. A size between limit and limit + kReserveSlack is left for
  // the owner to refuse.
  void LimitTo(std::size_t limit) noexcept { limit_ = std::min(limit, kNoLimit); }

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
  static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1) / 4;
  std::size_t limit_ = kNoLimit;
};

}  // namespace x12
