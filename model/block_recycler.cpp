#include "model/block_recycler.h"


namespace x12 {
namespace {

// Smaller blocks come and go through the allocator as usual.
constexpr std::size_t kSmallest = 64 * 1024;
constexpr std::size_t kSlots = 8;
constexpr std::size_t kKeepBytes = 16u * 1024 * 1024;  // at most, per thread
// Each recycled block starts with its real size, so that a block handed out
// for fewer bytes than it holds can be kept again, or freed on any thread.
constexpr std::size_t kHeader = alignof(std::max_align_t);

struct Kept {
  void* Blocks[kSlots] = {};
  std::size_t Sizes[kSlots] = {};
  ~Kept();
};

thread_local bool gone = false;  // the thread's Kept was destroyed
thread_local Kept kept;

void Release(void* raw) noexcept { ::operator delete(raw); }

Kept::~Kept() {
  gone = true;
  for (void* raw : Blocks)
    if (raw) Release(raw);
}

}  // namespace

void* BlockRecycler::Allocate(std::size_t bytes) {
  if (bytes < kSmallest) return ::operator new(bytes);
  if (!gone) {
    // The smallest kept block that is large enough.
    std::size_t best = kSlots;
    for (std::size_t i = 0; i < kSlots; ++i)
      if (kept.Blocks[i] && kept.Sizes[i] >= bytes && (best == kSlots || kept.Sizes[i] < kept.Sizes[best])) best = i;
    if (best != kSlots) {
      auto* raw = static_cast<unsigned char*>(kept.Blocks[best]);
      kept.Blocks[best] = nullptr;
      kept.Sizes[best] = 0;
      return raw + kHeader;
    }
  }
  auto* raw = static_cast<unsigned char*>(::operator new(bytes + kHeader));
  *reinterpret_cast<std::size_t*>(raw) = bytes;
  return raw + kHeader;
}

void BlockRecycler::Deallocate(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes < kSmallest) {
    ::operator delete(block);
    return;
  }
  auto* raw = static_cast<unsigned char*>(block) - kHeader;
  const std::size_t size = *reinterpret_cast<std::size_t*>(raw);
  if (gone || size > kKeepBytes) return Release(raw);
  std::size_t total = size, free = kSlots, smallest = kSlots;
  for (std::size_t i = 0; i < kSlots; ++i) {
    total += kept.Sizes[i];
    if (!kept.Blocks[i])
      free = i;
    else if (smallest == kSlots || kept.Sizes[i] < kept.Sizes[smallest])
      smallest = i;
  }
  // A full set of slots gives up its smallest block for a larger one.
  std::size_t slot = free;
  if (slot == kSlots && kept.Sizes[smallest] < size) {
    total -= kept.Sizes[smallest];
    Release(kept.Blocks[smallest]);
    kept.Blocks[smallest] = nullptr;
    kept.Sizes[smallest] = 0;
    slot = smallest;
  }
  if (slot == kSlots || total > kKeepBytes) return Release(raw);
  kept.Blocks[slot] = raw;
  kept.Sizes[slot] = size;
}

}  // namespace x12
