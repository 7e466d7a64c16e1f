// The built-in model of the interchange envelope (ISA, TA1, GS, GE, IEA),
// as a model document that every reader binds afresh.
#pragma once

#include <string_view>

namespace x12 {

extern const std::string_view kEnvelopeModel;

}  // namespace x12
