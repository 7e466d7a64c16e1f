// The one process-wide lock. It is re-entrant: the log takes it for every
// line, also from code that already holds it.
#pragma once

#include <mutex>

namespace x12 {

std::recursive_mutex& ProcessLock();

}  // namespace x12
