// The validator's scan of a segment says the same whether it cuts the
// segment itself or takes the reader's cut: the pieces, whether a piece
// holds the repetition separator and whether the text is ASCII, for
// segments with fewer, as many and more elements than the limit.
#include "validation/segment_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "translation/segment_cut.h"

namespace x12 {
namespace {

struct Scanned {
  std::vector<std::string> pieces;
  bool repeats = false, ascii = false;
  friend bool operator==(const Scanned&, const Scanned&) = default;
};

Scanned Of(const SegmentScan& scan) {
  Scanned out{{}, scan.Repeats(), scan.Ascii()};
  for (std::size_t k = 0; k < scan.Pieces(); ++k) out.pieces.emplace_back(scan.Piece(k));
  return out;
}

TEST(SegmentScanTest, TheReadersCutScansAsTheSegmentDoes) {
  static const char kBytes[] = {'*', '*', '*', '^', ':', 'A', 'b', '9', ' ', '\x7F', '\x80', '\xC3', '\xFF'};
  std::mt19937 random(3);
  const Delimiter element(U'*');
  for (int round = 0; round < 5000; ++round) {
    std::string segment = "N1";
    for (std::size_t i = random() % 100; i > 0; --i) segment += kBytes[random() % std::size(kBytes)];
    const std::size_t limit = random() % 12;
    const std::optional<Delimiter> repetition =
        round % 4 == 0 ? std::nullopt : std::optional<Delimiter>(Delimiter(U'^'));
    // The reader's cut, as its scanning read makes it.
    SegmentCut cut;
    CutSegment(segment, '*', SegmentCut::kMaxCuts, cut);
    cut.Scanned = true;
    cut.Ascii = segment.find_first_of("\x80\xC3\xFF") == std::string::npos;
    cut.Repetition = segment.find('^') != std::string::npos;
    SegmentScan own, given;
    own.Cut(segment, element, repetition, limit);
    given.Cut(segment, element, repetition, limit, &cut);
    ASSERT_EQ(Of(given), Of(own)) << segment << " limit " << limit;
  }
}

}  // namespace
}  // namespace x12
