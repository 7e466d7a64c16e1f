// How the X12 writer reads the member names of a translation JSON: the
// segment tag before the first "_", the element position after it.
#pragma once

#include <array>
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
  [[gnu::always_inline]] static std::int32_t GetCheckedPosition(std::string_view name, const char* readableEnd) {
    std::int32_t position;
    if (!PlainPosition(name, readableEnd, position)) position = GetElementPosition(name);
    if (position < 1 || position > kMaxElementPosition) [[unlikely]]
      RefusePosition(name);
    return position;
  }
  static std::int32_t GetCheckedPosition(std::string_view name) {
    return GetCheckedPosition(name, name.data() + name.size());
  }
  // A position that no usual name has: far above any the writer counts
  // from, so that a run's one test of the position refuses it.
  static constexpr std::uint32_t kNoDigit = 0x10000;
  // The shape of the usual name, whose first "_" (underscore, null when it
  // has none) a scan has found: one or two bytes after that "_", not its
  // first byte. False for any other name, which GetCheckedPosition reads or
  // refuses. The position is then 0 to 99 when those bytes are digits, and
  // kNoDigit or more when they are not; the caller refuses those and 0.
  [[gnu::always_inline]] static bool UsualPosition(std::string_view name, const char* underscore,
                                                   std::uint32_t& position) noexcept {
    const char* const s = name.data();
    const std::size_t n = name.size();
    // No branch on whether there is a "_" and where: the bytes before it
    // are as many as the address tells, which without one is so far off
    // that the bytes after it are not one or two. The two bytes before
    // the name (its quotation mark and the ',' or '{' before that) may be
    // read.
    const std::size_t before = reinterpret_cast<std::uintptr_t>(underscore) - reinterpret_cast<std::uintptr_t>(s);
    const std::size_t two = n - before - 2;  // 1 for two bytes, 0 for one
    const std::uint32_t last = kDigitValue[static_cast<unsigned char>(s[n - 1])];
    // With one digit, the byte before it is the "_", which counts for
    // nothing: one digit or two varies from member to member, so no branch
    // on which.
    const std::uint32_t tens = kDigitValue[static_cast<unsigned char>(s[n - 2])];
    position = static_cast<std::uint32_t>(tens * two) * 10 + last;
    return before != 0 && two <= 1;
  }

 private:
  [[noreturn]] static void RefusePosition(std::string_view name);

  // A digit's value, kNoDigit for any other byte.
  static constexpr std::array<std::uint32_t, 256> kDigitValue = [] {
    std::array<std::uint32_t, 256> values{};
    for (unsigned b = 0; b < 256; ++b) values[b] = b - '0' <= 9 ? b - '0' : kNoDigit;
    return values;
  }();

  // The usual name, read without a loop: one or two digits at its end after
  // a "_" that is its first. False for any other name, which
  // GetElementPosition reads.
  [[gnu::always_inline]] static bool PlainPosition(std::string_view name, const char* readableEnd,
                                                   std::int32_t& position) noexcept {
    const char* const s = name.data();
    const std::size_t n = name.size();
    if (n < 3) return false;
    const unsigned last = static_cast<unsigned char>(s[n - 1]) - unsigned{'0'};
    const unsigned tens = static_cast<unsigned char>(s[n - 2]) - unsigned{'0'};
    const bool two = tens <= 9;
    const std::size_t underscore = n - 2 - std::size_t{two};
    if (last > 9 || underscore == 0 || s[underscore] != '_' || HasUnderscore(s, underscore, readableEnd))
      return false;
    position = static_cast<std::int32_t>(two ? tens * 10 + last : last);
    return true;
  }
  // Whether the n bytes at s hold a "_"; reads no byte at or beyond
  // readableEnd.
  [[gnu::always_inline]] static bool HasUnderscore(const char* s, std::size_t n, const char* readableEnd) noexcept {
#if defined(__SSE2__)
    const __m128i underscore = _mm_set1_epi8('_');
    const auto found = [&](const char* at) {
      return static_cast<unsigned>(_mm_movemask_epi8(
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), underscore)));
    };
    std::size_t at = 0;
    for (; n - at > 16 && readableEnd - (s + at) >= 16; at += 16)
      if (found(s + at) != 0) return true;
    if (n - at <= 16 && readableEnd - (s + at) >= 16) return (found(s + at) & ((1u << (n - at)) - 1)) != 0;
    s += at;
    n -= at;
#endif
    for (std::size_t i = 0; i < n; ++i)
      if (s[i] == '_') return true;
    return false;
  }
};

}  // namespace x12
