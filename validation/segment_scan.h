// The element values of one segment text, cut in one pass that also tells
// whether the repetition separator occurs among them, so that a value
// without it is not looked at again for repetitions, and whether the text
// is all ASCII, so that a value's length is its size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/delimiter.h"
#include "translation/segment_cut.h"

namespace x12 {

class SegmentScan {
 public:
  // Cuts the segment at its first `limit` data element separators. The
  // buffer keeps its size from segment to segment. given: the segment's cut
  // at all its separators (up to SegmentCut::kMaxCuts), scanned for the
  // repetition separator, when one was made; used when it holds no more
  // than limit separators, where this scan would look at every byte too.
  // Inline for the reader's cut, the usual case.
  [[gnu::always_inline]] void Cut(std::string_view segment, const Delimiter& element,
                                  const std::optional<Delimiter>& repetition, std::size_t limit,
                                  const SegmentCut* given = nullptr) {
    if (given != nullptr && given->Scanned && given->Count <= limit && given->Count < SegmentCut::kMaxCuts &&
        element.Size() == 1) {
      // Read in place: the given offsets end with the segment's length too.
      segment_ = segment;
      separatorSize_ = 1;
      at_ = given->At;
      count_ = given->Count;
      repeats_ = repetition.has_value() && given->Repetition;
      ascii_ = given->Ascii;
      return;
    }
    CutOwn(segment, element, repetition, limit);
  }

 private:
  [[gnu::noinline]] void CutOwn(std::string_view segment, const Delimiter& element,
                                const std::optional<Delimiter>& repetition, std::size_t limit) {
    segment_ = segment;
    separatorSize_ = element.Size();
    if (capacity_ < limit + 1) {
      capacity_ = limit + 1;
      cuts_ = std::make_unique<std::uint32_t[]>(capacity_);
    }
    count_ = 0;
    at_ = cuts_.get();
    if (element.Size() == 1 && (!repetition || repetition->Size() == 1)) {
      CutBytes(element.View()[0], repetition ? repetition->View()[0] : element.View()[0], repetition.has_value(),
               limit);
    } else {
      for (std::size_t at = element.Find(segment, 0); at != std::string_view::npos && count_ < limit;
           at = element.Find(segment, at + element.Size()))
        cuts_[count_++] = static_cast<std::uint32_t>(at);
      repeats_ = repetition.has_value();
      ascii_ = false;
    }
    cuts_[count_] = static_cast<std::uint32_t>(segment.size());
  }

 public:
  // The number of pieces: the separators cut, plus one.
  std::size_t Pieces() const noexcept { return count_ + 1; }
  // Piece k (0 the tag) of the first Pieces(); empty beyond.
  std::string_view Piece(std::size_t k) const noexcept {
    if (k > count_) return {};
    const std::size_t begin = k == 0 ? 0 : at_[k - 1] + separatorSize_;
    return {segment_.data() + begin, at_[k] - begin};
  }
  // The offsets of the separators cut, then the text's length: piece k
  // (from 1) runs from Cuts()[k - 1] + SeparatorSize() to Cuts()[k].
  const std::uint32_t* Cuts() const noexcept { return at_; }
  std::size_t SeparatorSize() const noexcept { return separatorSize_; }
  // False when no piece before the last cut holds the repetition separator.
  bool Repeats() const noexcept { return repeats_; }
  // True when every byte before the last cut is ASCII.
  bool Ascii() const noexcept { return ascii_; }

 private:
  void CutBytes(char separator, char repetition, bool withRepetition, std::size_t limit) noexcept {
    const auto* s = reinterpret_cast<const unsigned char*>(segment_.data());
    const std::size_t n = segment_.size();
    unsigned repeated = 0, high = 0;
    // Bits of a block of 16 bytes at base; false once the limit is cut:
    // the bytes past it are no piece's.
    const auto take = [&](unsigned bits, unsigned reps, unsigned highs, std::size_t base) {
      for (; bits != 0; bits &= bits - 1) {
        const unsigned at = static_cast<unsigned>(__builtin_ctz(bits));
        if (count_ == limit) {
          const unsigned before = (1u << at) - 1;
          repeated |= reps & before;
          high |= highs & before;
          return false;
        }
        cuts_[count_++] = static_cast<std::uint32_t>(base + at);
      }
      repeated |= reps;
      high |= highs;
      return true;
    };
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i sep = _mm_set1_epi8(separator);
    const __m128i rep = _mm_set1_epi8(repetition);
    const auto block = [&](__m128i v, unsigned fresh, std::size_t base) {
      return take(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, sep))) & fresh,
                  static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, rep))) & fresh,
                  static_cast<unsigned>(_mm_movemask_epi8(v)) & fresh, base);
    };
    for (; i + 16 <= n; i += 16)
      if (!block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), 0xFFFFu, i))
        return Done(withRepetition, repeated, high);
    if (i < n && n >= 16) {
      // The last block overlaps bytes already looked at; only the others count.
      const std::size_t base = n - 16;
      block(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + base)), (0xFFFFu << (i - base)) & 0xFFFFu, base);
      return Done(withRepetition, repeated, high);
    }
#endif
    for (; i < n; ++i) {
      const unsigned char c = s[i];
      if (c == static_cast<unsigned char>(separator)) {
        if (count_ == limit) break;
        cuts_[count_++] = static_cast<std::uint32_t>(i);
      } else {
        repeated |= c == static_cast<unsigned char>(repetition) ? 1u : 0u;
      }
      high |= c & 0x80u;
    }
    Done(withRepetition, repeated, high);
  }

  void Done(bool withRepetition, unsigned repeated, unsigned high) noexcept {
    repeats_ = withRepetition && repeated != 0;
    ascii_ = high == 0;
  }

  std::string_view segment_;
  std::size_t separatorSize_ = 1;
  // Offsets of the separators cut, then the segment's length: at_ points
  // at cuts_ or at the reader's cut.
  const std::uint32_t* at_ = nullptr;
  std::unique_ptr<std::uint32_t[]> cuts_;
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
  bool repeats_ = false;
  bool ascii_ = false;
};

}  // namespace x12
