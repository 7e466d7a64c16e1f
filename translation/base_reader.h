// Base of the X12 readers: owns the input text and the separators and cuts
// the text into segments at the segment terminator, in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// AVX2 code beside the SSE2 one, taken where the processor has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define X12_WIDE_SCAN 1
#else
#define X12_WIDE_SCAN 0
#endif

#include "model/separators.h"
#include "translation/read_options.h"
#include "translation/segment_cut.h"

namespace x12 {

class BaseReader {
 public:
  // The reader reads this many characters of the input at a time unless the
  // caller asks for more; it bounds the head in which the separators are found.
  static constexpr std::int32_t kDefaultBufferSize = 1024;

  // ediStream: the caller's bytes, read in place, which must outlive the
  // reader; none raises ArgumentError("ediStream"). Without separators the
  // derived constructor reads them (EnsureSeparators).
  explicit BaseReader(std::optional<std::string_view> ediStream,
                      std::optional<TextEncoding> encoding = std::nullopt,
                      std::optional<std::int32_t> bufferSize = std::nullopt,
                      std::optional<x12::Separators> separators = std::nullopt);
  virtual ~BaseReader() = default;
  BaseReader(const BaseReader&) = delete;
  BaseReader& operator=(const BaseReader&) = delete;

  // Releases the input; afterwards ReadSegment finds nothing more.
  virtual void Dispose();
  // Reads the separators from the head of the unread input.
  virtual x12::Separators ReadSeparators() = 0;

  // The next segment's text without its terminator and its leading white
  // space: a view into the input (or into the transcoded text). Absent at the
  // end of the input. Raises ArgumentError("Separators") without separators
  // and ArgumentError("Separators.Segment") without a terminator.
  std::optional<std::string_view> ReadSegment() {
    // The common case inline: an ASCII terminator and a segment that starts
    // with a printable ASCII character.
    if (terminatorLength_ == 1 && position_ < text_.size()) [[likely]] {
      const char* base = text_.data();
      const std::size_t size = text_.size();
      const std::size_t end = FindTerminatorByte(position_);
      if (end != std::string_view::npos) [[likely]] {
        const std::size_t start = position_;
        std::size_t next = end + 1;
        while (next < size && (base[next] == '\n' || base[next] == '\r')) ++next;
        position_ = next;
        const auto first = static_cast<unsigned char>(base[start]);
        if (end > start && first > ' ' && first < 0x80) [[likely]]
          return std::string_view(base + start, end - start);
        return TrimLeadingWhiteSpace(std::string_view(base + start, end - start));
      }
    }
    return ReadSegmentSlow();
  }

  // ReadSegment, and the segment cut at a one-byte data element separator
  // from the same loads, as CutSegment(segment, separator, kMaxCuts, cut)
  // cuts it; cutMade tells whether it was. The usual segment, shorter than
  // 128 bytes (256 where the processor has AVX2), is found, cut and checked
  // for bytes to escape 64 bytes at a time, without a second look at its
  // bytes.
  // Scan: also the cut's Ascii and Repetition, of repetition, the repetition
  // separator (the data element separator for none).
  template <bool Scan>
  [[gnu::always_inline]] std::optional<std::string_view> ReadSegment(char separator, char repetition, SegmentCut& cut,
                                                                     bool& cutMade) {
    cutMade = false;
#if defined(__SSE2__)
    const std::size_t start = position_;
    if (terminatorLength_ != 1 || start >= text_.size()) return ReadSegment();
    const auto first = static_cast<unsigned char>(text_[start]);
    if (first <= ' ' || first >= 0x80) return ReadSegment();
#if X12_WIDE_SCAN
    if (wide_) return ReadWindowsWide<Scan>(separator, repetition, cut, cutMade);
#endif
    const __m128i terminator = _mm_set1_epi8(terminator_[0]), element = _mm_set1_epi8(separator);
    const __m128i repeat = _mm_set1_epi8(repetition);
    WindowScan scan;
    const std::size_t size = text_.size();
    for (std::size_t offset = 0; offset < 128 && size - start - offset >= 64; offset += 64) {
      const char* const p = text_.data() + start + offset;
      WindowBits w;
      for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const int shift = 16 * i;
        w.Ends |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, terminator)))) << shift;
        w.Cuts |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, element)))) << shift;
        w.Unsafe |= static_cast<std::uint64_t>(json_escape::UnsafeMask(v)) << shift;
        if constexpr (Scan) {
          w.Highs |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))) << shift;
          w.Repeats |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, repeat))))
                       << shift;
        }
      }
      if (TakeWindow(w, offset, scan, cut)) return TakeSegment<Scan>(scan, separator != repetition, cut, cutMade);
    }
#else
    (void)separator;
    (void)repetition;
    (void)cut;
