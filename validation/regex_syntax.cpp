#include "validation/regex_syntax.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <new>

#include "model/failures.h"
#include "model/unicode_text.h"

namespace x12 {
namespace {

std::string EngineMessage(int code) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (length < 0) return "regular expression error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

// One match data block per thread: a yes/no search needs only the first
// pair, and a block that no two matches share keeps IsValid thread-safe
// without an allocation per call.
pcre2_match_data* ThreadMatchData() {
  struct Holder {
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    ~Holder() { pcre2_match_data_free(data); }
  };
  thread_local Holder holder;
  if (holder.data == nullptr) throw std::bad_alloc();
  return holder.data;
}

}  // namespace

RegexSyntax::RegexSyntax(std::string_view validSymbols) {
  if (validSymbols.empty()) throw ArgumentError("validSymbols");
  int error = 0;
  PCRE2_SIZE offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(validSymbols.data()), validSymbols.size(), 0,
                        &error, &offset, nullptr);
  if (code_ == nullptr) {
    if (error == PCRE2_ERROR_NOMEMORY) throw std::bad_alloc();
    throw RegexPatternError(EngineMessage(error), offset);
  }
  // JIT is an optimisation only: without it the interpreter runs the same pattern.
  (void)pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
  context_ = pcre2_match_context_create(nullptr);
  if (context_ == nullptr) {
    pcre2_code_free(code_);
    throw std::bad_alloc();
  }
  pcre2_set_match_limit(context_, kMatchLimit);
  pcre2_set_depth_limit(context_, kDepthLimit);
  pcre2_set_heap_limit(context_, kHeapLimitKiB);
}

RegexSyntax::~RegexSyntax() {
  pcre2_match_context_free(context_);
  pcre2_code_free(code_);
}

bool RegexSyntax::IsValid(std::string_view value) const {
  // Any byte above 0x7F belongs to a non-ASCII character (or to invalid
  // UTF-8, which reads as U+FFFD): such a value never passes.
  if (!text::IsAscii(value)) return false;
  const auto subject = reinterpret_cast<PCRE2_SPTR>(value.data());
  pcre2_match_data* data = ThreadMatchData();
  int rc = pcre2_match(code_, subject, value.size(), 0, 0, data, context_);
  // The JIT's own stack is small; the interpreter keeps its frames on the
  // heap under the heap limit, so a deep but honest match still completes.
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
    rc = pcre2_match(code_, subject, value.size(), 0, PCRE2_NO_JIT, data, context_);
  if (rc >= 0) return true;  // 0: matched, the one-pair vector was too small
  switch (rc) {
    case PCRE2_ERROR_NOMATCH:
      return false;
    case PCRE2_ERROR_MATCHLIMIT:
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT:
      throw RegexMatchTimeoutError();
    case PCRE2_ERROR_NOMEMORY:
      throw std::bad_alloc();
    default:
      throw std::runtime_error(EngineMessage(rc));
  }
}

}  // namespace x12
