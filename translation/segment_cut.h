// The data element separators of one segment text, found in one pass that
// also tells whether any byte of the segment needs a JSON escape: when none
// does, the writer copies its values without looking at them again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "translation/json_escape.h"

namespace x12 {

struct SegmentCut {
  static constexpr std::size_t kMaxCuts = 256;
  // Offsets of the first Count separators, then the segment's length: piece
  // k after the tag always ends at At[k + 1].
  std::uint32_t At[kMaxCuts + 1];
  std::size_t Count = 0;
  bool Clean = true;  // no byte of the segment needs escaping
  // Whether Ascii and Repetition are known: every byte of the segment is
  // below 0x80, and whether one is the repetition separator (which differs
  // from the data element separator).
  bool Scanned = false;
  bool Ascii = false;
  bool Repetition = false;
};

// Records the offsets of the first `limit` (at most kMaxCuts) bytes equal to
// separator and looks at every byte for Clean.
inline void CutSegment(std::string_view segment, char separator, std::size_t limit, SegmentCut& cut) noexcept {
  const auto* s = reinterpret_cast<const unsigned char*>(segment.data());
  const std::size_t n = segment.size();
  std::size_t count = 0;
  unsigned unsafe = 0;
  const auto take = [&](unsigned bits, std::size_t base) {
    for (; bits != 0 && count < limit; bits &= bits - 1)
      cut.At[count++] = static_cast<std::uint32_t>(base + static_cast<std::size_t>(__builtin_ctz(bits)));
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  using json_escape::UnsafeMask;
  const __m128i sep = _mm_set1_epi8(separator);
  const auto bitsOf = [&](__m128i v) { return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, sep))); };
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    unsafe |= UnsafeMask(v);
    take(bitsOf(v), i);
  }
  if (i < n && n >= 16) {
    // The last block overlaps bytes already looked at; only the others count.
    const std::size_t base = n - 16;
    const unsigned fresh = 0xFFFFu << (i - base);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + base));
    unsafe |= UnsafeMask(v) & fresh;
    take(bitsOf(v) & fresh, base);
    i = n;
  } else if (n - i >= 8) {
    // 8 to 15 bytes: two loads that overlap, the second counting only beyond the first.
    using json_escape::Load64;
    const __m128i v = _mm_unpacklo_epi64(Load64(s), Load64(s + n - 8));
    const unsigned fresh = 0xFFu | ((0xFFu << (16 - n)) & 0xFFu) << 8;
    unsafe |= UnsafeMask(v) & fresh;
    const unsigned bits = bitsOf(v) & fresh;
    take(bits & 0xFFu, 0);
    take(bits >> 8, n - 8);
    i = n;
  }
#endif
  for (; i < n; ++i) {
    if (!json_escape::kSafe[s[i]]) unsafe = 1;
    if (s[i] == static_cast<unsigned char>(separator) && count < limit) cut.At[count++] = static_cast<std::uint32_t>(i);
  }
  cut.At[count] = static_cast<std::uint32_t>(n);
  cut.Count = count;
  cut.Clean = unsafe == 0;
  cut.Scanned = false;
}

}  // namespace x12
