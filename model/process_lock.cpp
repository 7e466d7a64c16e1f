/*
 * Keeps the mutex in a function-local static, initialised thread-safely on first use.
 */
#include "model/process_lock.h"

namespace x12 {

std::recursive_mutex& ProcessLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace x12
