// A validator for tests of the seam between the reader and the validation
// code: it records what the reader hands it and answers as told, and its
// result is a real ValidationSet whose data count is the number of segments
// it was handed: empty, or filled by the log's prepare step.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/fset.h"
#include "translation/parse_set.h"
#include "translation/segment_validator.h"
#include "validation/validate_options.h"
#include "validation/validation_set.h"

namespace x12::testing {

// What the stand-ins built while it is installed saw.
struct StandInLog {
  struct Segment {
    std::string text;
    std::optional<std::string> key;
    friend bool operator==(const Segment&, const Segment&) = default;
  };
  std::vector<Segment> segments;
  std::vector<bool> stops;  // what the reader stored after each segment
  int validations = 0;
  std::shared_ptr<ValidateOptions> options;
  Separators separators;
  bool validatedWithData = false;  // the parse state handed to Validate had its map
  // ValidateSegments answers true (the error limit) for every n-th segment; 0 never.
  std::size_t stopEvery = 0;
  // Fills the result at the end of the input, as a validator would.
  std::function<void(ValidationSet&)> prepare;
};

// The log of the stand-ins the factory builds; none: they log nothing.
inline StandInLog* standInLog = nullptr;

class StandInValidator : public ISegmentValidator {
 public:
  explicit StandInValidator(std::shared_ptr<ValidateOptions> options)
      : options_(options ? std::move(options) : std::make_shared<ValidateOptions>()) {}

  bool ValidateSegments(std::string_view segment, std::int32_t ordinal, const FSet& model,
                        std::optional<std::string_view> messageKey, const SegmentTermFacts*,
                        const SegmentCut*) override {
    model.GetTerm(ordinal);  // the ordinal is one of the merged model
    ++handed_;
    if (standInLog == nullptr) return false;
    standInLog->segments.push_back(
        {std::string(segment), messageKey ? std::optional<std::string>(*messageKey) : std::nullopt});
    return standInLog->stopEvery != 0 && standInLog->segments.size() % standInLog->stopEvery == 0;
  }
  void SetStop(bool stop) override {
    stop_ = stop;
    if (standInLog) standInLog->stops.push_back(stop);
  }
  bool Stop() const override { return stop_; }
  void Validate(const ParseSet& parseSet) override {
    result_.SetDataCount(handed_);
    if (standInLog == nullptr) return;
    ++standInLog->validations;
    standInLog->validatedWithData = parseSet.Data.has_value();
    if (standInLog->prepare) standInLog->prepare(result_);
  }
  ValidationSet& Result() override { return result_; }
  std::int32_t SnipLevel() const override { return options_->SnipLevel; }
  const ValidateOptions& Options() const override { return *options_; }

 private:
  std::shared_ptr<ValidateOptions> options_;
  ValidationSet result_;
  bool stop_ = false;
  std::int32_t handed_ = 0;
};

inline std::unique_ptr<ISegmentValidator> MakeStandInValidator(const Separators& separators,
                                                                std::shared_ptr<ValidateOptions> options) {
  if (standInLog) {
    standInLog->options = options;
    standInLog->separators = separators;
  }
  return std::make_unique<StandInValidator>(std::move(options));
}

}  // namespace x12::testing
