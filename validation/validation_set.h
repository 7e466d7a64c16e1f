// The result of validating one input: the errors found, the number of
// segments the parse recorded, the acknowledgment text, and the tree of
// interchange, group and transaction-set contexts built on the way. The
// checks write into it; the acknowledgment and the result JSON read it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/definitions.h"
#include "model/fset.h"
#include "model/separators.h"
#include "translation/error_set.h"
#include "validation/envelope_error_context.h"

namespace x12 {

class ValidationSet {
 public:
  ValidationSet() = default;
  ValidationSet(const ValidationSet&) = delete;
  ValidationSet& operator=(const ValidationSet&) = delete;

  // The errors by Index, then ElementIndex; equal ones keep the order in
  // which they were added, so one input always reads the same. Sorted at the
  // first read after an addition.
  const std::vector<ErrorSet>& Errors();
  std::int32_t ErrorsCount() const noexcept { return static_cast<std::int32_t>(errors_.size()); }
  // The number of segments the parse recorded; the validator sets it last.
  std::int32_t DataCount() const noexcept { return dataCount_; }
  void SetDataCount(std::int32_t count) noexcept { dataCount_ = count; }
  // The acknowledgment text, set in mode 3 only.
  const std::optional<std::string>& Ack() const noexcept { return ack_; }
  void SetAck(std::string ack) { ack_ = std::move(ack); }

  // Set when the error limit stopped the segment checks: the segments after
  // it were not examined, and the header, trailer and structure checks did
  // not run.
  bool StoppedAtLimit = false;

  // One entry per interchange the validator accepted, in input order. A
  // context stays in the tree once opened; closing it clears only the
  // Current field of its level.
  std::vector<std::unique_ptr<EnvelopeErrorContext>> Envelopes;
  EnvelopeErrorContext* CurrentEnvelope = nullptr;
  GroupErrorContext* CurrentGroup = nullptr;
  MessageErrorContext* CurrentMessage = nullptr;

  // Opens an interchange at an ISA while none is open.
  void OpenEnvelope(std::int32_t position, std::string_view segment, const Segment& definition,
                    const Separators& separators);
  // Opens a group at a GS; records 424 and opens nothing while a group is
  // open or no interchange is.
  bool AddGroup(std::int32_t position, std::string_view segment, const Segment& definition,
                const Separators& separators);
  // Opens a transaction set at an ST; records 202 while a set is open, else
  // 213 while no group is, and opens nothing then.
  bool AddMessage(std::int32_t position, std::string_view segment, const Segment& definition,
                  const Separators& separators, std::string_view messageKey);

  // A segment error at the segment's 0-based position.
  void AddError(std::int32_t segmentOrdinal, std::int32_t position, std::int32_t code, const FSet& model);
  // An element error; element and composite index are 0-based, the
  // repetition index is stored as given.
  void AddError(std::int32_t segmentOrdinal, std::int32_t position, std::int32_t elementOrdinal,
                std::int32_t elementIndex, std::int32_t compositeIndex, std::int32_t repetitionIndex,
                std::int32_t code, std::optional<std::string_view> data, const FSet& model);
  // An element error as above, its segment tag, loop id and element tag
  // already looked up (GetSegmentTag, GetLoopId, GetElementTag).
  void AddError(std::int32_t position, std::string_view tag, std::optional<std::string_view> loopId,
                std::optional<std::string_view> elementTag, std::int32_t elementIndex,
                std::int32_t compositeIndex, std::int32_t repetitionIndex, std::int32_t code,
                std::optional<std::string_view> data);
  void AddError(ErrorSet error);

  // The tag of a segment term, or of the trigger segment of a loop term.
  static std::string_view GetSegmentTag(std::int32_t ordinal, const FSet& model);
  // The id of a loop term, or of the loop that holds the term.
  static std::optional<std::string_view> GetLoopId(std::int32_t ordinal, const FSet& model);
  // The reference of an element or composite term; none for an ordinal of
  // 0 or less and for other kinds.
  static std::optional<std::string_view> GetElementTag(std::int32_t ordinal, const FSet& model);

 private:
  std::vector<ErrorSet> errors_;
  bool sorted_ = false;
  std::int32_t dataCount_ = 0;
  std::optional<std::string> ack_;
  // Message keys, kept once for all the sets that share them.
  std::unordered_set<std::string> keys_;
};

}  // namespace x12
