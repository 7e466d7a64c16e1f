// The settings of one validation run: built once per reader (from the
// configuration, or with these defaults) and only read afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "validation/ack_options.h"
#include "validation/syntax_set.h"

namespace x12 {

struct ValidateOptions {
  // Qualified type names: the members carry the names of their types.
  std::shared_ptr<const x12::SyntaxSet> SyntaxSet;  // none: alphanumeric values are not tested
  std::optional<std::string> DateFormat;            // present and not empty: replaces the built-in date patterns
  std::optional<std::string> TimeFormat;            // present and not empty: replaces the built-in time patterns
  x12::AckOptions AckOptions;
  std::int32_t SnipLevel = 2;  // 1 to 4
  std::int32_t MaxErrors = 100;
  char32_t DecimalMark = U'.';  // no configuration key sets it
  bool SkipSeqCount = false;
  bool SkipHlSeq = false;
};

}  // namespace x12
