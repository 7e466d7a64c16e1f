#include "translation/byte_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

#include "translation/output_limit.h"

namespace x12 {

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      limit_(other.limit_) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  ByteBuffer moved(std::move(other));
  swap(moved);
  return *this;
}

ByteBuffer::~ByteBuffer() { std::free(data_); }

void ByteBuffer::swap(ByteBuffer& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
  std::swap(limit_, other.limit_);
}

void ByteBuffer::Grow(std::size_t n) {
  // limit_ is at most a quarter of the address space: this cannot overflow.
  const std::size_t most = limit_ + kReserveSlack;
  if (n > most - std::min(size_, most)) throw std::length_error(kOutputTooLong);
  const std::size_t needed = size_ + n;
  std::size_t next = capacity_ < 256 ? 256 : capacity_;
  while (next < needed) next = next > most / 2 ? most : next * 2;
  next = std::min(next, most);
  // realloc keeps the bytes and, for large buffers, can move pages instead of copying.
  void* grown = std::realloc(data_, next);
  if (grown == nullptr) throw std::bad_alloc();
  data_ = static_cast<char*>(grown);
  capacity_ = next;
}

}  // namespace x12
