// Writes the 997 or 999 functional acknowledgment, with a TA1 where one is
// asked for, of a finished validation result.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "model/separators.h"
#include "validation/ack_options.h"

namespace x12 {

class ValidationSet;

class X12Ack {
 public:
  // The local date and time the acknowledgment is stamped with.
  using Clock = std::function<std::tm()>;

  X12Ack();
  // Tests fix the time through here.
  explicit X12Ack(Clock clock);

  // The acknowledgment text; empty when no interchange is acknowledged.
  // Missing options are the defaults. Reading the errors sorts them.
  std::string Generate(ValidationSet& set, const Separators& separators, const AckOptions* options);
};

}  // namespace x12
