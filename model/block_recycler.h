// Large blocks of memory kept on the thread that freed them and handed out
// again there: a table the size of a large model's terms is built on every
// bind and every merge, and would otherwise be written into fresh pages
// (one fault per page) each time. Holds memory only, never content.
#pragma once

#include <cstddef>
#include <new>

namespace x12 {

class BlockRecycler {
 public:
  static void* Allocate(std::size_t bytes);
  static void Deallocate(void* block, std::size_t bytes) noexcept;
};

// An allocator over BlockRecycler for the vectors of large tables.
template <class T>
struct RecycledAllocator {
  using value_type = T;
  RecycledAllocator() noexcept = default;
  template <class U>
  RecycledAllocator(const RecycledAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / 2 / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(BlockRecycler::Allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { BlockRecycler::Deallocate(p, n * sizeof(T)); }
  template <class U>
  friend bool operator==(const RecycledAllocator&, const RecycledAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace x12
