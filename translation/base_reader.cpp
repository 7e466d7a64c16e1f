#include "translation/base_reader.h"

#include <array>
#include <cstring>
#include <utility>

#if X12_WIDE_SCAN
#include <immintrin.h>
#endif

#include "model/failures.h"
#include "model/unicode_text.h"
#include "translation/input_decoder.h"

namespace x12 {

BaseReader::BaseReader(std::optional<std::string_view> ediStream, std::optional<TextEncoding> encoding,
                       std::optional<std::int32_t> bufferSize, std::optional<x12::Separators> separators) {
  if (!ediStream) throw ArgumentError("ediStream");
  // text_ may view decoded_, so that string must stay unchanged as long as segments are in use.
  text_ = InputDecoder::Decode(*ediStream, encoding.value_or(TextEncoding::Utf8), decoded_);
  // The size can only be raised: 4096 is taken, while 512 or a negative number leaves 1024.
  if (bufferSize && *bufferSize > kDefaultBufferSize) bufferLength_ = *bufferSize;
  if (separators) SetSeparators(*separators);
}

void BaseReader::Dispose() {
  text_ = {};
  position_ = 0;
  maskStart_ = kNoMask;
  decoded_ = std::string();
}

void BaseReader::EnsureSeparators() {
  if (!separators_) SetSeparators(ReadSeparators());
}

void BaseReader::SetSeparators(const x12::Separators& separators) {
  separators_ = separators;
  // Length 0 keeps ReadSegment off its inline path, so an absent terminator ends in the
  // ArgumentError of ReadSegmentSlow.
  terminatorLength_ = 0;
  // The cached mask marks positions of the previous terminator byte and would give false hits for
  // a new one.
  maskStart_ = kNoMask;
  if (separators.Segment) {
    const text::Utf8Char bytes = text::EncodeUtf8(*separators.Segment);
    std::memcpy(terminator_, bytes.bytes, bytes.size);
    terminatorLength_ = bytes.size;
  }
}

// Needs from <= size and a terminator of at least one byte; ReadSegmentSlow checks both before it
// calls.
std::size_t BaseReader::FindTerminator(std::size_t from) const noexcept {
  const char* base = text_.data();
  const std::size_t size = text_.size();
  if (terminatorLength_ == 1) {
    const void* hit = std::memchr(base + from, terminator_[0], size - from);
    return hit ? static_cast<const char*>(hit) - base : std::string_view::npos;
  }
  // A multi-byte terminator: find its lead byte, then compare the rest. A lead
  // byte never occurs inside another character, so a match is a whole one.
  while (from + terminatorLength_ <= size) {
    const void* hit = std::memchr(base + from, terminator_[0], size - from);
    if (!hit) break;
    const std::size_t at = static_cast<const char*>(hit) - base;
    // Too few bytes remain for a whole terminator here, and a later lead byte would have fewer
    // still.
    if (at + terminatorLength_ > size) break;
    if (std::memcmp(base + at + 1, terminator_ + 1, terminatorLength_ - 1) == 0) return at;
    from = at + 1;
  }
  return std::string_view::npos;
}

// Most segments start with a printable ASCII tag; only others need decoding.
std::string_view BaseReader::TrimLeadingWhiteSpace(std::string_view segment) noexcept {
  if (!segment.empty()) {
    const auto first = static_cast<unsigned char>(segment.front());
    if (first > ' ' && first < 0x80) return segment;
  }
  return text::TrimStartWhiteSpace(segment);
}

std::optional<std::string_view> BaseReader::ReadSegmentSlow() {
  if (!separators_) throw ArgumentError("Separators");
  if (!separators_->Segment) throw ArgumentError("Separators.Segment");
  const std::size_t size = text_.size();
  if (position_ >= size) return std::nullopt;

  const std::size_t start = position_;
  const std::size_t end = FindTerminator(start);
  if (end == std::string_view::npos) {
    // A final segment without a terminator; may be empty after trimming.
    position_ = size;
    return TrimLeadingWhiteSpace(text_.substr(start));
  }
  position_ = end + terminatorLength_;
  const char* base = text_.data();
  while (position_ < size && (base[position_] == '\r' || base[position_] == '\n')) ++position_;
  return TrimLeadingWhiteSpace(text_.substr(start, end - start));
}

#if X12_WIDE_SCAN
bool BaseReader::WideScanAvailable() noexcept {
  static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
  return available;
}

namespace {

// The bytes that need a JSON escape (json_escape::kSafe), 32 at a time:
// each low and high half-byte looks up the classes of bytes it can belong to,
// and a byte is unsafe when the two share one. Classes: every byte of a
// control or non-ASCII high half, then "&'+ of 0x2_, <> of 0x3_, \ of 0x5_,
// ` of 0x6_ and DEL of 0x7_.
struct UnsafeTables {
  __m256i Low, High, Nibble;
};

constexpr char kAll = 1, k2 = 2, k3 = 4, k5 = 8, k6 = 16, k7 = 32;
constexpr char LowClasses(int i) {
  return static_cast<char>(kAll | (i == 2 || i == 6 || i == 7 || i == 0xB ? k2 : 0) | (i == 0xC || i == 0xE ? k3 : 0) |
                           (i == 0xC ? k5 : 0) | (i == 0 ? k6 : 0) | (i == 0xF ? k7 : 0));
}
constexpr char HighClasses(int i) {
  return i < 2 || i >= 8 ? kAll : i == 2 ? k2 : i == 3 ? k3 : i == 5 ? k5 : i == 6 ? k6 : i == 7 ? k7 : 0;
}
template <char (*Of)(int), std::size_t... I>
constexpr std::array<char, 16> ClassTable(std::index_sequence<I...>) {
  return {Of(static_cast<int>(I))...};
}
alignas(16) constexpr std::array<char, 16> kLowClasses = ClassTable<LowClasses>(std::make_index_sequence<16>());
alignas(16) constexpr std::array<char, 16> kHighClasses = ClassTable<HighClasses>(std::make_index_sequence<16>());

[[gnu::target("avx2")]] inline UnsafeTables MakeUnsafeTables() noexcept {
  const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(kLowClasses.data()));
  const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(kHighClasses.data()));
  return {_mm256_broadcastsi128_si256(low), _mm256_broadcastsi128_si256(high), _mm256_set1_epi8(0x0F)};
}

