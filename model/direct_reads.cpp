#include "model/direct_reads.h"

#include <simdjson.h>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace x12 {
namespace {

// The number of ASCII digits that eight bytes start with.
inline unsigned LeadingDigits(std::uint64_t bytes) noexcept {
  const std::uint64_t a = bytes ^ 0x3030303030303030u;  // a digit's byte becomes 0 to 9
  // Per byte, with no carry into the next: its top bit set unless it is 0 to 9.
  const std::uint64_t stops = (a | ((a & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u)) & 0x8080808080808080u;
  return stops == 0 ? 8u : static_cast<unsigned>(__builtin_ctzll(stops)) / 8;
}

// The value of the first count (1 to 8) digits of eight bytes, in three multiplications.
inline std::uint64_t DigitsValue(std::uint64_t bytes, unsigned count) noexcept {
  bytes <<= 64 - 8 * count;  // the digits at the top, zero bytes (zero digits) before them
  bytes = (bytes & 0x0F0F0F0F0F0F0F0Fu) * 2561 >> 8;
  bytes = (bytes & 0x00FF00FF00FF00FFu) * 6553601 >> 16;
  return (bytes & 0x0000FFFF0000FFFFu) * 42949672960001u >> 32;
}

}  // namespace

bool DirectReads::Readable(std::string_view json) noexcept {
  return json.size() <= simdjson::SIMDJSON_MAXSIZE_BYTES - simdjson::SIMDJSON_PADDING &&
         simdjson::validate_utf8(json.data(), json.size());
}

std::int32_t DirectReads::Int(Value c) {
  const char first = Next(c);
  const char* p = c->At;
  const char* const end = c->End;
  const bool negative = first == '-';
  if (negative) ++p;
  std::uint64_t v = 0;
  if (end - p >= 8) {
    // Eight bytes at a time: nearly every number and the byte after it.
    std::uint64_t bytes;
    std::memcpy(&bytes, p, 8);
    const unsigned count = LeadingDigits(bytes);
    if (count == 0 || (*p == '0' && count > 1)) throw GiveWay{};  // no digit, or a leading zero
    v = DigitsValue(bytes, count);
    p += count;
    if (count < 8) {
      // The byte after the digits is one of the eight, and no digit; seven
      // digits are in range.
      const char after = static_cast<char>(bytes >> (8 * count));
      if (after == '.' || (after | 0x20) == 'e') throw GiveWay{};
      c->At = p;
      return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v)) : static_cast<std::int32_t>(v);
    }
    for (int more = 0; p != end && *p >= '0' && *p <= '9'; ++p) {
      if (++more > 2) throw GiveWay{};  // eleven digits are past the 32-bit range already
      v = v * 10 + static_cast<std::uint64_t>(*p - '0');
    }
  } else {
    if (p == end || *p < '0' || *p > '9') throw GiveWay{};
    if (*p == '0') {
      ++p;  // a digit after it is caught below
    } else {
      for (int digits = 0; p != end && *p >= '0' && *p <= '9'; ++p) {
        if (++digits > 10) throw GiveWay{};
        v = v * 10 + static_cast<std::uint64_t>(*p - '0');
      }
    }
  }
  // A fraction, an exponent or a leading zero make it another number.
  if (p == end || *p == '.' || (*p | 0x20) == 'e' || (*p >= '0' && *p <= '9')) throw GiveWay{};
  if (v > (negative ? 2147483648u : 2147483647u)) throw GiveWay{};
  c->At = p;
  return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v)) : static_cast<std::int32_t>(v);
}

std::string_view DirectReads::String(Value c) {
  if (Next(c) != '"') throw GiveWay{};
  const char* const start = c->At + 1;
  const char* p = start;
  const char* const end = c->End;
  // Up to the closing quote; an escape or a control byte gives way.
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x1F);
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                     _mm_cmpeq_epi8(_mm_max_epu8(bytes, control), control))));
    if (stops == 0) continue;
    p += __builtin_ctz(stops);
    if (*p != '"') throw GiveWay{};
    c->At = p + 1;
    return {start, static_cast<std::size_t>(p - start)};
  }
#endif
  while (p != end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 0x20) ++p;
  if (p == end || *p != '"') throw GiveWay{};
  c->At = p + 1;
  return {start, static_cast<std::size_t>(p - start)};
}

}  // namespace x12
