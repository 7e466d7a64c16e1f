// The element values of one segment text, cut in one pass that also tells
// whether the repetition separator occurs among them, so that a value
// without it is not looked at again for repetitions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/delimiter.h"

namespace x12 {

class SegmentScan {
 public:
  // Cuts the segment at its first `limit` data element separators. The
  // buffer keeps its capacity from segment to segment.
  void Cut(std::string_view segment, const Delimiter& element, const std::optional<Delimiter>& repetition,
           std::size_t limit) {
    segment_ = segment;
    separatorSize_ = element.Size();
    cuts_.clear();
    cuts_.reserve(limit + 1);
    repeats_ = repetition.has_value();
    if (element.Size() == 1 && (!repetition || repetition->Size() == 1)) {
      CutBytes(element.View()[0], repetition ? repetition->View()[0] : element.View()[0], repetition.has_value(),
               limit);
    } else {
      for (std::size_t at = element.Find(segment, 0); at != std::string_view::npos && cuts_.size() < limit;
           at = element.Find(segment, at + element.Size()))
        cuts_.push_back(static_cast<std::uint32_t>(at));
    }
    cuts_.push_back(static_cast<std::uint32_t>(segment.size()));
  }

  // The number of pieces: the separators cut, plus one.
  std::size_t Pieces() const noexcept { return cuts_.size(); }
  // Piece k (0 the tag) of the first Pieces(); empty beyond.
  std::string_view Piece(std::size_t k) const noexcept {
    if (k >= cuts_.size()) return {};
    const std::size_t begin = k == 0 ? 0 : cuts_[k - 1] + separatorSize_;
    return segment_.substr(begin, cuts_[k] - begin);
  }
  // False when no piece before the last cut holds the repetition separator.
  bool Repeats() const noexcept { return repeats_; }

 private:
  void CutBytes(char separator, char repetition, bool withRepetition, std::size_t limit) {
    const auto* s = reinterpret_cast<const unsigned char*>(segment_.data());
    // Past the limit nothing is cut, and nothing more needs a look.
    std::size_t n = segment_.size();
    unsigned repeated = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i sep = _mm_set1_epi8(separator);
    const __m128i rep = _mm_set1_epi8(repetition);
    for (; i + 16 <= n; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, sep)));
      unsigned reps = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, rep)));
      for (; bits != 0; bits &= bits - 1) {
        if (cuts_.size() == limit) {
          // Only the repetitions before the last cut count.
          const unsigned stop = static_cast<unsigned>(__builtin_ctz(bits));
          reps &= (1u << stop) - 1;
          n = i;
          break;
        }
        cuts_.push_back(static_cast<std::uint32_t>(i + static_cast<std::size_t>(__builtin_ctz(bits))));
      }
      repeated |= reps;
    }
#endif
    for (; i < n; ++i) {
      if (s[i] == static_cast<unsigned char>(separator)) {
        if (cuts_.size() == limit) break;
        cuts_.push_back(static_cast<std::uint32_t>(i));
      } else if (s[i] == static_cast<unsigned char>(repetition)) {
        repeated = 1;
      }
    }
    repeats_ = withRepetition && repeated != 0;
  }

  std::string_view segment_;
  std::size_t separatorSize_ = 1;
  std::vector<std::uint32_t> cuts_;  // offsets of the separators cut, then the segment's length
  bool repeats_ = false;
};

}  // namespace x12
