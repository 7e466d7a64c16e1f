// Which bytes the translation JSON writes with an escape, found sixteen at a
// time, and a copy of short texts; shared by the streaming writer and the
// JSON writer's planned segments.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace x12::json_escape {

// Printable ASCII is written as is, except eight characters that could be
// taken for markup or quoting by a consumer of the document.
constexpr std::array<bool, 256> MakeSafeTable() {
  std::array<bool, 256> safe{};
  for (int c = 0x20; c <= 0x7E; ++c) safe[c] = true;
  for (unsigned char c : {'"', '&', '\'', '+', '<', '>', '\\', '`'}) safe[c] = false;
  return safe;
}
inline constexpr std::array<bool, 256> kSafe = MakeSafeTable();

#if defined(__SSE2__)
// Bit k set when byte k of v needs escaping: the kSafe table, sixteen bytes
// at a time.
inline unsigned UnsafeMask(__m128i v) noexcept {
  const auto is = [](__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
  // Controls, DEL and every byte of 0x80 and up: one added (wrapping), they
  // are the signed bytes below 0x21.
  const __m128i outside = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(1)), _mm_set1_epi8(0x21));
  // & and ', < and > differ in one bit each.
  const __m128i pairs = _mm_or_si128(is(_mm_or_si128(v, _mm_set1_epi8(1)), '\''),
                                     is(_mm_or_si128(v, _mm_set1_epi8(2)), '>'));
  const __m128i singles = _mm_or_si128(_mm_or_si128(is(v, '"'), is(v, '+')), _mm_or_si128(is(v, '\\'), is(v, '`')));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(outside, _mm_or_si128(pairs, singles))));
}

inline __m128i Load64(const unsigned char* p) noexcept {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

inline __m128i Load32(const unsigned char* p) noexcept {
  int v;
  std::memcpy(&v, p, sizeof v);
  return _mm_cvtsi32_si128(v);
}
#endif

// Index of the first byte of s[from, n) that needs escaping, or n. Element
// values are mostly short, so short tails are checked with overlapping loads
// that stay inside [from, n) rather than byte by byte.
inline std::size_t FindUnsafe(const unsigned char* s, std::size_t from, std::size_t n) noexcept {
  std::size_t i = from;
#if defined(__SSE2__)
  if (n - i >= 16) {
    for (; i + 16 <= n; i += 16) {
      const unsigned mask = UnsafeMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
      if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
    if (i == n) return n;
    // The last block overlaps bytes already found safe.
    const std::size_t last = n - 16;
    const unsigned mask = UnsafeMask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + last)));
    return mask != 0 ? last + static_cast<std::size_t>(__builtin_ctz(mask)) : n;
  }
  if (n - i >= 8) {
    const std::size_t tail = n - 8;
    const unsigned mask = UnsafeMask(_mm_unpacklo_epi64(Load64(s + i), Load64(s + tail)));
    if ((mask & 0xFF) != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    return mask != 0 ? tail + static_cast<std::size_t>(__builtin_ctz(mask >> 8)) : n;
  }
  if (n - i >= 4) {
    const std::size_t tail = n - 4;
    // Only the low 8 bytes are loaded; the zero bytes above them do not count.
    const unsigned mask = UnsafeMask(_mm_unpacklo_epi32(Load32(s + i), Load32(s + tail))) & 0xFF;
    if ((mask & 0xF) != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    return mask != 0 ? tail + static_cast<std::size_t>(__builtin_ctz(mask >> 4)) : n;
  }
#endif
  while (i < n && kSafe[s[i]]) ++i;
  return i;
}

// Copies a short text (a member name, an element value) without a call of
// memcpy, which costs more than the copy; reads and writes exactly n bytes.
inline char* CopyText(char* out, const char* in, std::size_t n) noexcept {
  if (n <= 16) {
    if (n >= 8) {
      std::uint64_t head, tail;
      std::memcpy(&head, in, 8);
      std::memcpy(&tail, in + n - 8, 8);
      std::memcpy(out, &head, 8);
      std::memcpy(out + n - 8, &tail, 8);
    } else if (n >= 4) {
      std::uint32_t head, tail;
      std::memcpy(&head, in, 4);
      std::memcpy(&tail, in + n - 4, 4);
      std::memcpy(out, &head, 4);
      std::memcpy(out + n - 4, &tail, 4);
    } else if (n >= 2) {
      std::uint16_t head, tail;
      std::memcpy(&head, in, 2);
      std::memcpy(&tail, in + n - 2, 2);
      std::memcpy(out, &head, 2);
      std::memcpy(out + n - 2, &tail, 2);
    } else if (n == 1) {
      *out = *in;
    }
    return out + n;
  }
#if defined(__SSE2__)
  if (n <= 32) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), head);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), tail);
    return out + n;
  }
  if (n <= 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 32), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), d);
    return out + n;
  }
#endif
  std::memcpy(out, in, n);
  return out + n;
}

}  // namespace x12::json_escape
