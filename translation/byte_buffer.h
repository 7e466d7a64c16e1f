// A growable byte buffer that JSON and X12 text are written into. Appends
// are inline and check capacity once; a writer can reserve room and fill it
// in place. Besides keeping what is written, it can count it only, or write
// it straight into memory the caller owns.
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

  // What is kept: everything (the default), nothing but the count of bytes
  // written, or everything in the caller's memory.
  enum class Mode : unsigned char { Keep, Count, Caller };

  // From now on the bytes are only counted: they pass through a small window
  // that is reused, so Total() grows while size() and View() stay small.
  // Drops the contents.
  void CountOnly();
  // From now on the bytes go to memory[0, capacity), which belongs to the
  // caller and must outlive the writing; drops the contents. A reservation
  // that does not fit what is left goes to memory of the buffer's own, whose
  // bytes Settle() moves behind the others. Nothing is ever written at or
  // beyond memory + capacity.
  void WriteInto(char* memory, std::size_t capacity) noexcept;
  // Caller mode: moves the bytes held apart into the caller's memory. False,
  // writing nothing more, when they do not fit.
  bool Settle() noexcept;
  Mode GetMode() const noexcept { return mode_; }

  const char* data() const noexcept { return data_; }
  // The bytes held where data() points; in Count mode only the last few.
  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return size_ == 0 && before_ == 0; }
  // All bytes written since the buffer was made, cleared or switched.
  std::size_t Total() const noexcept { return before_ + size_; }
  std::string_view View() const noexcept { return {data_, size_}; }
  std::string ToString() const { return std::string(View()); }

  // Drops the contents and keeps the memory.
  void Clear() noexcept;
  // Drops what was written after the first total bytes; total <= Total().
  void DropAfter(std::size_t total) noexcept {
    if (total >= before_) {
      size_ = total - before_;
      return;
    }
    // Counted only, or in the caller's memory: what follows them goes on from there.
    before_ = total;
    size_ = 0;
  }

  // A writer may reserve up to this many bytes more than it then commits.
  static constexpr std::size_t kReserveSlack = 64;
  // From now on a growth that would take the buffer past limit bytes, more
  // than the slack of a reservation, raises std::length_error with the text
  // kOutputTooLong: the output is refused while it is written, not once it
  // is whole. A size between limit and limit + kReserveSlack is left for
  // the owner to refuse. In every mode the limit applies to Total().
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
  // n bytes that are counted without being looked at; Count mode only,
  // where it stands for an Append of any n bytes. Inline: a size query
  // counts a segment's bytes once or twice.
  void CountBytes(std::size_t n) {
    CheckLimit(n);
    before_ += n;
    // The window's room stays within the limit.
    capacity_ = std::min(capacity_, limit_ + kReserveSlack - before_);
  }

  void swap(ByteBuffer& other) noexcept;

 private:
  void Grow(std::size_t n);
  void CheckLimit(std::size_t n) const {
    // limit_ is at most a quarter of the address space: this cannot overflow.
    const std::size_t most = limit_ + kReserveSlack;
    if (n > most - std::min(Total(), most)) [[unlikely]]
      RefuseLength();
  }
  [[noreturn]] static void RefuseLength();
  void Release() noexcept;

  char* data_ = nullptr;  // where bytes go now: owned, or the caller's
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  // Bytes written before data_: counted and dropped (Count), or in the
  // caller's memory ahead of the bytes held apart (Caller).
  std::size_t before_ = 0;
  std::size_t window_ = 0;  // Count mode: the bytes allocated for the window
  Mode mode_ = Mode::Keep;
  char* caller_ = nullptr;  // Caller mode
  std::size_t callerCapacity_ = 0;
  static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1) / 4;
  std::size_t limit_ = kNoLimit;
};

}  // namespace x12
