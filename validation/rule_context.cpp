/*
 * Evaluates the rules of a definition over the values recorded for one occurrence and reports the
 * elements at fault. The rules are either parsed here and owned, or borrowed from a caller who
 * must keep them alive. After construction or Reset, a value has to be recorded for the positions
 * the rules name, empty ones too, since an unrecorded position is a failure and not an absent
 * element. Validate then takes the rules in order: Holds passes a rule that is met from bit sets
 * alone, and the others go to the method of their letter, which looks up the elements and reports
 * them.
 */
#include "validation/rule_context.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "model/unicode_text.h"
#include "translation/result_codes.h"
#include "validation/segment_error_names.h"
#include "validation/validation_set.h"

namespace x12 {
namespace {

[[noreturn]] void Malformed(std::string_view rule) {
  throw std::runtime_error("Invalid validation rule " + std::string(rule));
}

// For a rule that parsed but lacks the positions or codes its letter needs: it throws instead of
// becoming an element error.
[[noreturn]] void Unfit(const ConditionalRule& rule) {
  throw std::runtime_error("Invalid validation rule " + rule.ToError());
}

bool Present(const ElementContext& element) noexcept { return !element.Value.empty(); }

}  // namespace

RuleContext::RuleContext(const std::vector<std::string>* rules, std::int32_t segmentOrdinal,
                         std::int32_t segmentIndex, SegmentErrorNames* names)
    : segmentOrdinal_(segmentOrdinal), segmentIndex_(segmentIndex), names_(names) {
  // Without rules, rules_ stays null: Record then keeps nothing and Validate returns at once.
  if (!rules) return;
  own_ = std::make_unique<SyntaxRules>();
  if (const std::optional<std::string_view> malformed = own_->Parse(*rules)) Malformed(*malformed);
  rules_ = own_.get();
  _elements.Reserve(rules_->PositionCount());
}

RuleContext::RuleContext(const SyntaxRules& rules, std::int32_t segmentOrdinal, std::int32_t segmentIndex,
                         SegmentErrorNames* names)
    : rules_(&rules), segmentOrdinal_(segmentOrdinal), segmentIndex_(segmentIndex), names_(names) {
  _elements.Reserve(rules.PositionCount());
}

// A copy of owned rules must point at its own SyntaxRules, or it would dangle once the source is
// gone; borrowed rules stay shared. This relies on own_ being declared, and so initialized, before
// rules_.
RuleContext::RuleContext(const RuleContext& other)
    : own_(other.own_ ? std::make_unique<SyntaxRules>(*other.own_) : nullptr),
      rules_(other.rules_ == other.own_.get() ? own_.get() : other.rules_),
      _elements(other._elements),
      recorded_(other.recorded_),
      present_(other.present_),
      segmentOrdinal_(other.segmentOrdinal_),
      segmentIndex_(other.segmentIndex_),
      names_(other.names_) {
  // Slots hold indexes plus one, not pointers, so they fit the copied _elements as they are.
  std::copy(std::begin(other.slots_), std::end(other.slots_), std::begin(slots_));
}

void RuleContext::Reset(const SyntaxRules& rules, std::int32_t segmentOrdinal, std::int32_t segmentIndex,
                        SegmentErrorNames* names) {
  // Clears just the slots in use, so it must run while _elements still lists them. A slot left set
  // would make Record drop that position's value in the next occurrence.
  for (const ElementContext& element : _elements) slots_[SyntaxRules::SlotOf(element.Position)] = 0;
  _elements.Clear();
  recorded_.reset();
  present_.reset();
  _elements.Reserve(rules.PositionCount());
  rules_ = &rules;
  segmentOrdinal_ = segmentOrdinal;
  segmentIndex_ = segmentIndex;
  names_ = names;
}

void RuleContext::NotRecorded(const ConditionalRule& rule, std::int32_t position) {
  throw std::runtime_error("No element recorded at position " + std::to_string(position) +
                          " for validation rule " + rule.ToError());
}

// True must imply that the letter's method would neither report nor fail. For P over 2 and 3 with
// 2 alone filled, present differs from All, so the result is false and ValidatePaired reports 3.
// F, S and N have no case here and so always go on to their evaluation.
bool RuleContext::Holds(const ConditionalRule& rule, const SyntaxRules::RuleSets& sets) const noexcept {
  // An unrecorded position, or too few of them, fails the evaluation.
  if ((sets.All & ~recorded_).any() || rule.Positions.size() < 2) return false;
  const SyntaxRules::PositionSet present = sets.All & present_;
  switch (rule.Letter) {
    case u'P': return present.none() || present == sets.All;
    case u'C': return !present_.test(sets.FirstSlot) || (sets.Later & ~present_).none();
    case u'L': return !present_.test(sets.FirstSlot) || (sets.Later & present_).any();
    case u'E': return sets.Distinct && present.count() <= 1;  // a position written twice counts twice
    case u'R': return present.any();
    default: return false;
  }
}

void RuleContext::RequireRecorded(const ConditionalRule& rule) const {
  for (const std::int32_t position : rule.Positions) At(rule, position);
}

void RuleContext::Report(const ElementContext& element, std::int32_t code, ValidationSet& set,
                         const FSet& model) const {
  if (names_ != nullptr) {
    names_->AddError(set, segmentOrdinal_, segmentIndex_, element.TermOrdinal, element.Facts, element.ElementIndex,
                     element.CompositeIndex, element.RepetitionIndex, code, element.Value, model);
    return;
  }
  set.AddError(segmentOrdinal_, segmentIndex_, element.TermOrdinal, element.ElementIndex, element.CompositeIndex,
               element.RepetitionIndex, code, element.Value, model);
}

void RuleContext::Validate(ValidationSet& set, const FSet& model) const {
  if (rules_ == nullptr) return;
  const std::span<const ConditionalRule> rules = rules_->Rules();
  const std::span<const SyntaxRules::RuleSets> sets = rules_->Sets();
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const ConditionalRule& rule = rules[i];
    if (Holds(rule, sets[i])) continue;
    switch (rule.Letter) {
      case u'P': ValidatePaired(rule, set, model); break;
      case u'C': ValidateConditional(rule, set, model); break;
      case u'L': ValidateConditionalAny(rule, set, model); break;
      case u'E': ValidateExclusion(rule, set, model); break;
      case u'R': ValidateRequiredAny(rule, set, model); break;
      case u'F': ValidateExclusionIf(rule, set, model); break;
      case u'S': ValidateRequiredIf(rule, set, model); break;
      case u'N': {
        // Only the first position is examined.
        if (rule.Positions.empty()) Unfit(rule);
        const ElementContext& first = At(rule, rule.Positions[0]);
        if (Present(first)) Report(first, codes::kElementMustNotBeSent, set, model);
        break;
      }
      default: break;  // a letter without meaning
    }
  }
}

