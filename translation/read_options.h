// Options an X12 reader is built with.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "model/separators.h"
#include "translation/segment_validator.h"
#include "translation/splitter.h"

namespace x12 {

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

struct ReadOptions {
  TextEncoding Encoding = TextEncoding::Utf8;
  std::optional<std::string> ModelName;                 // no exported function sets it
  std::shared_ptr<ValidateOptions> ValidatorOptions;    // absent: the validator's defaults
  std::optional<Separators> PresetSeparators;           // absent: read from the ISA
  std::int32_t BufferSize = 1024;                       // characters
  std::optional<Splitter> Split;                        // only split sessions set it
  // Builds the validator of a reader with the Validate flag; none: no validator.
  SegmentValidatorFactory ValidatorFactory = nullptr;
};

}  // namespace x12
