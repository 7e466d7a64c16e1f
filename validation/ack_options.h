// The switches that shape a generated acknowledgment. A new set has all off.
#pragma once

namespace x12 {

struct AckOptions {
  bool Gen997 = false;       // write a 997 instead of a 999
  bool Ak901P = false;       // AK901 may be "P" where it would be "E"
  bool GenForValid = false;  // accepted transaction sets get an AK2 loop too
  bool SupressTa1 = false;   // write no TA1 segment
};

}  // namespace x12
