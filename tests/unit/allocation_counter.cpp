/*
 * Replaces the global operator new and delete so that tests can count allocations. Each new form
 * goes through Allocate or AllocateAligned, which add to the counter while counting is on; the
 * delete forms only free. A test resets the counter, starts counting, runs its code, stops and
 * reads the total. The flag and counter are shared by all threads, so allocations made by other
 * threads meanwhile are included.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // this file defines the pair

namespace {
// Both atomics are constant-initialized, so they are ready for allocations made by static
// constructors before main.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// Every form goes through malloc and free, so that code in other libraries
// pairs its allocations with this program's deallocations.
void* Allocate(std::size_t size) noexcept {
  // Relaxed order is enough because no other data depends on the counter. The request is counted
  // before malloc runs, so a failed one counts too.
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which OrThrow would take for a failure, while operator new must
  // give a non-null pointer even for size zero.
  return std::malloc(size ? size : 1);
}
void* AllocateAligned(std::size_t size, std::align_val_t align) noexcept {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  const auto a = static_cast<std::size_t>(align);
  // The size is rounded up to a multiple of the alignment, as aligned_alloc asks: 40 bytes at
  // alignment 32 become 71 / 32 * 32 = 64.
  return std::aligned_alloc(a, (size + a - 1) / a * a);
}
void* OrThrow(void* p) {
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

namespace x12::testing {
void ResetAllocationCount() { allocations = 0; }
// Starting does not reset the counter, so the totals of several counted stretches add up until
// ResetAllocationCount.
void StartCountingAllocations() { counting = true; }
void StopCountingAllocations() { counting = false; }
long AllocationsCounted() { return allocations.load(); }
}  // namespace x12::testing

void* operator new(std::size_t n) { return OrThrow(Allocate(n)); }
void* operator new[](std::size_t n) { return OrThrow(Allocate(n)); }
// The nothrow forms skip OrThrow and hand a null pointer to the caller.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return OrThrow(AllocateAligned(n, a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return OrThrow(AllocateAligned(n, a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return AllocateAligned(n, a); }
// free takes memory from both malloc and aligned_alloc and ignores null, so all delete forms can
// share it and leave size and alignment unused.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
