// The model binding: one read of a model file (UTF-8 JSON) straight into
// an FSet. Keys are matched exactly, unknown members skipped, every member
// optional, null accepted for texts and collections.
#pragma once

#include <memory>
#include <string_view>

#include "model/fset.h"

namespace x12 {

class FSetContext {
 public:
  // The bound model, or null for the JSON literal null. Fails with
  // JsonError carrying the reader's message (and, for a member that does
  // not bind, the path of that member).
  static std::unique_ptr<x12::FSet> FSet(std::string_view json);

  // The two ways FSet reads a file, for tests that hold them side by side:
  // straight from the bytes, which gives way (null) at anything but the
  // plain form model files are written in, and from a checked DOM document,
  // which FSet falls back on then and which alone names a failure.
  static std::unique_ptr<x12::FSet> FSetDirect(std::string_view json);
  static std::unique_ptr<x12::FSet> FSetChecked(std::string_view json);
};

}  // namespace x12
