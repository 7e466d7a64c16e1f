/*
 * Checks a rule's sub-rules and derives its zeroed sums and trigger from them.
 */
#include "model/rule.h"

#include <stdexcept>
#include <string>

namespace x12 {

void Rule::Init() {
  const std::string name = "Balancing rule with id = " + std::to_string(Id);
  if (SubRules.empty()) throw std::runtime_error(name + " has no sub-rules.");
  const auto& first = SubRules.front().Elements;
  if (first.size() < 2)
    throw std::runtime_error(name + " has no trigger: its first sub-rule needs a segment and an element position.");

  // Filled aside and moved in only after the last check, so a throw leaves the rule's previous
  // running state untouched.
  OrderedMap<RuleKey, Decimal, RuleKeyHash> sums;
  for (const SubRule& sub : SubRules) {
    if (sub.Elements.empty()) throw std::runtime_error(name + " has an empty sub-rule.");
    const std::int32_t segment = sub.Elements.front();
    // Elements {5, 2, 3} give the keys (5, 2) and (5, 3). A later sub-rule with only a segment
    // passes and adds no key.
    for (std::size_t i = 1; i < sub.Elements.size(); ++i) {
      const RuleKey key{segment, sub.Elements[i]};
      if (!sums.TryAdd(key, Decimal{}).second)
        throw std::runtime_error(name + " lists segment " + std::to_string(key.Segment) + " position " +
                                 std::to_string(key.Position) + " twice.");
    }
  }
  Sums = std::move(sums);
  TriggerOrdinal = first[0];
  TriggerPosition = first[1];
  TriggerIndex = 0;
  TriggerElementOrdinal = 0;
}

}  // namespace x12
