/*
 * Copies bound configuration records into options; validator texts and numbers that are absent,
 * empty or out of range leave the defaults of ValidateOptions standing.
 */
#include "interface/parse_config.h"

#include <memory>

#include "validation/regex_syntax.h"
#include "validation/validate_options.h"

namespace x12 {

AckOptions AckConfig::ToAckOptions() const {
  AckOptions options;
  options.Gen997 = Gen997;
  options.Ak901P = Ak901P;
  options.GenForValid = GenForValid;
  options.SupressTa1 = SupressTa1;
  return options;
}

ReadOptions ValidateConfig::ToReadOptions() const {
  ReadOptions read;
  auto validate = std::make_shared<ValidateOptions>();
  // Both pointers share one object, so what is set through `validate` below reaches the result.
  read.ValidatorOptions = validate;
  if (DateFormat && !DateFormat->empty()) validate->DateFormat = DateFormat;
  if (TimeFormat && !TimeFormat->empty()) validate->TimeFormat = TimeFormat;
  if (Regex && !Regex->empty()) validate->SyntaxSet = std::make_shared<const RegexSyntax>(*Regex);
  validate->SkipHlSeq = SkipHlSeq;
  validate->SkipSeqCount = SkipSeqCount;
  if (MaxErrors > 0) validate->MaxErrors = MaxErrors;
  // A level such as 0 or 5 is ignored, not refused.
  if (SnipLevel >= 1 && SnipLevel <= 4) validate->SnipLevel = SnipLevel;
  return read;
}

}  // namespace x12
