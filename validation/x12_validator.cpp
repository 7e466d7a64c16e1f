#include "validation/x12_validator.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "model/delimiter.h"
#include "model/failures.h"
#include "translation/result_codes.h"
#include "validation/element_validator.h"
#include "model/int32_text.h"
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
  // The reader leaves none: one look at each end.
  if (!text.empty() && text.front() > '\r' && text.back() > '\r') [[likely]]
    return text;
  while (!text.empty() && IsLineBreak(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsLineBreak(text.back())) text.remove_suffix(1);
  return text;
}

// A repeat that reads as a number limits the repetitions; ">1" does not.
bool OverRepeat(const ElementTermFacts& facts, std::int32_t repetitions) noexcept {
  return facts.Repeat && repetitions > *facts.Repeat;
}

bool IsMandatory(const Term& term) noexcept { return term.U == u'M'; }

// ISA, GS, ST, SE, GE or IEA; told from the tag's length and bytes, since
// nearly every segment is none of them.
[[gnu::always_inline]] inline bool IsEnvelopeTag(std::string_view tag) noexcept {
  if (tag.size() == 2) {
    const char first = tag[0], second = tag[1];
    return (first == 'G' && (second == 'S' || second == 'E')) || (first == 'S' && (second == 'T' || second == 'E'));
  }
  return tag.size() == 3 && (tag == "ISA" || tag == "IEA");
}

}  // namespace

X12Validator::X12Validator(const Separators& separators, std::shared_ptr<ValidateOptions> options)
    : separators_(separators),
      element_(separators.DataElement),
      component_(DelimiterOf(separators.ComponentDataElement)),
      repetition_(DelimiterOf(separators.RepetitionDataElement)),
      options_(options ? std::move(options) : std::make_shared<ValidateOptions>()),
      cutsServe_(!repetition_ || (repetition_->Size() == 1 && repetition_->View() != element_.View())),
      quick_(component_ && component_->Size() == 1),
      componentRules_(options_->SnipLevel > 3),
      maxErrors_(options_->MaxErrors),
      seqsCounted_(!options_->SkipSeqCount),
      segmentRulesOn_(options_->SnipLevel > 3),
      balancingOn_(options_->SnipLevel > 2),
      componentByte_(component_ ? component_->View()[0] : '\0'),
      oneValueRepeats_(repetition_ ? 1 : 0) {}

std::unique_ptr<ISegmentValidator> X12Validator::Create(const Separators& separators,
                                                        std::shared_ptr<ValidateOptions> options) {
  return std::make_unique<X12Validator>(separators, std::move(options));
}

// As ValidateOther would record nothing, without its calls; the same
// scan and plans as ValidateSegment's.
[[gnu::always_inline]] inline bool X12Validator::PassesPlain(std::string_view segment, const SegmentTermFacts& facts,
                                                             const FSet& model) {
  if (!facts.ElementsKnown || !quick_) return false;
  const Term& term = *facts.Term;
  const Segment& definition = *facts.Definition;
  const std::string_view tag = definition.Tag;
  if (IsEnvelopeTag(tag) || (tag.size() == 2 && tag[0] == 'H' && tag[1] == 'L')) return false;
  if ((seqsCounted_ && SeqOpen(term.O)) || (definition.SeqC && !definition.SeqC->empty())) return false;
  if ((segmentRulesOn_ && !definition.Rules.empty()) || (balancingOn_ && !model.Rules.empty())) return false;
  scan_.Cut(segment, element_, repetition_, facts.Elements.size() + 1, given_);
  if (scan_.Repeats()) return false;
  const std::span<const ChildPlan> plans = plans_.Of(model, term.O, facts.Elements);
  if (plans.empty()) return false;
  refused_ = !Passes(segment, plans);
  return !refused_;
}

