// The validator as the reader drives it. It lives in a folder above the
// reader's, so the reader sees it only through this interface and builds it
// through the factory its options carry. It hands nothing out but its
// result: whoever finishes the call writes that.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "model/separators.h"
#include "translation/segment_cut.h"

namespace x12 {

class FSet;
class ParseSet;
struct SegmentTermFacts;
// Defined by the validation code; the reader only hands them on.
struct ValidateOptions;
class ValidationSet;

class ISegmentValidator {
 public:
  virtual ~ISegmentValidator() = default;

  // One segment the parse matched: its text without terminator, its term
  // ordinal in the merged model, for an ST the message key of its set, and
  // what the reader knows of the term (none when the model is broken there:
  // the validator's own lookups then fail). True when the error limit was
  // already reached and the segment was not examined.
  // cut: the reader's cut of the segment at the data element separator,
  // when it made one.
  virtual bool ValidateSegments(std::string_view segment, std::int32_t ordinal, const FSet& model,
                                std::optional<std::string_view> messageKey, const SegmentTermFacts* facts,
                                const SegmentCut* cut = nullptr) = 0;
  // The reader keeps the latest answer of ValidateSegments here.
  virtual void SetStop(bool stop) = 0;
  virtual bool Stop() const = 0;

  // The end of the input: the checks that need the whole parse.
  virtual void Validate(const ParseSet& parseSet) = 0;

  // Everything found; complete once Validate has run.
  virtual ValidationSet& Result() = 0;
  // The check level: segments reach ValidateSegments only above 1.
  virtual std::int32_t SnipLevel() const = 0;
  virtual const ValidateOptions& Options() const = 0;
};

// Builds the validator of a reader; options may be null: the validator then
// uses its defaults.
using SegmentValidatorFactory = std::unique_ptr<ISegmentValidator> (*)(const Separators& separators,
                                                                       std::shared_ptr<ValidateOptions> options);

}  // namespace x12
