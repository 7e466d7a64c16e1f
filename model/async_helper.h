// Waits for a model source's answer on the calling thread. The library
// starts no thread, so the operation simply runs here.
#pragma once

#include <utility>

namespace x12 {

struct AsyncHelper {
  // The operation's result; its failure reaches the caller unchanged, of its
  // own type and with its own text.
  template <class Operation>
  static decltype(auto) RunSync(Operation&& operation) {
    return std::forward<Operation>(operation)();
  }
};

}  // namespace x12
