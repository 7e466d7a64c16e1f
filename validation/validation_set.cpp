/*
 * Collects the errors of one input and grows the tree of interchanges, groups and transaction
 * sets. Opening a level appends a context to its parent's list, which owns it, and points that
 * level's Current field at it; a group needs an open interchange and a set an open group, else an
 * error is recorded instead. The AddError overloads that take a position turn it into a 1-based
 * Index and look names up through the static Get functions. Additions clear sorted_, and the next
 * call of Errors restores the order.
 */
#include "validation/validation_set.h"

#include <algorithm>

#include "translation/errors_list.h"
#include "translation/result_codes.h"

namespace x12 {
namespace {

// An absent text stays absent, while an empty one becomes a present, empty string.
std::optional<std::string> Owned(std::optional<std::string_view> text) {
  return text ? std::optional<std::string>(std::in_place, *text) : std::nullopt;
}

}  // namespace

// Returns the live list, not a copy: an AddError while a caller iterates may reallocate it, and
// later additions stay unsorted until the next call.
const std::vector<ErrorSet>& ValidationSet::Errors() {
  if (sorted_) return errors_;
  sorted_ = true;
  const auto before = [](const ErrorSet& a, const ErrorSet& b) {
    return a.Index != b.Index ? a.Index < b.Index : a.ElementIndex < b.ElementIndex;
  };
  // The segment checks add in order; the structure pass adds behind them.
  if (std::is_sorted(errors_.begin(), errors_.end(), before)) return errors_;
  // A record is large: sort its keys, then move each record once.
  struct Key {
    std::int32_t Index, ElementIndex;
    std::uint32_t At;
  };
  std::vector<Key> keys;
  keys.reserve(errors_.size());
  for (std::size_t i = 0; i < errors_.size(); ++i)
    keys.push_back({errors_[i].Index, errors_[i].ElementIndex, static_cast<std::uint32_t>(i)});
  // Stable, so equal keys keep their order of addition: records added as (3,1), (2,0), (3,1) come
  // out with At 1, 0, 2.
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.Index != b.Index ? a.Index < b.Index : a.ElementIndex < b.ElementIndex;
  });
  std::vector<ErrorSet> sorted;
  sorted.reserve(errors_.size());
  // Each At occurs once, so no record is moved from twice.
  for (const Key& key : keys) sorted.push_back(std::move(errors_[key.At]));
  errors_ = std::move(sorted);
  return errors_;
}

void ValidationSet::OpenEnvelope(std::int32_t position, std::string_view segment, const Segment& definition,
                                 const Separators& separators) {
  // Does not test whether an interchange is already open; that is up to the caller. The context
  // sits behind a unique_ptr, so CurrentEnvelope stays valid when the vector grows.
  Envelopes.push_back(std::make_unique<EnvelopeErrorContext>(position, segment, definition, separators));
  CurrentEnvelope = Envelopes.back().get();
}

bool ValidationSet::AddGroup(std::int32_t position, std::string_view segment, const Segment& definition,
                             const Separators& separators) {
  if (CurrentGroup != nullptr || CurrentEnvelope == nullptr) {
    AddError(ErrorSet::Envelope(position + 1, codes::kInvalidInterchangeContent));
    return false;
  }
  auto group = std::make_unique<GroupErrorContext>(position, segment, definition, separators);
  // Taken before the move below, which leaves the local pointer null but the context at the same
  // address.
  CurrentGroup = group.get();
  CurrentEnvelope->Groups.push_back(std::move(group));
  return true;
}

bool ValidationSet::AddMessage(std::int32_t position, std::string_view segment, const Segment& definition,
                               const Separators& separators, std::string_view messageKey) {
  if (CurrentMessage != nullptr) {
    AddError(ErrorSet::Envelope(position + 1, codes::kSetTrailerMissing));
    return false;
  }
  if (CurrentGroup == nullptr) {
    AddError(ErrorSet::Envelope(position + 1, codes::kSetNotInGroup));
    return false;
  }
  // A repeated key yields the string stored the first time. The set's strings do not move when it
  // rehashes, so the view holds as long as this object keeps its keys.
  const std::string_view key = *keys_.emplace(messageKey).first;
  auto message = std::make_unique<MessageErrorContext>(position, segment, definition, separators, key);
  CurrentMessage = message.get();
  CurrentGroup->Messages.push_back(std::move(message));
  return true;
}

