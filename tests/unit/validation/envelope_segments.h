// Segment definitions and texts for the tests of the envelope contexts and
// the validation result: ISA, GS, GE and IEA from the built-in envelope
// model, ST and SE built here (the envelope model has neither).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/definitions.h"
#include "model/fset.h"
#include "model/model_test_util.h"
#include "model/separators.h"

namespace x12::testing {

inline const FSet& EnvelopeModel() {
  static const std::unique_ptr<FSet> model = FSet::CreateInstance("X12");
  return *model;
}

// ISA, GS, GE or IEA as the built-in envelope model defines it.
inline const Segment& ControlSegment(std::string_view tag) {
  const FSet& model = EnvelopeModel();
  std::int32_t ordinal = -1;
  if (!model.TryGetFromControls(tag, ordinal)) throw std::runtime_error("no control segment " + std::string(tag));
  return model.GetSegment(model.GetTerm(ordinal).Id);
}

// A definition with the given number of element positions.
inline Segment SegmentWith(std::string tag, std::int32_t elements) {
  Segment segment;
  segment.Tag = std::move(tag);
  for (std::int32_t i = 1; i <= elements; ++i) segment.S.push_back(1000 + i);
  return segment;
}

inline const Segment& StSegment() {
  static const Segment st = SegmentWith("ST", 3);
  return st;
}
inline const Segment& SeSegment() {
  static const Segment se = SegmentWith("SE", 2);
  return se;
}

// The elements of a valid ISA, ISA01 to ISA16.
inline std::vector<std::string> IsaValues() {
  return {"00", "          ", "00", "          ", "ZZ", "SENDER         ", "ZZ", "RECEIVER       ",
          "210101", "1200", "^", "00501", "000000001", "0", "P", ":"};
}

// The tag followed by the values, joined by the separator.
inline std::string Join(std::string_view tag, const std::vector<std::string>& values,
                        std::string_view separator = "*") {
  std::string text(tag);
  for (const std::string& value : values) {
    text.append(separator);
    text.append(value);
  }
  return text;
}

}  // namespace x12::testing
