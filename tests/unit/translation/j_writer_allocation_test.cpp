// Writing a segment's JSON runs for every segment: once the writer is warm
// it must not allocate. This program's operator new counts allocations
// while a test asks it to. (Byte buffers grow through realloc, amortised
// over the document, and are not counted.)
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "j_writer_po850.h"
#include "j_writer_test_util.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // this file defines the pair

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// Every form goes through malloc and free, so that code in other libraries
// pairs its allocations with this program's deallocations.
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

using namespace testing;

struct Prepared {
  std::string text;
  std::int32_t ordinal;
  std::optional<std::string_view> loopId;
  bool st;
};

// One transaction set with every kind of member: loops nested two deep,
// repeating segments, elements and composites.
std::vector<Prepared> OneSet(const FSet& model) {
  const std::vector<Seg> segments = {kStSeg,
                                     {kBeg, kBegName},
                                     {"PER*IC*JOHN*TE*555^666", "PER_AdministrativeCommunicationsContact"},
                                     {"N1*ST*NAME*92*1", "N1_Name"},
                                     {"N3*A*B", "N3_AddressInformation"},
                                     {"N3*C", "N3_AddressInformation"},
                                     {"N1*BT*O'NAME & CO", "N1_Name"},
                                     {"PO1*1*2*EA*3*BP*X", "PO1_BaselineItemData"},
                                     {"PID*F*DESC", "PID_ProductItemDescription"},
                                     {"MEA*PD*WT*5*EA:1:2", "MEA_Measurements"},
                                     {"MEA*PD*HT*7", "MEA_Measurements"},
                                     {"PID*F*MORE", "PID_ProductItemDescription"},
                                     {"PO1*2*1", "PO1_BaselineItemData"},
                                     {"CTT*2*3", "CTT_TransactionTotals"},
                                     kSeSeg};
  std::vector<Prepared> out;
  for (const Seg& s : segments) {
    const std::int32_t ordinal = OrdinalOf(model, s);
    out.push_back({s.text, ordinal, model.GetParentLoopId(ordinal), s.text.rfind("ST*", 0) == 0});
  }
  return out;
}

TEST(JWriterAllocation, WarmWriterDoesNotAllocatePerSegment) {
  const auto model = MergedModel("po850.json");
  const std::string key = OnlyMessageKey(*model);
  const std::vector<Prepared> set = OneSet(*model);
  const std::int32_t isa = OrdinalOf(*model, kIsaSeg), gs = OrdinalOf(*model, kGsSeg);
  const std::optional<Splitter> splitters[] = {std::nullopt, Splitter("ST", 0), Splitter("PID", 2)};
  for (const auto& splitter : splitters) {
    SCOPED_TRACE(splitter ? *splitter->SegmentId : "no split");
    JWriter writer(StarSeparators(), splitter);
    writer.WriteStartArray();
    writer.WriteX12(kIsaSeg.text, isa, *model, std::nullopt, std::nullopt);
    writer.WriteX12(kGs, gs, *model, std::nullopt, std::nullopt);
    const auto writeSets = [&](int count) {
      std::size_t pieces = 0;
      for (int n = 0; n < count; ++n)
        for (const Prepared& p : set) {
          writer.WriteX12(p.text, p.ordinal, *model, p.loopId,
                          p.st ? std::optional<std::string_view>(key) : std::nullopt);
          pieces += writer.Result().empty() ? 0 : 1;
        }
      return pieces;
    };
    writeSets(3);  // warm: level tables, member sets, buffers
    allocations = 0;
    counting = true;
    const std::size_t pieces = writeSets(200);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(pieces, !splitter ? 0u : *splitter->SegmentId == "ST" ? 200u : 400u);
    writer.End();
    EXPECT_TRUE(IsValidJson(writer.Result()));
  }
}

}  // namespace
}  // namespace x12