// Bytes of v that are safe: 0xFF, others 0.
[[gnu::target("avx2")]] inline __m256i WideSafe(__m256i v, const UnsafeTables& t) noexcept {
  const __m256i low = _mm256_shuffle_epi8(t.Low, _mm256_and_si256(v, t.Nibble));
  const __m256i high = _mm256_shuffle_epi8(t.High, _mm256_and_si256(_mm256_srli_epi16(v, 4), t.Nibble));
  return _mm256_cmpeq_epi8(_mm256_and_si256(low, high), _mm256_setzero_si256());
}

[[gnu::target("avx2")]] inline std::uint64_t Bits(__m256i low, __m256i high) noexcept {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

}  // namespace

template <bool Scan>
[[gnu::target("avx2,bmi")]] std::optional<std::string_view> BaseReader::ReadWindowsWide(char separator, char repetition,
                                                                                       SegmentCut& cut,
                                                                                       bool& cutMade) {
  const std::size_t start = position_, size = text_.size();
  const __m256i terminator = _mm256_set1_epi8(terminator_[0]), element = _mm256_set1_epi8(separator);
  const __m256i repeat = _mm256_set1_epi8(repetition);
  const UnsafeTables tables = MakeUnsafeTables();
  WindowScan scan;
  // Up to 256 bytes: a segment of more than 128 (a claim's few long ones)
  // is not worth a second search and cut.
  for (std::size_t offset = 0; offset < 256 && size - start - offset >= 64; offset += 64) {
    const char* const p = text_.data() + start + offset;
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    WindowBits w;
    w.Ends = Bits(_mm256_cmpeq_epi8(low, terminator), _mm256_cmpeq_epi8(high, terminator));
    w.Cuts = Bits(_mm256_cmpeq_epi8(low, element), _mm256_cmpeq_epi8(high, element));
    w.Unsafe = ~Bits(WideSafe(low, tables), WideSafe(high, tables));
    if constexpr (Scan) {
      w.Highs = Bits(low, high);
      w.Repeats = Bits(_mm256_cmpeq_epi8(low, repeat), _mm256_cmpeq_epi8(high, repeat));
    }
    if (TakeWindow(w, offset, scan, cut)) return TakeSegment<Scan>(scan, separator != repetition, cut, cutMade);
  }
  return ReadSegment();
}

template std::optional<std::string_view> BaseReader::ReadWindowsWide<false>(char, char, SegmentCut&, bool&);
template std::optional<std::string_view> BaseReader::ReadWindowsWide<true>(char, char, SegmentCut&, bool&);
#else
bool BaseReader::WideScanAvailable() noexcept { return false; }
#endif

}  // namespace x12
