// The test that alphanumeric element values must pass when one is configured.
#pragma once

#include <string_view>

namespace x12 {

class SyntaxSet {
 public:
  virtual ~SyntaxSet() = default;
  // value is UTF-8 text of one element value.
  virtual bool IsValid(std::string_view value) const = 0;
};

}  // namespace x12
