/*
 * Manages a malloc-style block that has one owner at a time: moves empty the source, and Grow
 * enlarges the block through realloc.
 */
#include "translation/byte_buffer.h"

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <utility>

namespace x12 {

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  // The temporary takes over the old block and frees it on return; on self-assignment the swap
  // hands the contents back.
  ByteBuffer moved(std::move(other));
  swap(moved);
  return *this;
}

ByteBuffer::~ByteBuffer() { std::free(data_); }

void ByteBuffer::swap(ByteBuffer& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
}

void ByteBuffer::Grow(std::size_t n) {
  constexpr std::size_t kMax = static_cast<std::size_t>(-1) / 2;
  if (n > kMax - size_) throw std::length_error("ByteBuffer too large");
  const std::size_t needed = size_ + n;
  // Doubles from at least 256: with 250 bytes held and 300 more wanted, 256 becomes 1024.
  std::size_t next = capacity_ < 256 ? 256 : capacity_;
  while (next < needed) next = next > kMax / 2 ? kMax : next * 2;
  // realloc keeps the bytes and, for large buffers, can move pages instead of copying.
  void* grown = std::realloc(data_, next);
  // A failed realloc leaves the old block valid, so data_ is replaced only after this test.
  if (grown == nullptr) throw std::bad_alloc();
  data_ = static_cast<char*>(grown);
  capacity_ = next;
}

}  // namespace x12
