// The configuration JSON of "parse" and "start_split" as bound records, and
// their conversion into the options that the reader and the acknowledgment
// generator read. Every member starts absent, false or 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "translation/read_options.h"
#include "translation/splitter.h"
#include "validation/ack_options.h"

namespace x12 {

struct AckConfig {
  bool SupressTa1 = false;
  bool Ak901P = false;
  bool GenForValid = false;
  bool Gen997 = false;

  AckOptions ToAckOptions() const;
};

struct ValidateConfig {
  std::optional<std::string> Regex{};
  std::optional<std::string> DateFormat{};
  std::optional<std::string> TimeFormat{};
  bool SkipSeqCount = false;
  bool SkipHlSeq = false;
  std::int32_t SnipLevel = 0;
  std::int32_t MaxErrors = 0;

  // Reader options carrying new validator options built from these members.
  // A "regex" the engine refuses raises its RegexPatternError. Neither the
  // split settings nor the acknowledgment options are set: callers do that.
  ReadOptions ToReadOptions() const;
};

struct ParseConfig {
  std::optional<Splitter> Split{};
  std::optional<ValidateConfig> Validate{};
  std::optional<AckConfig> Ack{};
};

}  // namespace x12
