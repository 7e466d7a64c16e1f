// Finds a loop or unordered group that lists itself among its members,
// directly or through nested loops. Matching against such a model would
// lengthen the candidate list with every trigger segment, so readers refuse
// the model instead.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "model/fset.h"

namespace x12 {

// The ordinal of a loop or unordered group reachable from the top-level
// terms that contains itself, or none. Missing terms and groups are passed
// over: matching reports those itself.
std::optional<std::int32_t> FindSelfListingLoop(const FSet& model, std::span<const std::int32_t> top);

}  // namespace x12
