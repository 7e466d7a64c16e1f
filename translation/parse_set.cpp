/*
 * Keeps the list of terms that the next segment may be, and moves it along as segments match.
 * StartParsing fills the list from a message model, merging the model first when its key is new.
 * ParseSlow sends a segment either to the envelope lookup or to matching; Match takes the first
 * candidate that fits, and the list is then rebuilt around it. Plans, code list indexes and
 * candidate states are learnt from one revision of Format, so Relearn drops them together when the
 * model changes.
 */
#include "translation/parse_set.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "model/async_helper.h"
#include "model/failures.h"
#include "model/fset_context.h"
#include "model/self_listing_loop.h"
#include "translation/result_codes.h"

namespace x12 {
namespace {

std::string NotFound(const MessageContext& context) {
  // A model name takes precedence: format, agency and version are then left out of the text.
  if (!context.Model.empty())
    return "Format not found in Sardune for model=" + context.Model + " message=" + context.MessageId + ".";
  return "Format not found in Sardune for format=" + context.Format + " agency=" + context.Agency +
         " version=" + context.Version + " message=" + context.MessageId + ".";
}

}  // namespace

// The candidates are replaced only in the last step, so any failure before it leaves the previous
// list in place, though a newly merged model stays merged.
void ParseSet::StartParsing(const MessageContext& context) {
  if (!Format) throw ArgumentError("Format");
  if (!_modelClient) throw ArgumentError("_modelClient");
  const std::string key = context.GetId();
  if (!Format->Messages.Contains(key)) {
    std::unique_ptr<FSet> loaded = AsyncHelper::RunSync([&] {
      return _modelClient->LoadFormat(context.Format, context.Agency, context.Version, context.MessageId,
                                      context.Model);
    });
    // Checked before the merge, so an answer without messages adds nothing to Format.
    if (!loaded || loaded->Messages.empty()) throw InvalidDataError(NotFound(context));
    MergeFormat(std::move(loaded), key);
  }
  // Looked up only after the merge, which would invalidate an earlier reference.
  const Message& message = Format->GetMessage(key);
  if (!message.S) throw std::runtime_error("Message " + key + " lists no terms.");
  CheckStructure(key, *message.S);
  // A copy, because matching edits the list while the model's own must stay whole for the next
  // set. An empty list leaves no candidates, so the next segment is treated as outside a set.
  candidates_.assign(message.S->begin(), message.S->end());
  lazy_ = false;
}

// Once per message key and revision of the merged model: a later merge can
// supply a group that an earlier model only named, closing a loop.
void ParseSet::CheckStructure(const std::string& key, std::span<const std::int32_t> top) {
  if (checkedRevision_ != Format->Revision()) {
    checkedRevision_ = Format->Revision();
    checkedKeys_.Clear();
  }
  // Only passed keys are stored: a message that failed is examined, and refused, again each time.
  if (checkedKeys_.Contains(key)) return;
  if (const std::optional<std::int32_t> loop = FindSelfListingLoop(*Format, top)) {
    const Term& term = Format->GetTerm(*loop);
    const Group* group = Format->Groups.Find(term.Id);
    // Names the group by its tag, or by the term's ordinal when the model has no such group.
    throw std::runtime_error("Malformed model for message " + key + ": " +
                             (term.T == TermType::All ? "unordered group " : "loop ") +
                             (group ? group->Tag : std::to_string(*loop)) +
                             " lists itself as a member, directly or through a nested loop.");
  }
  checkedKeys_.TryAdd(key, true);
}

// Takes what the inline path of Parse leaves: no model, no candidates, or a segment without a cut.
ParseResult ParseSet::ParseSlow(std::int32_t index, std::string_view segment, std::string_view tag,
                                const Separators& separators, const SegmentCut* cut) {
  if (!Format) throw ArgumentError("Format");
  if (!HasCandidates()) {
    // Outside a transaction set only the envelope segments are known.
    std::int32_t control = -1;
    if (Format->TryGetFromControls(tag, control)) {
      AddToMap(index, control);
      return {true, control};
    }
    return Unexpected(index, tag);
  }
  return ParseInSet(index, segment, tag, separators, cut);
}

ParseResult ParseSet::Match(std::int32_t index, ParsedSegment& parsed) {
  const FSet& model = *Format;
  const std::string_view tag = parsed.Tag;
  std::int32_t control = -1;
  // After an answered segment candidates_ is stale; both CurrentState and TryCandidate read it, so
  // the list is copied out first.
  Materialize();
  MatchResult match;
  const std::uint32_t state = CurrentState();
  CandidateStates::Run run;
  if (state != CandidateStates::kNone &&
      states_.Positions(state, parsed.Key, [&](std::int32_t ordinal) { return PlanOf(ordinal).TagKey; }, run)) {
    // Only the candidates of this tag, and those that must be asked whatever the tag.
    for (const std::uint32_t i : run.Positions)
      if (TryCandidate(i, parsed, match)) return MatchedInState(index, state, run, i, parsed, match);
  } else {
    // Without a usable state every candidate is tried in list order. Passing kNone to Advance
    // splices the list directly and learns no transition.
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
      if (!TryCandidate(i, parsed, match)) continue;
      Advance(CandidateStates::kNone, i, match);
      AddToMap(index, match.Ordinal);
      return {true, match.Ordinal};
    }
  }
  if (model.TryGetFromControls(tag, control)) {
    // An envelope segment inside a set: its trailer is missing, reported
    // at the segment before this one.
    AddToMap(index, control);
    // AddError adds 1 again, so for index 5, the sixth segment, the error is placed at position 5.
    AddError(WrappingAdd(index, -1), codes::kSetTrailerMissing);
    // With the list empty, later segments go to the envelope lookup until StartParsing fills it
    // again.
    ClearCandidates();
    return {true, control};
  }
  // The candidates stay untouched, so the segment after an unexpected one is tried against the
  // same list.
  return Unexpected(index, tag);
}

