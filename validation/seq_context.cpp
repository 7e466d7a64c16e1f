/*
 * Checks the running number that segments of one scope carry in a fixed element. The constructor
 * reads from the definition which element to count and where counting starts, Add records one
 * entry per segment in call order, and Validate then compares the entries with the expected run.
 * Errors appear only at Validate, which leaves the entries in place.
 */
#include "validation/seq_context.h"

#include <stdexcept>
#include <string>

#include "model/delimiter.h"
#include "translation/result_codes.h"
#include "model/int32_text.h"
#include "validation/validation_set.h"

namespace x12 {

SeqContext::SeqContext(const Segment& definition) {
  const std::string_view setting = definition.SeqC ? std::string_view(*definition.SeqC) : std::string_view();
  const Delimiter comma(U',');
  PieceCursor cursor(setting, comma);
  std::string_view piece;
  cursor.Next(piece);
  const std::optional<std::int32_t> pos = ReadInt32(piece);
  if (!pos) throw std::runtime_error("SeqCount pos must be numeric.");
  pos_ = *pos;
  if (cursor.Next(piece)) {  // further pieces are not read
    const std::optional<std::int32_t> offset = ReadInt32(piece);
    if (!offset) throw std::runtime_error("SeqCount pos must be numeric.");
    offset_ = *offset;
  }
  // offset_ starts at -1, so a setting without a second piece fails here too; zero is accepted for
  // both.
  if (pos_ < 0 || offset_ < 0) throw std::runtime_error("SeqCount pos and offset must be a positive number.");
  if (static_cast<std::size_t>(pos_) >= definition.S.size())
    throw std::out_of_range("SeqCount pos " + std::to_string(pos_) + " is beyond the " +
                            std::to_string(definition.S.size()) + " elements of segment " + definition.Tag + ".");
  elementOrdinal_ = definition.S[static_cast<std::size_t>(pos_)];
}

void SeqContext::Add(std::string_view segment, char32_t dataElement, std::int32_t segmentOrdinal,
                     std::int32_t position) {
  const Delimiter delimiter(dataElement);
  PieceCursor cursor(segment, delimiter);
  std::string_view piece;
  cursor.Next(piece);  // the tag
  // With pos_ 0 one piece is read after the tag, with pos_ 2 three. A segment that is too short
  // leaves no entry, so it uses up no number in Validate.
  for (std::int32_t i = 0; i <= pos_; ++i)
    if (!cursor.Next(piece)) return;  // the segment ends before the number
  const std::optional<std::int32_t> value = ReadInt32(piece);
  entries_.push_back(Entry{value.value_or(0), value.has_value(), position, segmentOrdinal});
}

void SeqContext::Validate(ValidationSet& set, const FSet& model) const {
  // Held in 64 bits so that counting up from the largest offset cannot overflow.
  std::int64_t expected = offset_;
  for (const Entry& entry : entries_) {
    // With offset 0, the values 1, 3, 3 are compared with 1, 2, 3: only the second is reported.
    ++expected;  // a wrong number does not shift what the next must be
    if (entry.Numeric && entry.Value == expected) continue;
    const std::int32_t code = entry.Numeric ? codes::kSegmentOutOfSequence : codes::kSequenceNotNumeric;
    const std::optional<std::string_view> loopId = ValidationSet::GetLoopId(entry.SegmentOrdinal, model);
    const std::optional<std::string_view> elementTag = ValidationSet::GetElementTag(elementOrdinal_, model);
    set.AddError(ErrorSet::ForElement(
        entry.Position + 1, ValidationSet::GetSegmentTag(entry.SegmentOrdinal, model),
        loopId ? std::optional<std::string>(std::in_place, *loopId) : std::nullopt, code, pos_ + 1,
        std::string(elementTag.value_or(std::string_view())), /*repetitionIndex=*/0, /*compositeIndex=*/0,
        entry.Numeric ? std::optional<std::string>(std::to_string(entry.Value)) : std::nullopt));
  }
}

}  // namespace x12
