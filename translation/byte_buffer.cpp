#include "translation/byte_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

#include "translation/output_limit.h"

namespace x12 {
namespace {

// The window of Count mode: small enough to stay in the cache.
constexpr std::size_t kCountWindow = 16 * 1024;

}  // namespace

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept { swap(other); }

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  // The temporary takes over the old block and frees it on return; on self-assignment the swap
  // hands the contents back.
  ByteBuffer moved(std::move(other));
  swap(moved);
  return *this;
}

ByteBuffer::~ByteBuffer() { Release(); }

void ByteBuffer::Release() noexcept {
  if (data_ != caller_) std::free(data_);
}

void ByteBuffer::swap(ByteBuffer& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
  std::swap(before_, other.before_);
  std::swap(window_, other.window_);
  std::swap(mode_, other.mode_);
  std::swap(caller_, other.caller_);
  std::swap(callerCapacity_, other.callerCapacity_);
  std::swap(limit_, other.limit_);
}

void ByteBuffer::Clear() noexcept {
  if (mode_ == Mode::Caller && data_ != caller_) {
    std::free(data_);
    data_ = caller_;
    capacity_ = callerCapacity_;
  }
  size_ = 0;
  before_ = 0;
}

void ByteBuffer::CountOnly() {
  if (mode_ == Mode::Caller) {
    Release();
    data_ = nullptr;
    capacity_ = 0;
    caller_ = nullptr;
  }
  mode_ = Mode::Count;
  window_ = capacity_;
  size_ = 0;
  before_ = 0;
}

void ByteBuffer::WriteInto(char* memory, std::size_t capacity) noexcept {
  Release();
  mode_ = Mode::Caller;
  caller_ = memory;
  callerCapacity_ = capacity;
  data_ = memory;
  capacity_ = capacity;
  window_ = 0;
  size_ = 0;
  before_ = 0;
}

bool ByteBuffer::Settle() noexcept {
  if (mode_ != Mode::Caller || data_ == caller_) return true;
  if (size_ > callerCapacity_ - before_) return false;
  if (size_ != 0) std::memcpy(caller_ + before_, data_, size_);
  std::free(data_);
  data_ = caller_;
  size_ += before_;
  before_ = 0;
  capacity_ = callerCapacity_;
  return true;
}

void ByteBuffer::RefuseLength() { throw std::length_error(kOutputTooLong); }

void ByteBuffer::Grow(std::size_t n) {
  CheckLimit(n);
  const std::size_t most = limit_ + kReserveSlack;
  if (mode_ == Mode::Count) {
    // The window starts again; only what does not fit in it needs more room.
    before_ += size_;
    size_ = 0;
    if (window_ < n || data_ == nullptr) {
      const std::size_t next = std::min(std::max(kCountWindow, n), most);
      void* grown = std::realloc(data_, next);
      if (grown == nullptr) throw std::bad_alloc();
      data_ = static_cast<char*>(grown);
      window_ = next;
    }
    // Room only up to the limit, so that a reservation past it comes here
    // and is refused as it would be in Keep mode.
    capacity_ = std::min(window_, most - before_);
    return;
  }
  if (mode_ == Mode::Caller && data_ == caller_) {
    // The caller's memory is kept for the bytes already in it; the rest is
    // held apart until Settle.
    before_ = size_;
    size_ = 0;
    data_ = nullptr;
    capacity_ = 0;
  }
  const std::size_t needed = size_ + n;
  std::size_t next = capacity_ < 256 ? 256 : capacity_;
  while (next < needed) next = next > most / 2 ? most : next * 2;
  next = std::min(next, most - std::min(before_, most));
  // realloc keeps the bytes and, for large buffers, can move pages instead of copying.
  void* grown = std::realloc(data_, next);
  if (grown == nullptr) throw std::bad_alloc();
  data_ = static_cast<char*>(grown);
  capacity_ = next;
}

}  // namespace x12
