// How the X12 writer reads the member names of a translation JSON: the
// segment tag before the first "_", the element position after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace x12 {

struct WriterHelpers {
  // The text before the first "_"; the whole name when it has none or
  // begins with one.
  static std::string_view GetSegmentTag(std::string_view name) noexcept;
  // The 32-bit integer after the first "_" (white space around it and a
  // leading sign allowed); JsonError "Invalid element " + name otherwise.
  static std::int32_t GetElementPosition(std::string_view name);

  // Element and component positions run from 1 to this, far beyond any X12
  // segment, so that one member name adds at most this many separators.
  static constexpr std::int32_t kMaxElementPosition = 9999;
  // GetElementPosition, refusing a position outside 1..kMaxElementPosition
  // with a JsonError that names the member.
  // The same for a name followed in memory by readable bytes up to
  // readableEnd (at or after the name's end), which a search may look at.
  static std::int32_t GetCheckedPosition(std::string_view name, const char* readableEnd) {
    std::int32_t position;
    if (!PlainPosition(name, readableEnd, position)) position = GetElementPosition(name);
    if (position < 1 || position > kMaxElementPosition) [[unlikely]]
      RefusePosition(name);
    return position;
  }
  static std::int32_t GetCheckedPosition(std::string_view name) {
    return GetCheckedPosition(name, name.data() + name.size());
  }

 private:
  [[noreturn]] static void RefusePosition(std::string_view name);

  // The usual name, read in one pass: its first "_" followed by one to nine
  // digits up to its end. False for any other name, which
  // GetElementPosition reads.
  static bool PlainPosition(std::string_view name, const char* readableEnd, std::int32_t& position) noexcept {
    const char* const s = name.data();
    const std::size_t n = name.size();
    const std::size_t underscore = FirstUnderscore(s, n, readableEnd);
    if (underscore == 0 || underscore >= n - 1 || n - 1 - underscore > 9) return false;
    std::int32_t value = 0;
    for (std::size_t k = underscore + 1; k < n; ++k) {
      const unsigned digit = static_cast<unsigned char>(s[k]) - unsigned{'0'};
      if (digit > 9) return false;
      value = value * 10 + static_cast<std::int32_t>(digit);
    }
    position = value;
    return true;
  }
  // Where the first "_" of the n bytes at s is, or n; reads no byte at or
  // beyond readableEnd.
  static std::size_t FirstUnderscore(const char* s, std::size_t n, const char* readableEnd) noexcept {
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i underscore = _mm_set1_epi8('_');
    for (; at < n && readableEnd - (s + at) >= 16; at += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + at));
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, underscore)));
      if (n - at < 16) mask &= (1u << (n - at)) - 1;
      if (mask != 0) return at + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    for (; at < n; ++at)
      if (s[at] == '_') return at;
    return n;
  }
};

}  // namespace x12
