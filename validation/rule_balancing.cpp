/*
 * Sums element values per rule key and compares the sums by the rule's formula. Add routes a value
 * to its sum by segment ordinal and position; when a new trigger occurrence begins, it first calls
 * Validate, which picks the formula by rule id, reports a mismatch and resets. The sums and the
 * trigger's place live in the rule and change through a const reference, so one rule can't serve
 * two sets at once. No later trigger closes the last group of a set, so the caller has to call
 * Validate for it.
 */
#include "validation/rule_balancing.h"

#include <stdexcept>
#include <string>

#include "translation/result_codes.h"
#include "validation/validation_set.h"

namespace x12 {
namespace {

bool IsBlank(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsSign(char c) noexcept { return c == '+' || c == '-'; }

std::string RuleName(const Rule& rule) { return "Balancing rule with id = " + std::to_string(rule.Id); }

// Key n (from 1) of the rule: the running sum of its n-th key.
const Decimal& Key(const Rule& rule, std::size_t n) { return rule.Sums.Entries()[n - 1].Value; }

// The count must match exactly. Key indexes without a check, so the formulas test this first; a
// rule with another number of keys passes without an error.
bool HasKeys(const Rule& rule, std::size_t count) noexcept { return rule.Sums.size() == count; }

// Keys first to last, added from the lowest.
Decimal Total(const Rule& rule, std::size_t first, std::size_t last) {
  Decimal total = Key(rule, first);
  for (std::size_t n = first + 1; n <= last; ++n) total += Key(rule, n);
  return total;
}

// Error 51 at the trigger occurrence, or at Index 1 without an element
// reference when the group had none.
void Report(const Rule& rule, const Decimal& data, ValidationSet& set, const FSet& model) {
  set.AddError(rule.TriggerOrdinal, rule.TriggerIndex, rule.TriggerElementOrdinal, rule.TriggerPosition - 1,
               /*compositeIndex=*/0, /*repetitionIndex=*/0, codes::kBalancingFailed, data.ToString(), model);
}

// Zeroes the values but keeps the entries, so a sum found before the reset can still be added to
// after it.
void Reset(const Rule& rule) noexcept {
  for (auto& sum : rule.Sums) sum.Value = Decimal{};
  rule.TriggerIndex = 0;
  rule.TriggerElementOrdinal = 0;
}

}  // namespace

// Takes blanks and a leading sign, then the body, then blanks and a trailing sign. The text "
// 1,234.50- " has the body 1,234.50, is parsed as 1234.50 and returned as -1234.50.
std::optional<Decimal> RuleBalancing::ReadNumber(std::string_view value) {
  std::size_t i = 0;
  const std::size_t n = value.size();
  while (i < n && IsBlank(value[i])) ++i;
  bool negative = false, hasSign = false;
  if (i < n && IsSign(value[i])) {
    negative = value[i++] == '-';
    hasSign = true;
  }
  const std::size_t begin = i;
  bool digits = false, point = false, grouped = false;
  // Stops at the first character that doesn't fit, such as a second '.'; the loop over the rest
  // then refuses it. Group sizes aren't checked: 1,2 reads as 12.
  for (; i < n; ++i) {
    const char c = value[i];
    if (c >= '0' && c <= '9')
      digits = true;
    else if (c == '.' && !point)
      point = true;
    else if (c == ',' && digits && !point)  // group separators stand between digits of the integer part
      grouped = true;
    else
      break;
  }
  // Refuses empty text, a lone sign or point, and a blank between sign and digits.
  if (!digits) return std::nullopt;
  const std::string_view body = value.substr(begin, i - begin);
  for (; i < n; ++i) {
    const char c = value[i];
    if (IsBlank(c)) continue;
    // One sign at most, in front or behind: 5- is -5, but -5- is no number.
    if (!IsSign(c) || hasSign) return std::nullopt;
    negative = c == '-';
    hasSign = true;
  }

  std::optional<Decimal> number;
  if (grouped) {
    std::string plain;  // short amounts stay in the string's own buffer
    plain.reserve(body.size());
    for (const char c : body)
      if (c != ',') plain.push_back(c);
    number = Decimal::Parse(plain);
  } else {
    number = Decimal::Parse(body);
  }
  if (number && negative) number = -*number;
  return number;
}

void RuleBalancing::Add(const Rule& rule, std::int32_t segmentOrdinal, std::int32_t segmentIndex,
                        std::int32_t elementOrdinal, std::int32_t position, std::string_view value,
                        ValidationSet& set, const FSet& model) {
  if (segmentOrdinal == 0 || rule.TriggerOrdinal == 0) return;
  // A value no key names ends here, so it closes no group even when it stands in a trigger
  // segment.
  Decimal* sum = rule.Sums.Find(RuleKey{segmentOrdinal, position});
  if (sum == nullptr) return;
  // With the trigger seen at index 4, a value at index 9 first evaluates the old group and then
  // counts toward the new one. The reset sets TriggerIndex to 0, so the next values at index 9
  // don't evaluate again.
  if (segmentOrdinal == rule.TriggerOrdinal) {
    // A new occurrence of the trigger closes the group of the previous one.
    if (rule.TriggerIndex > 0 && rule.TriggerIndex != segmentIndex) Validate(rule, set, model);
    if (position == rule.TriggerPosition) {
      rule.TriggerIndex = segmentIndex;
      rule.TriggerElementOrdinal = elementOrdinal;
    }
  }
  const std::optional<Decimal> number = ReadNumber(value);
  if (!number) return;
  try {
    *sum += *number;  // the reset of Validate leaves every sum in place
  } catch (const std::overflow_error&) {
    throw std::runtime_error(RuleName(rule) + ": the sum of segment " + std::to_string(segmentOrdinal) +
                             " element " + std::to_string(position) + " leaves the decimal range.");
  }
}

void RuleBalancing::Validate(const Rule& rule, ValidationSet& set, const FSet& model) {
  using Formula = void (*)(const Rule&, ValidationSet&, const FSet&);
  static constexpr Formula kFormulas[] = {Validate1, Validate2, Validate3, Validate4, Validate5,
                                          Validate6, Validate7, Validate8, Validate9, Validate10};
  if (rule.Id < 1 || rule.Id > 10)
    throw std::runtime_error("Rule with id = " + std::to_string(rule.Id) + " does not exist.");
  try {
    kFormulas[rule.Id - 1](rule, set, model);
  } catch (const std::overflow_error&) {
    throw std::runtime_error(RuleName(rule) + ": its formula leaves the decimal range.");
  }
  // Comes last because the error takes its place and data from the fields cleared here. An
  // exception skips it and leaves the sums as they were.
  Reset(rule);
}

// key 1 = key 2
void RuleBalancing::Validate1(const Rule& rule, ValidationSet& set, const FSet& model) {
  if (!HasKeys(rule, 2)) return;
  if (Key(rule, 1) != Key(rule, 2)) Report(rule, Key(rule, 1), set, model);
}

// (key 1 - (key 3 + ... + key 8)) - (key 9 + ... + key 14) = key 2
void RuleBalancing::Validate2(const Rule& rule, ValidationSet& set, const FSet& model) {
  if (!HasKeys(rule, 14)) return;
  // With key 1 = 100, keys 3 to 8 adding to 20 and keys 9 to 14 to 5, key 2 must be 75. The error
  // carries key 2.
  if ((Key(rule, 1) - Total(rule, 3, 8)) - Total(rule, 9, 14) != Key(rule, 2)) Report(rule, Key(rule, 2), set, model);
}

// key 1 - (key 3 + ... + key 8) = key 2
void RuleBalancing::Validate3(const Rule& rule, ValidationSet& set, const FSet& model) {
  if (!HasKeys(rule, 8)) return;
  if (Key(rule, 1) - Total(rule, 3, 8) != Key(rule, 2)) Report(rule, Key(rule, 2), set, model);
}

// key 2 below zero: key 1 = 0; otherwise key 2 - (key 3 + ... + key 8) = key 1
void RuleBalancing::Validate4(const Rule& rule, ValidationSet& set, const FSet& model) {
  // Key 2 = 100 with 30 in keys 3 to 8 needs key 1 = 70; key 2 = -10 needs key 1 = 0, whatever the
  // other keys hold.
  if (!HasKeys(rule, 8)) return;
  const bool balanced =
      Key(rule, 2).IsNegative() ? Key(rule, 1).IsZero() : Key(rule, 2) - Total(rule, 3, 8) == Key(rule, 1);
  if (!balanced) Report(rule, Key(rule, 1), set, model);
}

void RuleBalancing::Validate5(const Rule& rule, ValidationSet& set, const FSet& model) {
  Validate1(rule, set, model);
}

void RuleBalancing::Validate6(const Rule& rule, ValidationSet& set, const FSet& model) {
  Validate1(rule, set, model);
}

// key 3 above zero: key 1 = key 2 + key 3; otherwise nothing is checked
void RuleBalancing::Validate7(const Rule& rule, ValidationSet& set, const FSet& model) {
  if (!HasKeys(rule, 3)) return;
  const Decimal& third = Key(rule, 3);
  // Key 3 = 0 skips the check here, while Validate9 would still compare key 1 with key 2.
  if (third.IsZero() || third.IsNegative()) return;
  if (Key(rule, 1) != Key(rule, 2) + third) Report(rule, Key(rule, 1), set, model);
}

void RuleBalancing::Validate8(const Rule& rule, ValidationSet& set, const FSet& model) {
  Validate7(rule, set, model);
}

// key 1 = key 2 + key 3
void RuleBalancing::Validate9(const Rule& rule, ValidationSet& set, const FSet& model) {
  if (!HasKeys(rule, 3)) return;
  if (Key(rule, 1) != Key(rule, 2) + Key(rule, 3)) Report(rule, Key(rule, 1), set, model);
}

void RuleBalancing::Validate10(const Rule& rule, ValidationSet& set, const FSet& model) {
  Validate1(rule, set, model);
}

}  // namespace x12
