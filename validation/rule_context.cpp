#include "validation/rule_context.h"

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

[[noreturn]] void Unfit(const ConditionalRule& rule) {
  throw std::runtime_error("Invalid validation rule " + rule.ToError());
}

bool Present(const ElementContext& element) noexcept { return !element.Value.empty(); }

// Equal as the UTF-16 text they decode to: an invalid sequence reads as
// U+FFFD, so differing bytes can still be the same characters.
bool SameCharacters(std::string_view a, std::string_view b) noexcept {
  if (a == b) return true;
  if (text::IsAscii(a) || text::IsAscii(b)) return false;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (text::DecodeUtf8(a, i) != text::DecodeUtf8(b, j)) return false;
  return i == a.size() && j == b.size();
}

}  // namespace

std::size_t RuleCodes::size() const noexcept {
  std::size_t count = 1;
  for (const char c : text_) count += c == '_';
  return count;
}

bool RuleCodes::Contains(std::string_view value) const noexcept {
  for (const std::string_view code : *this)
    if (SameCharacters(code, value)) return true;
  return false;
}

void RuleCodes::Iterator::Cut() noexcept {
  if (done_) return;
  const std::size_t cut = text_.find('_', start_);
  end_ = cut == std::string_view::npos ? text_.size() : cut;
}

RuleCodes::Iterator& RuleCodes::Iterator::operator++() noexcept {
  if (end_ == text_.size()) {
    done_ = true;
  } else {
    start_ = end_ + 1;
    Cut();
  }
  return *this;
}

std::string ConditionalRule::ToError() const {
  std::string text(text::EncodeUtf8(Letter).View());
  for (const std::int32_t position : Positions) {
    const std::string digits = std::to_string(position);
    if (digits.size() < 2) text += '0';
    text += digits;
  }
  return text;
}

RuleContext::RuleContext(const std::vector<std::string>* rules, std::int32_t segmentOrdinal,
                         std::int32_t segmentIndex, SegmentErrorNames* names)
    : segmentOrdinal_(segmentOrdinal), segmentIndex_(segmentIndex), names_(names) {
  if (!rules) return;
  hasRules_ = true;
  rules_.Reserve(rules->size());
  for (const std::string& text : *rules) AddRule(text);
  _elements.Reserve(positions_.count());
}

void RuleContext::AddRule(std::string_view rule) {
  const std::size_t cut = rule.find('_');
  const std::string_view first = rule.substr(0, cut);
  if (first.empty()) Malformed(rule);
  std::size_t next = 0;
  const char32_t letter = text::DecodeUtf8(first, next);
  // A letter beyond the BMP leaves its low surrogate among the position
  // characters. No pair holding a non-ASCII byte reads as a number, so
  // counting bytes is counting characters once every pair has read.
  const std::string_view pairs = first.substr(next);
  if (letter >= 0x10000 || pairs.size() < 2 || pairs.size() % 2 != 0) Malformed(rule);
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    std::int32_t position = 0;
    if (!RulePositions::ReadPair(pairs.substr(i, 2), position)) Malformed(rule);
    positions_.set(SlotOf(position));
  }

  const bool situational = letter == U'F' || letter == U'S';
  if (situational && (cut == std::string_view::npos || pairs.size() != 4)) Malformed(rule);
  ConditionalRule& parsed = rules_.Add();
  parsed.Letter = static_cast<char16_t>(letter);
  parsed.Positions = RulePositions(pairs);
  if (cut != std::string_view::npos) parsed.Codes.emplace(rule.substr(cut + 1));
}

void RuleContext::Record(const ElementContext& element) {
  if (!HasPosition(element.Position)) return;
  std::uint8_t& slot = slots_[SlotOf(element.Position)];
  if (slot != 0) return;
  _elements.Add(element);
  slot = static_cast<std::uint8_t>(_elements.size());
}

const ElementContext& RuleContext::At(const ConditionalRule& rule, std::int32_t position) const {
  if (const ElementContext* element = Find(position)) return *element;
  throw std::runtime_error("No element recorded at position " + std::to_string(position) +
                          " for validation rule " + rule.ToError());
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
  if (!hasRules_) return;
  for (const ConditionalRule& rule : rules_) {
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
  if (rule.Positions.size() < 2) Unfit(rule);
  RequireRecorded(rule);
  bool any = false;
  for (const std::int32_t position : rule.Positions) any = any || Present(At(rule, position));
  if (!any) return;
  for (const std::int32_t position : rule.Positions) {
    const ElementContext& element = At(rule, position);
    if (!Present(element)) Report(element, codes::kPairedElementMissing, set, model);
  }
}

void RuleContext::ValidateConditional(const ConditionalRule& rule, ValidationSet& set, const FSet& model) const {
  if (rule.Positions.size() < 2) Unfit(rule);
  RequireRecorded(rule);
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
  for (std::size_t i = 1; i < rule.Positions.size(); ++i)
    Report(At(rule, rule.Positions[i]), codes::kConditionalAnyElementMissing, set, model);
}

void RuleContext::ValidateExclusion(const ConditionalRule& rule, ValidationSet& set, const FSet& model) const {
  if (rule.Positions.size() < 2) Unfit(rule);
  RequireRecorded(rule);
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
  if (rule.Codes->Contains(second.Value) && Present(first))
    Report(first, codes::kSituationalExclusionViolated, set, model);
}

void RuleContext::ValidateRequiredIf(const ConditionalRule& rule, ValidationSet& set, const FSet& model) const {
  if (!rule.Codes || rule.Positions.size() != 2) Unfit(rule);
  const ElementContext& first = At(rule, rule.Positions[0]);
  const ElementContext& second = At(rule, rule.Positions[1]);
  if (rule.Codes->Contains(second.Value) && !Present(first))
    Report(first, codes::kSituationalRequiredElementMissing, set, model);
}

}  // namespace x12
