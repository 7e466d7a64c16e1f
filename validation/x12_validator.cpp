#include "validation/x12_validator.h"

#include <stdexcept>
#include <string>

#include "model/failures.h"
#include "translation/result_codes.h"
#include "validation/element_validator.h"
#include "validation/int32_text.h"
#include "validation/rule_balancing.h"
#include "validation/rule_context.h"
#include "validation/structure_validator.h"

namespace x12 {
namespace {

std::optional<Delimiter> DelimiterOf(const std::optional<char32_t>& separator) {
  return separator ? std::optional<Delimiter>(std::in_place, *separator) : std::nullopt;
}

bool IsLineBreak(char c) noexcept { return c == '\r' || c == '\n'; }

std::string_view TrimLineBreaks(std::string_view text) noexcept {
  while (!text.empty() && IsLineBreak(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsLineBreak(text.back())) text.remove_suffix(1);
  return text;
}

// A repeat that reads as a number limits the repetitions; ">1" does not.
bool OverRepeat(const Term& term, std::int32_t repetitions) noexcept {
  const std::optional<std::int32_t> max = ReadInt32(term.R);
  return max && repetitions > *max;
}

bool IsMandatory(const Term& term) noexcept { return term.U == u'M'; }

}  // namespace

X12Validator::X12Validator(const Separators& separators, std::shared_ptr<ValidateOptions> options)
    : separators_(separators),
      element_(separators.DataElement),
      component_(DelimiterOf(separators.ComponentDataElement)),
      repetition_(DelimiterOf(separators.RepetitionDataElement)),
      options_(options ? std::move(options) : std::make_shared<ValidateOptions>()) {}

std::unique_ptr<ISegmentValidator> X12Validator::Create(const Separators& separators,
                                                        std::shared_ptr<ValidateOptions> options) {
  return std::make_unique<X12Validator>(separators, std::move(options));
}

bool X12Validator::ValidateSegments(std::string_view segment, std::int32_t ordinal, const FSet& model,
                                    std::optional<std::string_view> messageKey, const SegmentTermFacts* facts) {
  if (result_.ErrorsCount() >= options_->MaxErrors) return true;
  segment = TrimLineBreaks(segment);
  if (!segment.empty()) {
    const Term& term = facts ? *facts->Term : model.GetTerm(ordinal);
    const Segment& definition = facts ? *facts->Definition : model.GetSegment(term.Id);
    const std::string_view tag = definition.Tag;
    if (tag == "ISA" || tag == "GS" || tag == "ST" || tag == "SE" || tag == "GE" || tag == "IEA")
      ValidateEnvelope(tag, segment, definition, messageKey, model);
    else
      ValidateOther(segment, term, definition, model);
  }
  ++position_;
  return false;
}

// Opens and closes the contexts; misplaced envelope segments become errors.
// Their values are judged by the header and trailer checks at the end.
void X12Validator::ValidateEnvelope(std::string_view tag, std::string_view segment, const Segment& definition,
                                    std::optional<std::string_view> messageKey, const FSet& model) {
  const auto misplaced = [&](std::int32_t code) { result_.AddError(ErrorSet::Envelope(position_ + 1, code)); };
  if (tag == "ISA") {
    if (result_.CurrentEnvelope != nullptr) return misplaced(codes::kInvalidControlStructure);
    result_.OpenEnvelope(position_, segment, definition, separators_);
  } else if (tag == "GS") {
    result_.AddGroup(position_, segment, definition, separators_);
  } else if (tag == "ST") {
    if (!messageKey) return;
    if (result_.AddMessage(position_, segment, definition, separators_, *messageKey)) {
      hls_.Clear();
      seqs_.clear();
    }
  } else if (tag == "SE") {
    if (result_.CurrentMessage == nullptr) return misplaced(codes::kSetIdentifierInvalid);
    if (result_.CurrentGroup == nullptr) return misplaced(codes::kSetNotInGroup);
    result_.CurrentMessage->AddTrailer(position_, segment, definition, separators_);
    result_.CurrentMessage = nullptr;
    ValidateSetEnd(model);
  } else if (tag == "GE") {
    if (result_.CurrentGroup == nullptr) return misplaced(codes::kInvalidInterchangeContent);
    result_.CurrentGroup->AddTrailer(position_, segment, definition, separators_);
    result_.CurrentGroup = nullptr;
  } else {  // IEA
    if (result_.CurrentEnvelope == nullptr) return misplaced(codes::kInvalidControlStructure);
    result_.CurrentEnvelope->AddTrailer(position_, segment, definition, separators_);
    result_.CurrentEnvelope = nullptr;
  }
}

void X12Validator::ValidateOther(std::string_view segment, const Term& term, const Segment& definition,
                                 const FSet& model) {
  // The trigger of the loop that bounds a count recurs: the instance before
  // it is complete.
  if (!options_->SkipSeqCount) {
    if (const auto it = seqs_.find(term.O); it != seqs_.end()) {
      it->second.Validate(result_, model);
      seqs_.erase(it);
    }
  }
  // Counted whatever the switch says: it only spares the evaluations.
  if (definition.SeqC && !definition.SeqC->empty()) {
    const std::int32_t scope = model.GetSeqOrdinal(term.PId);
    if (scope >= 0) {
      auto it = seqs_.find(scope);
      if (it == seqs_.end()) it = seqs_.emplace(scope, SeqContext(definition)).first;
      it->second.Add(segment, separators_.DataElement, term.O, position_);
    }
  }
  if (definition.Tag == "HL")
    hls_.Add(segment, definition, term, position_, separators_.DataElement, model.GetHLParent(term));
  ValidateSegment(segment, term, definition, model);
}

void X12Validator::ValidateSetEnd(const FSet& model) {
  hls_.Validate(options_->SkipHlSeq, result_, model);
  hls_.Clear();
  if (!options_->SkipSeqCount)
    for (const auto& [scope, seq] : seqs_) seq.Validate(result_, model);
  seqs_.clear();
  if (options_->SnipLevel > 2)
    for (const Rule& rule : model.Rules) RuleBalancing::Validate(rule, result_, model);
}

void X12Validator::ValidateSegment(std::string_view segment, const Term& term, const Segment& definition,
                                   const FSet& model) {
  if (segment.empty()) return;
  const std::int32_t s = term.O;
  PieceCursor pieces(segment, element_);
  std::string_view piece;
  pieces.Next(piece);  // the tag

  std::optional<RuleContext> rules;
  if (options_->SnipLevel > 3 && !definition.Rules.empty()) rules.emplace(&definition.Rules, s, position_);
  const bool balancing = options_->SnipLevel > 2 && !model.Rules.empty();

  std::string_view previous;
  const std::int32_t children = static_cast<std::int32_t>(definition.S.size());
  for (std::int32_t i = 0; i < children; ++i) {
    const std::int32_t childOrdinal = definition.S[static_cast<std::size_t>(i)];
    const Term& child = model.GetTerm(childOrdinal);
    std::string_view value;
    if (pieces.Next(piece)) value = piece;
    if (rules && rules->HasPosition(i + 1)) rules->Record({i + 1, i, 0, 0, childOrdinal, value});
    const Place at{s, position_, i};
    if (child.T == TermType::Element) {
      ValidateElement(value, previous, child, at, 0, 0, model);
    } else if (child.T == TermType::Composite) {
      ValidateComposite(value, child, at, model);
    } else {
      throw std::runtime_error("Unexpected term type " + std::to_string(static_cast<std::int32_t>(child.T)) +
                               " in segment " + definition.Tag);
    }
    previous = value;
    if (balancing)
      for (const Rule& rule : model.Rules)
        RuleBalancing::Add(rule, s, position_, childOrdinal, i + 1, value, result_, model);
  }
  // Surplus elements, however many, are one error; a separator that ends
  // the text makes an empty surplus piece.
  if (pieces.Next(piece)) AddElementError({s, position_, children}, 0, children + 1, 0, 0, codes::kTooManyElements, std::nullopt, model);
  if (rules) rules->Validate(result_, model);
}

void X12Validator::ValidateComposite(std::string_view value, const Term& term, const Place& at, const FSet& model) {
  if (!component_) throw ArgumentError("ComponentDataElement");
  if (value.empty()) {
    if (IsMandatory(term))
      AddElementError(at, term.O, at.element + 1, 0, 0, codes::kMandatoryElementMissing, std::nullopt, model);
    return;
  }
  std::int32_t repetitions = 0;
  if (repetition_) {
    PieceCursor occurrences(value, *repetition_);
    std::string_view occurrence;
    while (occurrences.Next(occurrence)) ValidateSingleComposite(occurrence, term, at, ++repetitions, model);
  } else {
    ValidateSingleComposite(value, term, at, 0, model);
  }
  if (OverRepeat(term, repetitions))
    AddElementError(at, term.O, at.element + 1, 0, repetitions, codes::kTooManyRepetitions, std::nullopt, model);
}

void X12Validator::ValidateSingleComposite(std::string_view occurrence, const Term& term, const Place& at,
                                           std::int32_t repetition, const FSet& model) {
  const Composite& composite = model.GetComposite(term.Id);
  std::optional<RuleContext> rules;
  if (options_->SnipLevel > 3 && !composite.Rules.empty())
    rules.emplace(&composite.Rules, at.segmentOrdinal, at.position);
  PieceCursor pieces(occurrence, *component_);
  std::string_view piece;
  std::string_view previous;
  const std::int32_t children = static_cast<std::int32_t>(composite.S.size());
  for (std::int32_t j = 0; j < children; ++j) {
    const std::int32_t childOrdinal = composite.S[static_cast<std::size_t>(j)];
    const Term& child = model.GetTerm(childOrdinal);
    std::string_view value;
    if (pieces.Next(piece)) value = piece;
    if (rules && rules->HasPosition(j + 1)) rules->Record({j + 1, at.element, j, repetition, childOrdinal, value});
    ValidateElement(value, previous, child, at, j, repetition, model);
    previous = value;
  }
  if (pieces.Next(piece))
    AddElementError(at, 0, at.element + 1, children + 1, repetition, codes::kTooManyComponents, std::nullopt, model);
  if (rules) rules->Validate(result_, model);
}

void X12Validator::ValidateElement(std::string_view value, std::string_view previous, const Term& term,
                                   const Place& at, std::int32_t component, std::int32_t repetition,
                                   const FSet& model) {
  if (value.empty()) {
    if (IsMandatory(term))
      AddElementError(at, term.O, at.element + 1, component + 1, repetition, codes::kMandatoryElementMissing,
                      std::nullopt, model);
    return;
  }
  std::int32_t repetitions = 0;
  if (repetition_) {
    PieceCursor pieces(value, *repetition_);
    std::string_view piece;
    while (pieces.Next(piece)) ValidateSingleElement(piece, previous, term, at, component, ++repetitions, model);
  } else {
    ValidateSingleElement(value, previous, term, at, component, repetition, model);
  }
  if (OverRepeat(term, repetitions))
    AddElementError(at, term.O, at.element + 1, component + 1, repetitions, codes::kTooManyRepetitions, value,
                    model);
}

void X12Validator::ValidateSingleElement(std::string_view value, std::string_view previous, const Term& term,
                                         const Place& at, std::int32_t component, std::int32_t repetition,
                                         const FSet& model) {
  const Element& element = model.GetElement(term.Id);
  const auto record = [&](std::int32_t code) {
    if (code != codes::kSuccess)
      AddElementError(at, term.O, at.element + 1, component + 1, repetition, code, value, model);
  };
  record(ElementValidator::ValidateX12Type(value, element, *options_, model.GetCodeSet(term.Id)));
  record(ElementValidator::ValidateLength(value, element, *options_));
  if (element.Tag == "1251") record(ElementValidator::ValidateDtp(value, previous, *options_));
}

void X12Validator::AddElementError(const Place& at, std::int32_t elementOrdinal, std::int32_t elementIndex,
                                   std::int32_t compositeIndex, std::int32_t repetitionIndex, std::int32_t code,
                                   std::optional<std::string_view> data, const FSet& model) {
  // The element form of the result counts element and component from 0.
  result_.AddError(at.segmentOrdinal, at.position, elementOrdinal, elementIndex - 1, compositeIndex - 1,
                   repetitionIndex, code, data, model);
}

void X12Validator::Validate(const ParseSet& parseSet) {
  for (const ErrorSet& error : parseSet.Errors)
    if (error.Code == codes::kUnexpected || error.Code == codes::kNoModelService ||
        error.Code == codes::kInvalidModelMap)
      throw std::runtime_error("Validation was aborted due to critical parsing errors.");
  for (const ErrorSet& error : parseSet.Errors) result_.AddError(error);
  if (stop_) {
    result_.StoppedAtLimit = true;
  } else {
    StructureValidator(result_, *options_).ValidateStructure(parseSet);
  }
  if (!parseSet.Data) throw ArgumentError("Data");
  result_.SetDataCount(static_cast<std::int32_t>(parseSet.Data->size()));
}

}  // namespace x12
