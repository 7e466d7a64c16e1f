// How the JSON writer copies learnt names and clean values into room it has
// made sure of, in whole blocks of 16 bytes and with no branch on whether a
// value is there; and where the component separators of a segment are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "translation/json_escape.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace x12::member_copy {

// A learnt name, its comma in front: three blocks of 16 bytes, whatever its
// length (the names are followed by readable bytes), the rest of a longer one.
inline char* CopyName(char* out, const char* name, std::size_t size) noexcept {
  std::memcpy(out, name, 16);
  std::memcpy(out + 16, name + 16, 16);
  std::memcpy(out + 32, name + 32, 16);
  if (size > 48) [[unlikely]]
    json_escape::CopyText(out + 48, name + 48, size - 48);
  return out + size;
}

// A value of the segment (of end bytes): one block of 16 bytes when it is
// no longer and the block stays inside the segment; one near the end is
// taken from the segment's last 16 bytes, shifted, with no branch on its
// length.
inline char* CopyValue(char* out, const char* segment, std::size_t start, std::size_t size,
                       std::size_t end) noexcept {
  if (start + 16 <= end) [[likely]] {
    std::memcpy(out, segment + start, 16);
    if (size > 16) [[unlikely]]
      json_escape::CopyText(out + 16, segment + start + 16, size - 16);
    return out + size;
  }
#if defined(__SIZEOF_INT128__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (end >= 16) {
    unsigned __int128 last;
    std::memcpy(&last, segment + end - 16, 16);
    // The value starts 1 to 16 bytes into the last block (16: it is empty).
    const std::size_t shift = 8 * (start + 16 - end);
    last = shift < 128 ? last >> shift : 0;
    std::memcpy(out, &last, 16);
    return out + size;
  }
#endif
  return json_escape::CopyText(out, segment + start, size);
}

// Bytes followed by at least 48 readable ones: three blocks of 16 unless
// they are longer.
inline char* CopyPadded(char* out, const char* in, std::size_t size) noexcept {
  if (size > 48) [[unlikely]]
    return json_escape::CopyText(out, in, size);
  std::memcpy(out, in, 16);
  std::memcpy(out + 16, in + 16, 16);
  std::memcpy(out + 32, in + 32, 16);
  return out + size;
}

// A member of simple value at p: its name (the comma dropped while any is
// false), quotes and the value segment[start, start + length). An empty
// value is written too and then written over: p moves on only past a value
// that is there, which sets any.
inline char* PutMember(char* p, const char* name, std::size_t nameSize, const char* segment, std::size_t start,
                       std::size_t length, std::size_t end, bool& any) noexcept {
  const std::size_t skip = any ? 0 : 1;
  char* q = CopyName(p, name + skip, nameSize - skip);
  *q++ = '"';
  q = CopyValue(q, segment, start, length, end);
  *q++ = '"';
  const bool present = length != 0;
  any = any || present;
  return p + (static_cast<std::size_t>(q - p) & (std::size_t{0} - present));
}

// The offsets of a segment's bytes equal to one separator, up to kMax of them.
struct SeparatorStops {
  static constexpr std::size_t kMax = 256;
  std::uint32_t At[kMax];
  std::size_t Count = 0;
  bool Complete = false;  // all of them are here
};

inline void FindStops(std::string_view segment, char separator, SeparatorStops& stops) noexcept {
  const auto* s = reinterpret_cast<const unsigned char*>(segment.data());
  const std::size_t n = segment.size();
  std::size_t count = 0;
  const auto take = [&](unsigned bits, std::size_t base) {
    for (; bits != 0 && count < SeparatorStops::kMax; bits &= bits - 1)
      stops.At[count++] = static_cast<std::uint32_t>(base + static_cast<std::size_t>(__builtin_ctz(bits)));
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i sep = _mm_set1_epi8(separator);
  const auto bitsAt = [&](std::size_t at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, sep)));
  };
  for (; i + 16 <= n; i += 16) take(bitsAt(i), i);
  if (i < n && n >= 16) {
    // The last block overlaps bytes already looked at; only the others count.
    const std::size_t base = n - 16;
    take(bitsAt(base) & (0xFFFFu << (i - base)), base);
    i = n;
  }
#endif
  for (; i < n && count < SeparatorStops::kMax; ++i)
    if (s[i] == static_cast<unsigned char>(separator)) stops.At[count++] = static_cast<std::uint32_t>(i);
  stops.Count = count;
  stops.Complete = count < SeparatorStops::kMax;
}

}  // namespace x12::member_copy
