#include "interface/split_session.h"

namespace x12 {

SplitSession::~SplitSession() {
  if (!reader) return;
  try {
    reader->Dispose();
  } catch (...) {
    // The reader is freed below whatever Dispose did.
  }
}

}  // namespace x12
