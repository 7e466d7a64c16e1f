// The validator a reader builds when a call asks for validation: it keeps
// the envelope contexts as segments pass, checks every other segment's
// elements against the model (and from level 3 feeds the balancing rules,
// at level 4 evaluates the syntax rules), judges the HL hierarchy, sequence
// numbers and balancing sums at each SE, and runs the structure pass at the
// end of the input.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/delimiter.h"
#include "model/fset.h"
#include "model/separators.h"
#include "model/term_view.h"
#include "translation/segment_validator.h"
#include "validation/element_plans.h"
#include "validation/hl_context.h"
#include "validation/rule_context.h"
#include "validation/segment_error_names.h"
#include "validation/segment_scan.h"
#include "validation/seq_context.h"
#include "validation/validate_options.h"
#include "validation/validation_set.h"

namespace x12 {

class X12Validator : public ISegmentValidator {
 public:
  // options may be null: the defaults.
  X12Validator(const Separators& separators, std::shared_ptr<ValidateOptions> options);

  // The factory a reader's options carry.
  static std::unique_ptr<ISegmentValidator> Create(const Separators& separators,
                                                   std::shared_ptr<ValidateOptions> options);

  bool ValidateSegments(std::string_view segment, std::int32_t ordinal, const FSet& model,
                        std::optional<std::string_view> messageKey, const SegmentTermFacts* facts,
                        const SegmentCut* cut) override;
  void SetStop(bool stop) override { stop_ = stop; }
  bool Stop() const override { return stop_; }
  void Validate(const ParseSet& parseSet) override;
  ValidationSet& Result() override { return result_; }
  std::int32_t SnipLevel() const override { return options_->SnipLevel; }
  const ValidateOptions& Options() const override { return *options_; }

 private:
  // Where an element error lies; indexes 0-based as the walk counts them.
  struct Place {
    std::int32_t segmentOrdinal;
    std::int32_t position;
    std::int32_t element;
  };

  void ValidateEnvelope(std::string_view tag, std::string_view segment, const Segment& definition,
                        std::optional<std::string_view> messageKey, const FSet& model);
  void ValidateOther(std::string_view segment, const Term& term, const Segment& definition,
                     const SegmentTermFacts* facts, const FSet& model);
  void ValidateSetEnd(const FSet& model);
  // Whether a segment of the usual kind (no envelope segment, no HL, no
  // sequence count, no syntax or balancing rules to hear it) leaves nothing
  // to record, judged by its plans alone; false sends it the general way.
  bool PassesPlain(std::string_view segment, const SegmentTermFacts& facts, const FSet& model);

  void ValidateSegment(std::string_view segment, const Term& term, const Segment& definition,
                       std::span<const ElementTermFacts> elements, const SyntaxRules* parsedRules,
                       const FSet& model, bool planned);
  // One child of a segment by its facts alone, whatever its kind.
  // components: the plans of a composite's components, none to walk them
  // from the model.
  void ValidateChild(std::string_view value, std::string_view previous, const ElementTermFacts& facts, Place at,
                     const Segment& definition, const FSet& model, const ChildPlan* components = nullptr);
  // Whether the segment's values, walked by their plans alone, leave
  // nothing to record (no error, no record for the rules); false when in
  // doubt, and the walk that records then looks again.
  bool Passes(std::string_view segment, std::span<const ChildPlan> plans) const;
  bool Passes(const ChildPlan& plan, std::string_view value, std::string_view previous, bool ascii) const;
  bool PassesComposite(const ChildPlan& plan, std::string_view value, bool ascii) const;
  void ValidatePlannedElement(std::string_view value, std::string_view previous, const ChildPlan& plan,
                              const ElementTermFacts& facts, Place at, std::int32_t component,
                              std::int32_t repetition, bool mayRepeat, const FSet& model);
  // The context of a segment's or composite's rules for one occurrence,
  // in the slot kept for it.
  RuleContext& RulesOf(std::optional<RuleContext>& context, const SyntaxRules* parsed,
                       const std::vector<std::string>& rules, std::int32_t segmentOrdinal, std::int32_t position);
  void ValidateComposite(std::string_view value, const ElementTermFacts& facts, const Term& term, Place at,
                         const FSet& model, const ChildPlan* components = nullptr);
  void ValidateSingleComposite(std::string_view occurrence, const ElementTermFacts& facts, const Term& term,
                               Place at, std::int32_t repetition, const FSet& model,
                               const ChildPlan* plans = nullptr);
  // mayRepeat: whether the value can hold the repetition separator.
  void ValidateElement(std::string_view value, std::string_view previous, const ElementTermFacts& facts,
                       const Term& term, Place at, std::int32_t component, std::int32_t repetition,
                       bool mayRepeat, const FSet& model);
  void ValidateSingleElement(std::string_view value, std::string_view previous, const ElementTermFacts& facts,
                             const Term& term, Place at, std::int32_t component, std::int32_t repetition,
                             const FSet& model);

  // An element-level record; element, component and repetition as written
  // into it (1-based, 0 for none). The element tag is the term's, none
  // without a term.
  void AddElementError(Place at, const ElementTermFacts* facts, const Term* term, std::int32_t elementIndex,
                       std::int32_t compositeIndex, std::int32_t repetitionIndex, std::int32_t code,
                       std::optional<std::string_view> data, const FSet& model);

  Separators separators_;
  Delimiter element_;
  std::optional<Delimiter> component_;
  std::optional<Delimiter> repetition_;
  std::shared_ptr<ValidateOptions> options_;
  // Whether the reader's cut can serve: it tells of the repetition
  // separator only where that is one byte other than the data element's.
  bool cutsServe_;
  // Whether a segment may be judged by Passes first: with a component
  // separator of one byte; that byte; whether composites' syntax rules are
  // evaluated (level 4); and the repetitions a value without the
  // repetition separator counts.
  bool quick_;
  bool componentRules_;
  // Of the options, read on every segment: the error limit, whether
  // sequence counts are judged, segments' syntax rules evaluated (level 4)
  // and balancing rules fed (level 3 on).
  std::int32_t maxErrors_;
  bool seqsCounted_;
  bool segmentRulesOn_;
  bool balancingOn_;
  // PassesPlain judged the segment being walked and found something to
  // record: the general way need not ask Passes again.
  bool refused_ = false;
  char componentByte_;
  std::int32_t oneValueRepeats_;
  HlContextList hls_;
  // Keyed by the trigger ordinal of the loop that bounds each count.
  std::unordered_map<std::int32_t, SeqContext> seqs_;
  // Their keys, few: every segment asks whether its ordinal is one.
  std::vector<std::int32_t> seqScopes_;
  bool SeqOpen(std::int32_t ordinal) const noexcept {
    for (const std::int32_t scope : seqScopes_)
      if (scope == ordinal) return true;
    return false;
  }
  ValidationSet result_;
  std::int32_t position_ = 0;
  bool stop_ = false;
  SegmentErrorNames names_;  // of the segment being walked
  SegmentScan scan_;  // of the segment being walked
  const SegmentCut* given_ = nullptr;  // the reader's cut of the segment being walked
  // The syntax rules of the segment and of the composite occurrence being
  // walked, kept here so that a segment without rules pays nothing for them.
  std::optional<RuleContext> segmentRules_;
  std::optional<RuleContext> compositeRules_;
  // The element facts of a segment the reader could tell nothing of.
  ElementFactsTable unknownElements_;
  // The packed facts of the segment terms TermView learnt.
  ElementPlans plans_;
};

}  // namespace x12
