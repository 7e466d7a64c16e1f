// Matching runs for every segment: it must not allocate. This program's
// operator new counts allocations while a test asks it to.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "model/fset.h"
#include "model/segment_helper.h"
#include "model_test_util.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // this file defines the pair

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// Every form goes through malloc and free, so that code in other libraries
// pairs its allocations with this program's deallocations.
namespace {
void* Allocate(std::size_t size) noexcept {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* AllocateAligned(std::size_t size, std::align_val_t align) noexcept {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  const auto a = static_cast<std::size_t>(align);
  return std::aligned_alloc(a, (size + a - 1) / a * a);
}
void* OrThrow(void* p) {
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t n) { return OrThrow(Allocate(n)); }
void* operator new[](std::size_t n) { return OrThrow(Allocate(n)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return OrThrow(AllocateAligned(n, a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return OrThrow(AllocateAligned(n, a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return AllocateAligned(n, a); }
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

namespace x12 {
namespace {

TEST(MatchAllocationTest, MatchingAsciiSegmentsDoesNotAllocate) {
  const auto claim = testing::LoadFixture("claim837.json");
  const auto envelope = FSet::CreateInstance("X12");
  const Separators s = testing::StarSeparators();
  struct Case {
    std::int32_t candidate;
    const char* segment;
  };
  const Case cases[] = {
      {testing::OrdinalOf(*claim, "Loop_2000A"), "HL*1**20*1"},
      {testing::OrdinalOf(*claim, "Loop_2000B"), "HL*2*1*22*0"},
      {testing::OrdinalOf(*claim, "Loop_2000B"), "HL*2*1*20*0"},
      {testing::OrdinalOf(*claim, "Loop_2010AA"), "NM1*85*2*CLINIC WITH A LONG NAME*****XX*1234567893"},
      {testing::OrdinalOf(*claim, "DTP_Date"), "DTP*431*D8*20240101"},
      {testing::OrdinalOf(*claim, "DTP_Date"), "DTP*431*rd8*20240101-20240131"},
      {testing::OrdinalOf(*claim, "SE_TransactionSetTrailer"), "SE*25*0001"},
  };
  long matched = 0;
  allocations = 0;
  counting = true;
  for (int round = 0; round < 100; ++round) {
    for (const auto& c : cases) {
      const std::string_view seg(c.segment);
      matched += claim->TryMatch(seg, seg.substr(0, seg.find('*')), c.candidate, s).Matched;
    }
    std::int32_t ordinal;
    matched += envelope->TryGetFromControls("GS", ordinal);
    matched += SegmentHelper::IsCodeMatch("gf", envelope->GetCodeSet(993089498), {});
    matched += SegmentHelper::ContainsCode(envelope->GetCodeSet(993089498), "A LONG VALUE THAT IS NO CODE AT ALL");
  }
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
  EXPECT_EQ(matched, 100 * 8);
}

}  // namespace
}  // namespace x12
