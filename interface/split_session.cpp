#include "interface/split_session.h"

namespace x12 {

void SplitSession::End() noexcept {
  if (!reader) return;
  try {
    reader->Dispose();
  } catch (...) {
    // The reader is freed below whatever Dispose did.
  }
  reader.reset();
}

SplitSession::~SplitSession() { End(); }

}  // namespace x12
