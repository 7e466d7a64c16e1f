/*
 * Holds the shared state in a function-local static, built once even when threads race.
 */
#include "interface/process_state.h"

namespace x12 {

ProcessState& TheProcessState() {
  static ProcessState state;
  return state;
}

}  // namespace x12