bool X12Validator::ValidateSegments(std::string_view segment, std::int32_t ordinal, const FSet& model,
                                    std::optional<std::string_view> messageKey, const SegmentTermFacts* facts,
                                    const SegmentCut* cut) {
  if (result_.ErrorsCount() >= maxErrors_) return true;
  const std::size_t size = segment.size();
  segment = TrimLineBreaks(segment);
  // The reader's cut serves where it was made of this very text and knows
  // what the scan would find of the repetition separator.
  given_ = cutsServe_ && cut != nullptr && cut->Scanned && segment.size() == size ? cut : nullptr;
  refused_ = false;
  if (!segment.empty()) {
    if (facts != nullptr && PassesPlain(segment, *facts, model)) [[likely]] {
      ++position_;
      return false;
    }
    const Term& term = facts ? *facts->Term : model.GetTerm(ordinal);
    const Segment& definition = facts ? *facts->Definition : model.GetSegment(term.Id);
    const std::string_view tag = definition.Tag;
    if (IsEnvelopeTag(tag))
      ValidateEnvelope(tag, segment, definition, messageKey, model);
    else
      ValidateOther(segment, term, definition, facts, model);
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
      seqScopes_.clear();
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
                                 const SegmentTermFacts* facts, const FSet& model) {
  // The trigger of the loop that bounds a count recurs: the instance before
  // it is complete.
  if (!options_->SkipSeqCount && SeqOpen(term.O)) {
    if (const auto it = seqs_.find(term.O); it != seqs_.end()) {
      it->second.Validate(result_, model);
      seqs_.erase(it);
      std::erase(seqScopes_, term.O);
    }
  }
  // Counted whatever the switch says: it only spares the evaluations.
  if (definition.SeqC && !definition.SeqC->empty()) {
    const std::int32_t scope = model.GetSeqOrdinal(term.PId);
    if (scope >= 0) {
      auto it = seqs_.find(scope);
      if (it == seqs_.end()) {
        it = seqs_.emplace(scope, SeqContext(definition)).first;
        seqScopes_.push_back(scope);
      }
      it->second.Add(segment, separators_.DataElement, term.O, position_);
    }
  }
  if (definition.Tag == "HL")
    hls_.Add(segment, definition, term, position_, separators_.DataElement, model.GetHLParent(term));
  if (facts != nullptr && facts->ElementsKnown) {
    ValidateSegment(segment, term, definition, facts->Elements, facts->Rules, model, true);
  } else {
    unknownElements_.Clear();
    ValidateSegment(segment, term, definition, unknownElements_.Learn(model, definition), nullptr, model, false);
  }
}

void X12Validator::ValidateSetEnd(const FSet& model) {
  hls_.Validate(options_->SkipHlSeq, result_, model);
  hls_.Clear();
  if (!options_->SkipSeqCount)
    for (const auto& [scope, seq] : seqs_) seq.Validate(result_, model);
  seqs_.clear();
  seqScopes_.clear();
  if (options_->SnipLevel > 2)
    for (const Rule& rule : model.Rules) RuleBalancing::Validate(rule, result_, model);
}

// Inline, as ValidateElement is: they run for every value, with more
// arguments than a call passes cheaply.
[[gnu::always_inline]] inline void X12Validator::ValidateSingleElement(
    std::string_view value, std::string_view previous, const ElementTermFacts& facts, const Term& term,
    Place at, std::int32_t component, std::int32_t repetition, const FSet& model) {
  const Element& element = facts.Element != nullptr ? *facts.Element : model.GetElement(term.Id);
  const auto record = [&](std::int32_t code) {
    if (code != codes::kSuccess)
      AddElementError(at, &facts, &term, at.element + 1, component + 1, repetition, code, value,
                      model);
  };
  record(ElementValidator::ValidateX12Type(value, facts.Check, *options_, facts.Codes));
  // Every value lies inside the segment the scan looked at.
  record(
      ElementValidator::ValidateLength(value, facts.Length, element.Min, element.Max, *options_, scan_.Ascii()));
  if (facts.DatePeriod) record(ElementValidator::ValidateDtp(value, previous, *options_));
}

[[gnu::always_inline]] inline void X12Validator::ValidateElement(
    std::string_view value, std::string_view previous, const ElementTermFacts& facts, const Term& term,
    Place at, std::int32_t component, std::int32_t repetition, bool mayRepeat, const FSet& model) {
  if (value.empty()) {
    if (IsMandatory(term))
      AddElementError(at, &facts, &term, at.element + 1, component + 1, repetition,
                      codes::kMandatoryElementMissing, std::nullopt, model);
    return;
  }
  std::int32_t repetitions = 0;
  if (repetition_ && mayRepeat) {
    ShortPieceCursor pieces(value, *repetition_);
    std::string_view piece;
    while (pieces.Next(piece))
      ValidateSingleElement(piece, previous, facts, term, at, component, ++repetitions, model);
  } else if (repetition_) {
    ValidateSingleElement(value, previous, facts, term, at, component, ++repetitions, model);
  } else {
    ValidateSingleElement(value, previous, facts, term, at, component, repetition, model);
  }
  if (OverRepeat(facts, repetitions))
    AddElementError(at, &facts, &term, at.element + 1, component + 1, repetitions,
                    codes::kTooManyRepetitions, value, model);
}

// A simple element with a value, from its plan; the same checks and records
// as ValidateElement.
// component, repetition and mayRepeat as ValidateElement takes them.
[[gnu::always_inline]] inline void X12Validator::ValidatePlannedElement(
    std::string_view value, std::string_view previous, const ChildPlan& plan, const ElementTermFacts& facts,
    Place at, std::int32_t component, std::int32_t repetition, bool mayRepeat, const FSet& model) {
  if (repetition_ && mayRepeat) [[unlikely]]
    return ValidateElement(value, previous, facts, *facts.Term, at, component, repetition, true, model);
  if (repetition_) repetition = 1;
  const auto record = [&](std::int32_t code) {
    if (code != codes::kSuccess)
      AddElementError(at, &facts, facts.Term, at.element + 1, component + 1, repetition, code, value, model);
  };
  if (plan.Check == ValueCheck::Identifier) {
    // The plans' copy of the list's table; a value without a key is searched.
    const std::uint64_t key = CodeListIndex::Key(value);
    const bool found =
        key != CodeListIndex::kNoKey ? plans_.HasCode(plan, key) : facts.Codes->Search(value);
    record(found ? codes::kSuccess : codes::kInvalidCode);
  } else {
    record(ElementValidator::ValidateX12Type(value, plan.Check, *options_, nullptr));
  }
  record(ElementValidator::ValidateLength(value, plan.Length, plan.Min, plan.Max, *options_, scan_.Ascii()));
  if (plan.DatePeriod) record(ElementValidator::ValidateDtp(value, previous, *options_));
  if (oneValueRepeats_ > plan.RepeatLimit)
    AddElementError(at, &facts, facts.Term, at.element + 1, component + 1, oneValueRepeats_,
                    codes::kTooManyRepetitions, value, model);
}

void X12Validator::ValidateSegment(std::string_view segment, const Term& term, const Segment& definition,
                                   std::span<const ElementTermFacts> elements, const SyntaxRules* parsedRules,
                                   const FSet& model, bool planned) {
  if (segment.empty()) return;
  const std::int32_t s = term.O;
  names_.Reset();
  const std::int32_t children = static_cast<std::int32_t>(elements.size());
  // Piece 0 is the tag; one piece past the children tells of a surplus.
  scan_.Cut(segment, element_, repetition_, elements.size() + 1, given_);

  RuleContext* rules = nullptr;
  if (options_->SnipLevel > 3 && !definition.Rules.empty()) {
    rules = &RulesOf(segmentRules_, parsedRules, definition.Rules, s, position_);
    // The positions the rules name, straight from the cut; those the text
    // does not reach are recorded empty. Positions past the children are
    // not recorded: the rule that names one fails.
    for (const std::int32_t p : rules->Named()) {
      if (p < 1) continue;
      if (p > children) break;
      const ElementTermFacts& facts = elements[static_cast<std::size_t>(p) - 1];
      rules->Record({p, p - 1, 0, 0, facts.Ordinal, scan_.Piece(static_cast<std::size_t>(p)), &facts});
    }
  }
  const bool balancing = options_->SnipLevel > 2 && !model.Rules.empty();

  // Past the last value, optional simple elements have nothing to say,
  // unless the balancing rules are to hear of them.
  const bool quietTail = !balancing;
  const std::size_t values = scan_.Pieces() - 1;
  const auto hear = [&](std::int32_t i, std::string_view value) {
    if (balancing)
      for (const Rule& rule : model.Rules)
        RuleBalancing::Add(rule, s, position_, elements[static_cast<std::size_t>(i)].Ordinal, i + 1, value, result_,
                           model);
  };
  // The facts of the segment's term, packed; none for facts learnt for
  // this segment alone, which take the general walk.
  const std::span<const ChildPlan> plans = planned ? plans_.Of(model, s, elements) : std::span<const ChildPlan>();
  // A segment that leaves nothing to record, as nearly all do, is judged
  // by its plans alone, without the facts and the records' bookkeeping;
  // the balancing rules still hear every child, and the segment's syntax
  // rules are judged, as after the walk.
  if (!plans.empty() && quick_ && !scan_.Repeats() && !refused_ && Passes(segment, plans)) [[likely]] {
    if (balancing)
      for (std::int32_t i = 0; i < children; ++i) hear(i, scan_.Piece(static_cast<std::size_t>(i) + 1));
    if (rules) rules->Validate(result_, model);
    return;
  }
  std::string_view previous;
  if (!plans.empty()) [[likely]] {
    // The children the text reaches, their values read in turn from the
    // cut; then those past it, whose values are empty.
    const std::int32_t reached = static_cast<std::int32_t>(std::min<std::size_t>(values, elements.size()));
    const std::uint32_t* cuts = scan_.Cuts();
    const std::size_t separator = scan_.SeparatorSize();
    const auto check = [&](std::int32_t i, std::string_view value) {
      const ChildPlan& plan = plans[static_cast<std::size_t>(i)];
      const ElementTermFacts& facts = elements[static_cast<std::size_t>(i)];
      if (!plan.Simple) [[unlikely]]
        ValidateChild(value, previous, facts, {s, position_, i}, definition, model, plans_.ComponentsOf(plan));
      else if (!value.empty())
        ValidatePlannedElement(value, previous, plan, facts, {s, position_, i}, 0, 0, scan_.Repeats(), model);
      else if (plan.Mandatory)
        AddElementError({s, position_, i}, &facts, facts.Term, i + 1, 1, 0, codes::kMandatoryElementMissing,
                        std::nullopt, model);
      previous = value;
      hear(i, value);
    };
    std::size_t begin = cuts[0] + separator;
    std::int32_t i = 0;
    for (; i < reached; ++i) {
      const std::size_t end = cuts[i + 1];
      check(i, std::string_view(segment.data() + begin, end - begin));
      begin = end + separator;
    }
    for (; i < children && !(quietTail && plans[static_cast<std::size_t>(i)].QuietFromHere); ++i) check(i, {});
  } else {
    for (std::int32_t i = 0; i < children; ++i) {
      const ElementTermFacts& facts = elements[static_cast<std::size_t>(i)];
      if (quietTail && static_cast<std::size_t>(i) >= values && facts.QuietFromHere) break;
      const std::string_view value = scan_.Piece(static_cast<std::size_t>(i) + 1);
      ValidateChild(value, previous, facts, {s, position_, i}, definition, model);
      previous = value;
      hear(i, value);
    }
  }
  // Surplus elements, however many, are one error; a separator that ends
  // the text makes an empty surplus piece.
  if (scan_.Pieces() > elements.size() + 1)
    AddElementError({s, position_, children}, nullptr, nullptr, children + 1, 0, 0, codes::kTooManyElements,
                    std::nullopt, model);
  if (rules) rules->Validate(result_, model);
}

bool X12Validator::Passes(std::string_view segment, std::span<const ChildPlan> plans) const {
  const std::size_t values = scan_.Pieces() - 1;
  if (values > plans.size()) return false;  // surplus elements
  const std::uint32_t* cuts = scan_.Cuts();
  const std::size_t separator = scan_.SeparatorSize();
  const bool ascii = scan_.Ascii();
  bool passes = true;
  std::string_view previous;
  std::size_t begin = cuts[0] + separator;
  for (std::size_t i = 0; i < values; ++i) {
    const std::size_t end = cuts[i + 1];
    const std::string_view value(segment.data() + begin, end - begin);
    begin = end + separator;
    const ChildPlan& plan = plans[i];
    if (plan.Simple) [[likely]]
      passes &= Passes(plan, value, previous, ascii);
    else if (plan.Composite)
      passes &= PassesComposite(plan, value, ascii);
    else
      return false;
    previous = value;
  }
  // Past the text only a mandatory child has anything to say.
  for (std::size_t i = values; i < plans.size() && !plans[i].QuietFromHere; ++i)
    if (plans[i].Mandatory || !(plans[i].Simple || plans[i].Composite)) return false;
  return passes;
}

// As ValidatePlannedElement would record nothing, for a value without the
// repetition separator.
[[gnu::always_inline]] inline bool X12Validator::Passes(const ChildPlan& plan, std::string_view value,
                                                        std::string_view previous, bool ascii) const {
  if (value.empty()) return !plan.Mandatory;
  if (oneValueRepeats_ > plan.RepeatLimit) return false;
  bool passes = true;
  if (ascii && (plan.Check == ValueCheck::Numeric || plan.Check == ValueCheck::Decimal)) {
    // Its type and length in one look.
    passes = ElementValidator::PassesAsciiNumber(value, plan.Check, plan.Length, plan.Min, plan.Max, *options_);
  } else {
    switch (plan.Check) {
      case ValueCheck::None: break;
      case ValueCheck::Identifier: {
        if (plan.DenseCodes) [[likely]] {
          passes = plans_.HasShortCode(plan, value);  // any other value: the general way decides
          break;
        }
        const std::uint64_t key = CodeListIndex::Key(value);
        if (key == CodeListIndex::kNoKey) return false;  // searched the general way
        passes = plans_.HasCode(plan, key);
        break;
      }
      case ValueCheck::Alphanumeric:
        if (options_->SyntaxSet) return false;  // its match may raise: the general way's order
        break;
      default: passes = ElementValidator::ValidateX12Type(value, plan.Check, *options_, nullptr) == codes::kSuccess;
    }
    passes &= ElementValidator::ValidateLength(value, plan.Length, plan.Min, plan.Max, *options_, ascii) ==
              codes::kSuccess;
  }
  if (plan.DatePeriod) passes &= ElementValidator::ValidateDtp(value, previous, *options_) == codes::kSuccess;
  return passes;
}

// As ValidateComposite would record nothing, for a value without the
// repetition separator, cut at the one-byte component separator.
bool X12Validator::PassesComposite(const ChildPlan& plan, std::string_view value, bool ascii) const {
  if (value.empty()) return !plan.Mandatory;
  if (oneValueRepeats_ > plan.RepeatLimit || (componentRules_ && plan.Rules)) return false;
  const ChildPlan* components = plans_.ComponentsOf(plan);
  bool passes = true;
  bool more = true;  // a piece is left: the text is one piece at least
  std::size_t start = 0;
  std::string_view previous;
  for (std::uint32_t j = 0; j < plan.Extent; ++j) {
    std::string_view piece;
    if (more) {
      std::size_t end = start;
      while (end < value.size() && value[end] != componentByte_) ++end;
      piece = value.substr(start, end - start);
      more = end < value.size();
      start = end + 1;
    }
    if (!components[j].Simple) return false;
    passes &= Passes(components[j], piece, previous, ascii);
    previous = piece;
  }
  return passes && !more;  // a piece left over is a surplus component
}

void X12Validator::ValidateChild(std::string_view value, std::string_view previous, const ElementTermFacts& facts,
                                 Place at, const Segment& definition, const FSet& model,
                                 const ChildPlan* components) {
  const Term& child = facts.Term != nullptr ? *facts.Term : model.GetTerm(facts.Ordinal);
  if (child.T == TermType::Element) {
    if (!value.empty() || IsMandatory(child))
      ValidateElement(value, previous, facts, child, at, 0, 0, scan_.Repeats(), model);
  } else if (child.T == TermType::Composite) {
    ValidateComposite(value, facts, child, at, model, components);
  } else {
    throw std::runtime_error("Unexpected term type " + std::to_string(static_cast<std::int32_t>(child.T)) +
                             " in segment " + definition.Tag);
  }
}

void X12Validator::ValidateComposite(std::string_view value, const ElementTermFacts& facts, const Term& term,
                                     Place at, const FSet& model, const ChildPlan* components) {
  if (!component_) throw ArgumentError("ComponentDataElement");
  if (value.empty()) {
    if (IsMandatory(term))
      AddElementError(at, &facts, &term, at.element + 1, 0, 0, codes::kMandatoryElementMissing,
                      std::nullopt, model);
    return;
  }
  std::int32_t repetitions = 0;
  if (repetition_ && scan_.Repeats()) {
    ShortPieceCursor occurrences(value, *repetition_);
    std::string_view occurrence;
    while (occurrences.Next(occurrence))
      ValidateSingleComposite(occurrence, facts, term, at, ++repetitions, model, components);
  } else if (repetition_) {
    ValidateSingleComposite(value, facts, term, at, ++repetitions, model, components);
  } else {
    ValidateSingleComposite(value, facts, term, at, 0, model, components);
  }
  if (OverRepeat(facts, repetitions))
    AddElementError(at, &facts, &term, at.element + 1, 0, repetitions, codes::kTooManyRepetitions,
                    std::nullopt, model);
}

void X12Validator::ValidateSingleComposite(std::string_view occurrence, const ElementTermFacts& facts,
                                           const Term& term, Place at, std::int32_t repetition,
                                           const FSet& model, const ChildPlan* plans) {
  // The facts hold the components once the composite was found.
  const Composite& composite = facts.Composite != nullptr ? *facts.Composite : model.GetComposite(term.Id);
  RuleContext* rules = nullptr;
  if (options_->SnipLevel > 3 && !composite.Rules.empty())
    rules = &RulesOf(compositeRules_, facts.Composite != nullptr ? facts.Rules : nullptr, composite.Rules,
                     at.segmentOrdinal, at.position);
  ShortPieceCursor pieces(occurrence, *component_);
  std::string_view piece;
  std::string_view previous;
  const std::int32_t children = static_cast<std::int32_t>(facts.Components.size());
  for (std::int32_t j = 0; j < children; ++j) {
    const ElementTermFacts& component = facts.Components[static_cast<std::size_t>(j)];
    std::string_view value;
    if (pieces.Next(piece)) value = piece;
    if (rules && rules->HasPosition(j + 1))
      rules->Record({j + 1, at.element, j, repetition, component.Ordinal, value, &component});
    const std::string_view before = previous;
    previous = value;
    // An occurrence cut at the repetition separator holds none.
    if (plans != nullptr && plans[j].Simple) [[likely]] {
      if (!value.empty())
        ValidatePlannedElement(value, before, plans[j], component, at, j, repetition, false, model);
      else if (plans[j].Mandatory)
        AddElementError(at, &component, component.Term, at.element + 1, j + 1, repetition,
                        codes::kMandatoryElementMissing, std::nullopt, model);
      continue;
    }
    const Term& child = component.Term != nullptr ? *component.Term : model.GetTerm(component.Ordinal);
    ValidateElement(value, before, component, child, at, j, repetition, false, model);
  }
  if (pieces.Next(piece))
    AddElementError(at, nullptr, nullptr, at.element + 1, children + 1, repetition, codes::kTooManyComponents,
                    std::nullopt, model);
  if (rules) rules->Validate(result_, model);
}

RuleContext& X12Validator::RulesOf(std::optional<RuleContext>& context, const SyntaxRules* parsed,
                                   const std::vector<std::string>& rules, std::int32_t segmentOrdinal,
                                   std::int32_t position) {
  // Without them parsed (a rule is malformed), parsing them fails as it must.
  if (parsed == nullptr) return context.emplace(&rules, segmentOrdinal, position, &names_);
  if (context) {
    context->Reset(*parsed, segmentOrdinal, position, &names_);
    return *context;
  }
  return context.emplace(*parsed, segmentOrdinal, position, &names_);
}

void X12Validator::AddElementError(Place at, const ElementTermFacts* facts, const Term* term,
                                   std::int32_t elementIndex, std::int32_t compositeIndex,
                                   std::int32_t repetitionIndex, std::int32_t code,
                                   std::optional<std::string_view> data, const FSet& model) {
  // The element form of the result counts element and component from 0.
  names_.AddError(result_, at.segmentOrdinal, at.position, term != nullptr ? term->O : 0, facts, elementIndex - 1,
                  compositeIndex - 1, repetitionIndex, code, data, model);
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
