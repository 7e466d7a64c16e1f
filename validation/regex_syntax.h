// The configured "regex" test of alphanumeric values: a PCRE2 pattern compiled
// once, searched anywhere in an ASCII value, with a bounded amount of work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "validation/syntax_set.h"

struct pcre2_real_code_8;
struct pcre2_real_match_context_8;

namespace x12 {

// A match ran past its work budget (the stand-in for a one-second timeout).
// It is not a verdict on the value, so it ends the read instead of becoming
// an element error.
class RegexMatchTimeoutError : public std::runtime_error {
 public:
  RegexMatchTimeoutError()
      : std::runtime_error("The regular expression match timed out: it exceeded its match limit.") {}
};

// The engine refused the pattern; the text is the engine's own.
class RegexPatternError : public std::runtime_error {
 public:
  RegexPatternError(const std::string& message, std::size_t offset)
      : std::runtime_error(message), offset_(offset) {}
  std::size_t Offset() const noexcept { return offset_; }

 private:
  std::size_t offset_;
};

class RegexSyntax final : public SyntaxSet {
 public:
  // Work budget of one match. Measured: a catastrophic backtrack stops after
  // about 0.25 s in the interpreter and 0.03 s under JIT.
  static constexpr std::uint32_t kMatchLimit = 10'000'000;
  static constexpr std::uint32_t kDepthLimit = 100'000;
  static constexpr std::uint32_t kHeapLimitKiB = 64 * 1024;

  // Empty validSymbols raises ArgumentError("validSymbols"); a pattern the
  // engine refuses raises RegexPatternError.
  explicit RegexSyntax(std::string_view validSymbols);
  ~RegexSyntax() override;
  RegexSyntax(const RegexSyntax&) = delete;
  RegexSyntax& operator=(const RegexSyntax&) = delete;

  // True when every character is ASCII and the pattern matches somewhere.
  // Safe to call from several threads at once. Raises RegexMatchTimeoutError
  // when the match exceeds its budget.
  bool IsValid(std::string_view value) const override;

 private:
  pcre2_real_code_8* code_ = nullptr;
  pcre2_real_match_context_8* context_ = nullptr;
};

}  // namespace x12