#endif
    return ReadSegment();
  }

  // Whether ReadSegment(separator, ...) loads 32 bytes at a time (AVX2),
  // where the processor can; on by default. Off, it loads sixteen.
  static bool WideScanAvailable() noexcept;
  void UseWideScan(bool on) noexcept { wide_ = on && WideScanAvailable(); }

  const std::optional<x12::Separators>& GetSeparators() const noexcept { return separators_; }

 protected:
  // A base constructor cannot reach the override of ReadSeparators, so each
  // derived constructor calls this last; it reads the separators when none
  // were given.
  void EnsureSeparators();

  // Back to the start of the input, as after construction.
  void Rewind() noexcept {
    position_ = 0;
    maskStart_ = kNoMask;
  }
  // The input text from the read position on.
  std::string_view UnreadText() const noexcept { return text_.substr(position_); }
  // Characters (UTF-16 units) read at a time: at least kDefaultBufferSize.
  std::int32_t BufferLength() const noexcept { return bufferLength_; }

 private:
  // Offset of the next terminator byte at or after from, or npos; for a
  // one-byte terminator. Segments are short, so one call to memchr each costs
  // more than the search: 64 bytes are compared at once into a bit mask that
  // serves the following segments too.
  std::size_t FindTerminatorByte(std::size_t from) noexcept {
    const std::size_t size = text_.size();
#if defined(__SSE2__)
    while (size - from >= 64) {
      if (from < maskStart_ || from - maskStart_ >= 64) LoadMask(from);
      const std::uint64_t bits = mask_ >> (from - maskStart_);
      if (bits != 0) return from + static_cast<std::size_t>(__builtin_ctzll(bits));
      from = maskStart_ + 64;
    }
#endif
    const void* hit = std::memchr(text_.data() + from, terminator_[0], size - from);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data())
               : std::string_view::npos;
  }
#if defined(__SSE2__)
  void LoadMask(std::size_t from) noexcept {
    const char* p = text_.data() + from;
    const __m128i needle = _mm_set1_epi8(terminator_[0]);
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle)));
      mask |= static_cast<std::uint64_t>(bits) << (16 * i);
    }
    mask_ = mask;
    maskStart_ = from;
  }
#endif
  // The bits of one 64-byte window of a segment (bit i: byte i of the window).
  struct WindowBits {
    std::uint64_t Ends = 0, Cuts = 0, Unsafe = 0, Highs = 0, Repeats = 0;
  };
  // What the windows of the segment being read gave so far.
  struct WindowScan {
    std::size_t Count = 0, Length = 0;
    bool Clean = true;
    std::uint64_t High = 0, Repeated = 0;
  };
  // Adds the window at offset to the scan and the cut: true when it holds
  // the terminator, the segment's length then known.
  [[gnu::always_inline]] static bool TakeWindow(const WindowBits& w, std::size_t offset, WindowScan& scan,
                                                SegmentCut& cut) noexcept {
    const std::size_t end = w.Ends != 0 ? static_cast<std::size_t>(__builtin_ctzll(w.Ends)) : 64;
    const std::uint64_t inside = end == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << end) - 1;
    std::size_t count = scan.Count;
    for (std::uint64_t bits = w.Cuts & inside; bits != 0; bits &= bits - 1)
      cut.At[count++] = static_cast<std::uint32_t>(offset + static_cast<std::size_t>(__builtin_ctzll(bits)));
    scan.Count = count;
    scan.Clean = scan.Clean & ((w.Unsafe & inside) == 0);
    scan.High |= w.Highs & inside;
    scan.Repeated |= w.Repeats & inside;
    scan.Length = offset + end;
    return w.Ends != 0;
  }
  // The segment of a finished scan, past its terminator and line breaks.
  template <bool Scan>
  [[gnu::always_inline]] std::string_view TakeSegment(const WindowScan& scan, bool repetitionDiffers, SegmentCut& cut,
                                                      bool& cutMade) noexcept {
    const std::size_t start = position_, size = text_.size(), length = scan.Length;
    const char* const base = text_.data();
    cut.At[scan.Count] = static_cast<std::uint32_t>(length);
    cut.Count = scan.Count;
    cut.Clean = scan.Clean;
    cut.Scanned = Scan;
    cut.Ascii = scan.High == 0;
    cut.Repetition = repetitionDiffers && scan.Repeated != 0;
    std::size_t next = start + length + 1;
    while (next < size && (base[next] == '\n' || base[next] == '\r')) ++next;
    position_ = next;
    cutMade = length != 0;
    return std::string_view(base + start, length);
  }
#if X12_WIDE_SCAN
  template <bool Scan>
  std::optional<std::string_view> ReadWindowsWide(char separator, char repetition, SegmentCut& cut, bool& cutMade);
#endif
  std::optional<std::string_view> ReadSegmentSlow();
  static std::string_view TrimLeadingWhiteSpace(std::string_view segment) noexcept;
  void SetSeparators(const x12::Separators& separators);
  std::size_t FindTerminator(std::size_t from) const noexcept;

  std::string decoded_;   // the transcoded text of a UTF-16 or UTF-32 input
  std::string_view text_;
  std::size_t position_ = 0;
  std::int32_t bufferLength_ = kDefaultBufferSize;
  std::optional<x12::Separators> separators_;
  char terminator_[4] = {};  // UTF-8 bytes of the segment terminator
  std::size_t terminatorLength_ = 0;
  // Terminator bytes among the 64 bytes from maskStart_ (bit i: byte maskStart_ + i).
  static constexpr std::size_t kNoMask = static_cast<std::size_t>(-1);
  std::size_t maskStart_ = kNoMask;
  std::uint64_t mask_ = 0;
#if X12_WIDE_SCAN
  bool wide_ = WideScanAvailable();
#endif
};

}  // namespace x12
