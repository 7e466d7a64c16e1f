// A balancing rule of a message model: which formula (Id) and which element
// positions feed it (SubRules), plus the running sums it collects.
//
// The running state lives on the model record because each reader's merged
// model holds its own copy of every rule and lives exactly as long as the
// sums must (one parse call or one split session); nothing else does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/decimal.h"
#include "model/ordered_map.h"

namespace x12 {

struct SubRule {
  // The ordinal of a segment term, then 1-based element positions in it.
  std::vector<std::int32_t> Elements;
};

// (segment term ordinal, element position): one running sum of a rule.
struct RuleKey {
  std::int32_t Segment = 0;
  std::int32_t Position = 0;
  friend bool operator==(const RuleKey&, const RuleKey&) = default;
};

struct RuleKeyHash {
  std::size_t operator()(const RuleKey& k) const noexcept {
    const std::uint64_t x = (std::uint64_t{static_cast<std::uint32_t>(k.Segment)} << 32) |
                            static_cast<std::uint32_t>(k.Position);
    return static_cast<std::size_t>((x ^ (x >> 29)) * 0xbf58476d1ce4e5b9ull >> 16);
  }
};

class Rule {
 public:
  // From the model file.
  std::int32_t Id = 0;
  std::vector<SubRule> SubRules;

  // Builds the keys with zero sums and the trigger from the sub-rules as
  // they stand (ordinals already raised by the merge). Fails with
  // std::runtime_error on a malformed rule: no sub-rules, a first sub-rule
  // without segment and position, an empty sub-rule, a key listed twice.
  void Init();

  // Running state, never part of the file: the validator feeds and resets
  // it through a model it only reads, hence mutable. Sums holds one entry
  // per key, in key order; key 1 is the trigger.
  mutable OrderedMap<RuleKey, Decimal, RuleKeyHash> Sums;
  std::int32_t TriggerOrdinal = 0;
  std::int32_t TriggerPosition = 0;
  mutable std::int32_t TriggerIndex = 0;           // 0-based segment index of the latest trigger, 0 for none
  mutable std::int32_t TriggerElementOrdinal = 0;  // element term at the trigger position then, 0 for none
};

}  // namespace x12
