// The envelope contexts the validator keeps while it walks the segments:
// one per interchange (ISA to IEA), functional group (GS to GE) and
// transaction set (ST to SE), with what their header and trailer segments
// held, and the header and trailer checks run over them at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "model/definitions.h"
#include "model/separators.h"
#include "translation/error_set.h"
#include "validation/error_item.h"

namespace x12 {

class ValidationSet;

// Control values are views into the segment text, which outlives the
// contexts (the caller's input, kept for the whole call or session).
class MessageErrorContext {
 public:
  // Records the ST; fails with "No control number found in ST." or, after
  // that, "No message ID found in ST.". messageKey must outlive the context.
  MessageErrorContext(std::int32_t position, std::string_view segment, const Segment& definition,
                      const Separators& separators, std::string_view messageKey);

  ErrorItem Header;
  std::optional<ErrorItem> Trailer;
  std::string_view ControlNumber;                     // ST02, never empty
  std::string_view MessageId;                         // ST01, never empty
  std::string_view MessageKey;                        // the key of the set's message model
  std::optional<std::string_view> ConventionReference;  // ST03; none when the definition has no third element
  bool HasParseErrors = false;                        // set by the structure pass

  void AddTrailer(std::int32_t position, std::string_view segment, const Segment& definition,
                  const Separators& separators);
  // SE02 present, control numbers agreeing, SE01 counting ST to SE.
  void ValidateTrailer(ValidationSet& set) const;
};

class GroupErrorContext {
 public:
  // Records the GS; fails with "No version found in GS." when GS08 is empty.
  GroupErrorContext(std::int32_t position, std::string_view segment, const Segment& definition,
                    const Separators& separators);

  ErrorItem Header;
  std::optional<ErrorItem> Trailer;
  std::vector<std::unique_ptr<MessageErrorContext>> Messages;  // empty until the first set
  std::string_view GroupControlNumber;                          // GS06
  std::string_view VersionAndRelease;                           // GS08, never empty

  void AddTrailer(std::int32_t position, std::string_view segment, const Segment& definition,
                  const Separators& separators);
  // The group trailer checks; changes nothing, so the acknowledgment can
  // ask again.
  std::vector<ErrorSet> ValidateTrailer() const;
};

class EnvelopeErrorContext {
 public:
  EnvelopeErrorContext(std::int32_t position, std::string_view segment, const Segment& definition,
                       const Separators& separators);

  ErrorItem Header;
  std::optional<ErrorItem> Trailer;
  std::vector<std::unique_ptr<GroupErrorContext>> Groups;  // empty until the first group
  std::string_view InterchangeControlNumber;               // ISA13
  // ISA14 as the header check found it; none until that check has run.
  std::optional<std::string_view> AcknowledgementRequested;

  void AddTrailer(std::int32_t position, std::string_view segment, const Segment& definition,
                  const Separators& separators);
  // The ISA value checks; also stores AcknowledgementRequested.
  void ValidateHeader(ValidationSet& set);
  // IEA present, control numbers agreeing, IEA01 counting the groups.
  void ValidateTrailer(ValidationSet& set) const;
};

}  // namespace x12