ParseResult ParseSet::Unexpected(std::int32_t index, std::string_view tag) {
  if (!ErrorsFull()) Errors.push_back(ErrorSet::ForSegment(WrappingAdd(index, 1), tag, codes::kUnexpectedSegment, std::nullopt));
  return {};
}

void ParseSet::Relearn(const FSet& model) {
  if (!plans_.Follow(model)) return;
  Materialize();  // before its state is forgotten
  indexByElement_.Clear();
  indexes_.clear();
  // A list follows each match of a segment or loop term.
  std::size_t lists = 16;
  // Sizes the states from the model: 40 segment and loop terms give 56 lists.
  for (const auto& entry : model.Terms)
    lists += entry.Value.T == TermType::Segment || entry.Value.T == TermType::Loop ? 1 : 0;
  states_.Reset(lists);
  state_ = CandidateStates::kNone;
}

// Follows the lookups of FSet::TryMatch; wherever one would fail, TryMatch
// must run and fail itself.
ParseSet::CandidatePlan ParseSet::LearnCandidate(std::int32_t ordinal) {
  // Each early return leaves Definition null, which makes TryCandidate call TryMatch for this
  // ordinal.
  CandidatePlan plan;
  const FSet& model = *Format;
  const Term* term = model.Terms.Find(ordinal);
  if (term == nullptr) return plan;
  plan.Matched = ordinal;
  if (term->T == TermType::Loop) {
    const Group* loop = model.Groups.Find(term->Id);
    if (loop == nullptr || loop->S.empty()) return plan;
    // A loop is recognised by its first member: with S = {7, 8, 9} a match gives ordinal 7 and
    // puts 8 and 9 in front of the list.
    plan.Matched = loop->S.front();
    plan.FollowUps = std::span<const std::int32_t>(loop->S).subspan(1);
    term = model.Terms.Find(plan.Matched);
    if (term == nullptr) return plan;
  } else if (term->T != TermType::Segment) {
    return plan;
  }
  const Segment* definition = model.Segments.Find(term->Id);
  if (definition == nullptr) return plan;
  const std::uint32_t key = PackTag(definition->Tag);
  // A tag that is empty or longer than three bytes cannot be packed; kNoShortcut then has the
  // candidate tried for segments of any tag, with the tags compared in full.
  plan.TagKey = key == kUnpackable ? kNoShortcut : key;
  plan.FirstList = definition->FC != 0 ? IndexOf(definition->FC) : nullptr;
  plan.SecondList = definition->SC != 0 ? IndexOf(definition->SC) : nullptr;
  plan.Definition = definition;
  return plan;
}

const CodeListIndex* ParseSet::IndexOf(std::int32_t element) {
  if (const std::uint32_t* known = indexByElement_.Find(element)) return indexes_[*known].get();
  // Held through unique_ptr so that the index keeps its address when the vector grows: plans store
  // the raw pointer.
  indexes_.push_back(std::make_unique<CodeListIndex>(Format->GetCodeSet(element)));
  indexByElement_.TryAdd(element, static_cast<std::uint32_t>(indexes_.size() - 1));
  return indexes_.back().get();
}

// The new list reads: follow-ups, the matched candidate, the candidates after it.
void ParseSet::Splice(std::size_t matched, const MatchResult& match) {
  // The matched candidate itself is kept so that it can repeat. With {10, 20, 30, 40}, a match at
  // position 2 and follow-ups {31, 32}, the list becomes {31, 32, 30, 40}; without follow-ups it
  // is {30, 40}.
  const auto kept = candidates_.begin() + static_cast<std::ptrdiff_t>(matched);
  if (match.FollowUpCount() == 0) {
    candidates_.erase(candidates_.begin(), kept);
    return;
  }
  spliced_.clear();
  spliced_.insert(spliced_.end(), match.First.begin(), match.First.end());
  spliced_.insert(spliced_.end(), match.Second.begin(), match.Second.end());
  spliced_.insert(spliced_.end(), kept, candidates_.end());
  // Swapping leaves the old buffer as scratch, so its capacity serves the next splice.
  candidates_.swap(spliced_);
}

void ParseSet::AddError(std::int32_t index, std::int32_t code) {
  // The test comes before the append, so a MaxErrors of 0 still lets one error in.
  if (ErrorsFull()) return;
  Errors.push_back(ErrorSet::Envelope(WrappingAdd(index, 1), code));
}

void ParseSet::AddError(std::int32_t index, std::string message, std::int32_t code) {
  if (ErrorsFull()) return;
  ErrorSet error;
  error.Index = WrappingAdd(index, 1);
  error.Code = code;
  error.Message = std::move(message);
  Errors.push_back(std::move(error));
}

// AddToMap comes here for the first entry and for an index not above the highest one.
void ParseSet::AddToData(std::int32_t index, std::int32_t ordinal) {
  if (!Data) {
    Data.emplace();
    Data->reserve(512);
  }
  SegmentMap& data = *Data;
  // The reader's indexes only grow, so an index above all before is new;
  // only another caller pays for a search.
  if (!data.empty() && index <= highestIndex_ && data.HasIndex(index))
    throw std::runtime_error("Segment ordinal " + std::to_string(ordinal) + " is duplicate.");
  // In an empty map the first index is taken whatever it is, even a negative one below the initial
  // 0.
  if (data.empty() || index > highestIndex_) highestIndex_ = index;
  data.push_back({index, ordinal});
}

}  // namespace x12