void ValidationSet::AddError(std::int32_t segmentOrdinal, std::int32_t position, std::int32_t code,
                             const FSet& model) {
  const std::string_view tag = GetSegmentTag(segmentOrdinal, model);
  std::optional<std::string> loopId = Owned(GetLoopId(segmentOrdinal, model));
  AddError(ErrorSet::ForSegment(position + 1, tag, code, std::move(loopId)));
}

void ValidationSet::AddError(std::int32_t segmentOrdinal, std::int32_t position, std::int32_t elementOrdinal,
                             std::int32_t elementIndex, std::int32_t compositeIndex, std::int32_t repetitionIndex,
                             std::int32_t code, std::optional<std::string_view> data, const FSet& model) {
  const std::string_view tag = GetSegmentTag(segmentOrdinal, model);
  const std::optional<std::string_view> loopId = GetLoopId(segmentOrdinal, model);
  AddError(position, tag, loopId, GetElementTag(elementOrdinal, model), elementIndex, compositeIndex,
           repetitionIndex, code, data);
}

void ValidationSet::AddError(std::int32_t position, std::string_view tag, std::optional<std::string_view> loopId,
                             std::optional<std::string_view> elementTag, std::int32_t elementIndex,
                             std::int32_t compositeIndex, std::int32_t repetitionIndex, std::int32_t code,
                             std::optional<std::string_view> data) {
  // The record ErrorSet::ForElement makes, built in place: the segment
  // checks add one for every fault they find.
  const std::string& message = ErrorsList::GetMessage(code);
  // Added only after the message lookup, so a lookup that throws leaves no blank record in the
  // list.
  ErrorSet& error = errors_.emplace_back();
  sorted_ = false;
  // Position 4 with element index 2 gives Index 5 and ElementIndex 3; the repetition index below
  // gets no such shift.
  error.Index = position + 1;
  error.Tag.assign(tag);
  // Pads a short tag with spaces to two characters: "X" becomes "X ". Longer tags stay whole.
  if (error.Tag.size() < 2) error.Tag.resize(2, ' ');
  error.Code = code;
  if (loopId) error.LoopId.emplace(*loopId);
  error.Message = message;
  error.ElementIndex = elementIndex + 1;
  if (elementTag) error.ETag.assign(*elementTag);
  error.RepetitionIndex = repetitionIndex;
  error.CompositeIndex = compositeIndex + 1;
  if (data) error.Data.emplace(*data);
}

// Stores the record as it is, so its indexes must already be 1-based.
void ValidationSet::AddError(ErrorSet error) {
  errors_.push_back(std::move(error));
  sorted_ = false;
}

std::string_view ValidationSet::GetSegmentTag(std::int32_t ordinal, const FSet& model) {
  const Term* term = &model.GetTerm(ordinal);
  // A loop's errors name the segment that starts it: an acknowledgment line
  // names a segment, never a loop id.
  if (term->T == TermType::Loop) term = &model.GetTerm(model.GetLoop(term->Id).S.front());
  // One step from loop to trigger is enough only while a loop's S is not empty and starts with a
  // segment term. The result is a view that must not outlive the model.
  return model.GetSegment(term->Id).Tag;
}

std::optional<std::string_view> ValidationSet::GetLoopId(std::int32_t ordinal, const FSet& model) {
  const Term& term = model.GetTerm(ordinal);
  // A loop term names itself, not the loop around it.
  if (term.T == TermType::Loop) return std::string_view(model.GetLoop(term.Id).Tag);
  return model.GetParentLoopId(term.PId);
}

std::optional<std::string_view> ValidationSet::GetElementTag(std::int32_t ordinal, const FSet& model) {
  if (ordinal <= 0) return std::nullopt;
  const Term& term = model.GetTerm(ordinal);
  if (term.T == TermType::Composite) return std::string_view(model.GetComposite(term.Id).Tag);
  if (term.T == TermType::Element) return std::string_view(model.GetElement(term.Id).Tag);
  return std::nullopt;
}

}  // namespace x12