void RuleContext::ValidatePaired(const ConditionalRule& rule, ValidationSet& set, const FSet& model) const {
  // The letter methods are public and can run without Holds, so each checks the rule's shape
  // itself.
  if (rule.Positions.size() < 2) Unfit(rule);
  RequireRecorded(rule);
  bool any = false;
  for (const std::int32_t position : rule.Positions) any = any || Present(At(rule, position));
  if (!any) return;
  // P over 2, 3 and 4 with 3 alone filled gives two errors, at 2 and 4.
  for (const std::int32_t position : rule.Positions) {
    const ElementContext& element = At(rule, position);
    if (!Present(element)) Report(element, codes::kPairedElementMissing, set, model);
  }
}

void RuleContext::ValidateConditional(const ConditionalRule& rule, ValidationSet& set, const FSet& model) const {
  if (rule.Positions.size() < 2) Unfit(rule);
  RequireRecorded(rule);
  // C over 5, 6 and 7 asks nothing while 5 is empty; with 5 and 7 filled, 6 gets the one error.
  if (!Present(At(rule, rule.Positions[0]))) return;
  for (std::size_t i = 1; i < rule.Positions.size(); ++i) {
    const ElementContext& element = At(rule, rule.Positions[i]);
    if (!Present(element)) Report(element, codes::kConditionalElementMissing, set, model);
  }
}

void RuleContext::ValidateConditionalAny(const ConditionalRule& rule, ValidationSet& set,
                                         const FSet& model) const {
  if (rule.Positions.size() < 2) Unfit(rule);
  RequireRecorded(rule);
  if (!Present(At(rule, rule.Positions[0]))) return;
  for (std::size_t i = 1; i < rule.Positions.size(); ++i)
    if (Present(At(rule, rule.Positions[i]))) return;
  // One value would satisfy the rule, yet each empty candidate is reported: L over 5, 6 and 7 with
  // 5 alone filled gives errors at 6 and 7.
  for (std::size_t i = 1; i < rule.Positions.size(); ++i)
    Report(At(rule, rule.Positions[i]), codes::kConditionalAnyElementMissing, set, model);
}

void RuleContext::ValidateExclusion(const ConditionalRule& rule, ValidationSet& set, const FSet& model) const {
  if (rule.Positions.size() < 2) Unfit(rule);
  RequireRecorded(rule);
  // The first filled element is let through and the later ones are reported: E over 2, 3 and 4,
  // all filled, gives errors at 3 and 4.
  bool seen = false;
  for (const std::int32_t position : rule.Positions) {
    const ElementContext& element = At(rule, position);
    if (!Present(element)) continue;
    if (seen) Report(element, codes::kExclusionRuleViolated, set, model);
    seen = true;
  }
}

void RuleContext::ValidateRequiredAny(const ConditionalRule& rule, ValidationSet& set, const FSet& model) const {
  if (rule.Positions.size() < 2) Unfit(rule);
  RequireRecorded(rule);
  for (const std::int32_t position : rule.Positions)
    if (Present(At(rule, position))) return;
  for (const std::int32_t position : rule.Positions)
    Report(At(rule, position), codes::kRequiredAnyElementMissing, set, model);
}

void RuleContext::ValidateExclusionIf(const ConditionalRule& rule, ValidationSet& set, const FSet& model) const {
  if (!rule.Codes || rule.Positions.size() != 2) Unfit(rule);
  const ElementContext& first = At(rule, rule.Positions[0]);
  const ElementContext& second = At(rule, rule.Positions[1]);
  // The second element decides and the first is reported: if the rule lists code A, an A in the
  // second element and any value in the first give an error at the first.
  if (rule.Codes->Contains(second.Value) && Present(first))
    Report(first, codes::kSituationalExclusionViolated, set, model);
}

void RuleContext::ValidateRequiredIf(const ConditionalRule& rule, ValidationSet& set, const FSet& model) const {
  // The mirror of ValidateExclusionIf: a listed code in the second element demands a value in the
  // first.
  if (!rule.Codes || rule.Positions.size() != 2) Unfit(rule);
  const ElementContext& first = At(rule, rule.Positions[0]);
  const ElementContext& second = At(rule, rule.Positions[1]);
  if (rule.Codes->Contains(second.Value) && !Present(first))
    Report(first, codes::kSituationalRequiredElementMissing, set, model);
}

}  // namespace x12
