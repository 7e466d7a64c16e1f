#include "validation/structure_validator.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/failures.h"
#include "model/segment_helper.h"
#include "translation/result_codes.h"
#include "validation/validation_set.h"

namespace x12 {
namespace {

// The 0-based segment indexes of the parse errors, sorted, so that each set
// asks whether one lies in its range without walking them all.
class ParseErrorIndexes {
 public:
  explicit ParseErrorIndexes(const std::vector<ErrorSet>& errors) {
    indexes_.reserve(errors.size());
    for (const ErrorSet& e : errors) indexes_.push_back(static_cast<std::int64_t>(e.Index) - 1);
    std::sort(indexes_.begin(), indexes_.end());
  }
  bool AnyWithin(std::int64_t first, std::int64_t last) const noexcept {
    const auto it = std::lower_bound(indexes_.begin(), indexes_.end(), first);
    return it != indexes_.end() && *it <= last;
  }

 private:
  std::vector<std::int64_t> indexes_;
};

// False when the control number was seen before in the scope; an empty one
// is never a duplicate.
bool IsNew(std::unordered_set<std::string_view>& seen, std::string_view controlNumber) {
  return controlNumber.empty() || seen.insert(controlNumber).second;
}

bool Consecutive(std::span<const SegmentOrdinal> segments) noexcept {
  for (std::size_t i = 1; i < segments.size(); ++i)
    if (static_cast<std::int64_t>(segments[i].Index) != static_cast<std::int64_t>(segments[i - 1].Index) + 1)
      return false;
  return true;
}

// Start ordinals below it are kept as bits: a bound model's ordinals are
// dense from 0, so the bits of one list take a few hundred bytes.
constexpr std::int32_t kMaxBitOrdinal = 1 << 16;

bool Contains(const std::vector<std::int32_t>& sorted, std::int32_t ordinal) noexcept {
  return std::binary_search(sorted.begin(), sorted.end(), ordinal);
}

void SortUnique(std::vector<std::int32_t>& ordinals) {
  std::sort(ordinals.begin(), ordinals.end());
  ordinals.erase(std::unique(ordinals.begin(), ordinals.end()), ordinals.end());
}

// Segment indexes come from the parse's count; a wrap is kept defined.
std::int32_t Next(std::int32_t index) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(index) + 1u);
}

}  // namespace

StructureValidator::StructureValidator(ValidationSet& set, const ValidateOptions& options) noexcept
    : set_(set), options_(options) {}

bool StructureValidator::AtLimit() const noexcept { return set_.ErrorsCount() >= options_.MaxErrors; }

void StructureValidator::ValidateStructure(const ParseSet& parseSet) {
  if (!parseSet.Data) throw ArgumentError("Data");
  if (!parseSet.Format) throw ArgumentError("Format");
  const SegmentMap& data = *parseSet.Data;
  const ParseErrorIndexes parseErrors(parseSet.Errors);

  std::unordered_set<std::string_view> interchanges, groups, sets;
  for (const auto& envelope : set_.Envelopes) {
    envelope->ValidateHeader(set_);
    envelope->ValidateTrailer(set_);
    if (!IsNew(interchanges, envelope->InterchangeControlNumber))
      set_.AddError(ErrorSet::Envelope(envelope->Header.Position + 1, codes::kDuplicateInterchangeControlNumber));

    groups.clear();
    for (const auto& group : envelope->Groups) {
      for (ErrorSet& error : group->ValidateTrailer()) set_.AddError(std::move(error));
      if (!IsNew(groups, group->GroupControlNumber))
        set_.AddError(ErrorSet::Envelope(group->Header.Position + 1, codes::kGroupControlNumberNotUnique));

      sets.clear();
      for (const auto& message : group->Messages) {
        if (AtLimit()) return;
        const std::int32_t st = message->Header.Position;
        const std::int32_t se = message->Trailer ? message->Trailer->Position : 0;
        // Positions count the segments the validator was handed, which are
        // the entries of the parse's map; the parse numbers its errors by
        // its own segment count, so the set's range is taken in that count.
        const bool mapped = st >= 0 && st <= se && static_cast<std::size_t>(se) < data.size();
        if (message->Trailer && !parseSet.Errors.empty() &&
            (mapped ? parseErrors.AnyWithin(data[static_cast<std::size_t>(st)].Index,
                                            data[static_cast<std::size_t>(se)].Index)
                    : parseErrors.AnyWithin(st, se))) {
          message->HasParseErrors = true;
          continue;
        }
        message->ValidateTrailer(set_);
        if (!IsNew(sets, message->ControlNumber))
          set_.AddError(ErrorSet::Envelope(st + 1, codes::kSetControlNumberNotUnique));
        if (message->Trailer && se != 0 && st < se && options_.SnipLevel > 1 && mapped) {
          const auto first = static_cast<std::size_t>(st);
          const std::size_t count = static_cast<std::size_t>(se) - first + 1;
          const Message& model = parseSet.Format->GetMessage(message->MessageKey);
          // As ValidateMessage over the entries, without copying their indexes.
          if (data.Consecutive(first, count)) {
            data.CopyOrdinals(first, count, setOrdinals_);
            Walk(data[first].Index, model, *parseSet.Format);
          }
        }
      }
    }
  }
}

void StructureValidator::ValidateMessage(std::span<const SegmentOrdinal> segments, const Message& message,
                                         const ParseSet& parseSet) {
  if (!parseSet.Format) throw ArgumentError("Format");
  // A gap in the indexes means a segment the walk cannot account for; the
  // parse has reported it, or could not for its own limit.
  if (segments.empty() || !Consecutive(segments)) return;
  setOrdinals_.clear();
  for (const SegmentOrdinal& segment : segments) setOrdinals_.push_back(segment.Ordinal);
  Walk(segments.front().Index, message, *parseSet.Format);
}

void StructureValidator::Walk(std::int32_t firstIndex, const Message& message, const FSet& model) {
  if (model_ != &model) {
    maxes_.clear();
    plans_.clear();
    following_.clear();
    groupStarts_.clear();
  }
  model_ = &model;
  ordinals_ = setOrdinals_;
  firstIndex_ = firstIndex;
  consumed_.assign(ordinals_.size(), 0);
  consumedCount_ = 0;
  stack_.clear();
  sorted_.clear();
  Frame& top = stack_.emplace_back();
  if (message.S) top.Children = *message.S;
  top.Packed = PlanOf(top.Children);
  top.End = ordinals_.size();
  last_ = firstIndex;

  while (!stack_.empty()) {
    if (AtLimit()) return;  // cut short: what is left unconsumed is not judged
    Frame frame = stack_.back();
    stack_.pop_back();
    if (frame.Instances) frame = LastInstance(frame);
    Examine(frame);
  }
  if (consumedCount_ != ordinals_.size()) throw std::runtime_error("Validation failed!");
}

StructureValidator::Frame StructureValidator::LastInstance(const Frame& instances) {
  std::size_t start = instances.End - 1;
  while (start > instances.Begin && ordinals_[start] != instances.Trigger) --start;
  if (start > instances.Begin) {
    Frame& rest = stack_.emplace_back(instances);
    rest.End = start;
  }
  Frame last;
  last.Children = instances.Children;
  last.Packed = instances.Packed;
  last.Begin = start;
  last.End = instances.End;
  return last;
}

void StructureValidator::Examine(Frame& frame) {
  poppedBegin_ = frame.Begin;
  poppedEnd_ = frame.End;
  poppedRepeats_ = frame.Repeats;
  if (frame.Packed != nullptr)
    ExaminePlanned(frame);
  else
    ExamineEach(frame);
}

void StructureValidator::ExaminePlanned(Frame& frame) {
  Plan& plan = *frame.Packed;
  const std::int64_t* keys = plan.Keys.data();
  const std::size_t children = plan.Keys.size();
  // As ExamineEach; handedWhole as there.
  bool handedWhole = false;
  for (std::size_t child = 0; child < children; ++child) {
    // Most children are optional segments and loops that are not next:
    // nothing to do.
    const std::int64_t next = frame.Begin < frame.End ? ordinals_[frame.Begin] : kNoSegment;
    while (keys[child] != kStop && keys[child] != next)
      if (++child == children) return;
    Step& step = plan.Steps[child];
    Dispatch(frame, child, frame.Children[child], *step.Child, handedWhole, &step);
  }
}

void StructureValidator::ExamineEach(Frame& frame) {
  // Set once a loop or group took the whole slice, which the frame keeps
  // for the positions of what is missing after it; no later term takes it
  // again (only a model listing one start twice would try).
  bool handedWhole = false;
  for (std::size_t child = 0; child < frame.Children.size(); ++child) {
    const std::int32_t ordinal = frame.Children[child];
    const Term& term = model_->GetTerm(ordinal);
    // Most children are optional segments that are not next: nothing to do.
    if (term.T == TermType::Segment && term.U != u'M' &&
        (frame.Begin >= frame.End || ordinals_[frame.Begin] != ordinal))
      continue;
    Dispatch(frame, child, ordinal, term, handedWhole, nullptr);
  }
}

// Inline, as SegmentStep: they run for nearly every segment.
[[gnu::always_inline]] inline void StructureValidator::Dispatch(Frame& frame, std::size_t child,
                                                                std::int32_t ordinal, const Term& term,
                                                                bool& handedWhole, Step* step) {
  const std::int32_t missingAt = frame.Begin < frame.End ? IndexAt(frame.Begin) : Next(last_);
  switch (term.T) {
    case TermType::Segment:
      SegmentStep(frame, ordinal, term, missingAt, step);
      break;
    case TermType::Loop:
      LoopStep(frame, child, term, handedWhole, missingAt, step);
      break;
    case TermType::All:
      AllStep(frame, child, term, handedWhole, missingAt, step);
      break;
    default:
      break;
  }
}

[[gnu::always_inline]] inline void StructureValidator::SegmentStep(Frame& frame, std::int32_t ordinal,
                                                                   const Term& term, std::int32_t missingAt,
                                                                   const Step* step) {
  if (frame.Begin < frame.End && ordinals_[frame.Begin] == ordinal) {
    std::size_t end = frame.Begin + 1;
    while (end < frame.End && ordinals_[end] == ordinal) ++end;
    Consume(frame.Begin, end);
    const std::int32_t max = step != nullptr ? step->Max : MaxOf(ordinal, term);
    if (static_cast<std::int64_t>(max) < static_cast<std::int64_t>(end - frame.Begin)) {
      // The first occurrence beyond the maximum; a maximum of 0 or less
      // makes the first one too many.
      const std::size_t beyond = frame.Begin + static_cast<std::size_t>(std::max(max, 0));
      set_.AddError(ordinal, IndexAt(beyond), codes::kSegmentOverMaximum, *model_);
    }
    last_ = IndexAt(end - 1);
    frame.Begin = end;
  } else if (term.U == u'M') {
    set_.AddError(ordinal, missingAt, codes::kMandatorySegmentMissing, *model_);
  }
}

void StructureValidator::LoopStep(Frame& frame, std::size_t child, const Term& term, bool& handedWhole,
                                  std::int32_t missingAt, Step* step) {
  const Group& group = step != nullptr ? *step->Members : model_->GetLoop(term.Id);
  const std::int32_t trigger = group.S.front();
  if (frame.Begin >= frame.End || handedWhole || ordinals_[frame.Begin] != trigger) {
    if (term.U == u'M') set_.AddError(trigger, missingAt, codes::kMandatorySegmentMissing, *model_);
    return;
  }
  const std::size_t begin = frame.Begin;
  const std::size_t end = TakeExtent(frame, child, handedWhole, step);
  Plan* const inner = InnerOf(group, step);
  if (PushSingle(group.S, inner, begin, end)) return;
  std::int64_t instances = 1;
  std::size_t start = begin;
  for (std::size_t i = begin + 1; i < end; ++i)
    if (ordinals_[i] == trigger) {
      ++instances;
      start = i;
    }
  if (instances == 1) {
    Push(group.S, inner, begin, end);
  } else {
    // Each instance is smaller than the slice: none repeats it.
    Frame& all = stack_.emplace_back();
    all.Children = group.S;
    all.Packed = inner;
    all.Begin = begin;
    all.End = end;
    all.Instances = true;
    all.Trigger = trigger;
  }
  last_ = IndexAt(start);
  if ((step != nullptr ? step->Max : SegmentHelper::GetMax(term)) < instances)
    set_.AddError(frame.Children[child], last_, codes::kLoopOverMaximum, *model_);
}

void StructureValidator::AllStep(Frame& frame, std::size_t child, const Term& term, bool& handedWhole,
                                 std::int32_t missingAt, Step* step) {
  const Group& group = step != nullptr ? *step->Members : model_->GetLoop(term.Id);
  if (step == nullptr) {
    starts_ = &StartsOf(group);
  } else {
    if (step->Starts == nullptr) step->Starts = &StartsOf(group);
    starts_ = step->Starts;
  }
  const std::vector<std::int32_t>& startSet = starts_->Sorted;
  if (frame.Begin >= frame.End || handedWhole || !Contains(startSet, ordinals_[frame.Begin])) {
    if (term.U != u'M') return;
    if (starts_->InOrder.empty()) throw std::runtime_error("Group is empty for id = " + std::to_string(term.Id));
    set_.AddError(starts_->InOrder.front(), missingAt, codes::kMandatorySegmentMissing, *model_);
    return;
  }
  const std::size_t begin = frame.Begin;
  const std::size_t end = TakeExtent(frame, child, handedWhole, step);
  Plan* const inner = InnerOf(group, step);
  if (PushSingle(group.S, inner, begin, end)) return;
  // Every segment that is no member start belongs to the member start
  // before it; a member met again after another one begins a new occurrence.
  seen_.clear();
  seenOrder_.clear();
  std::int64_t occurrences = 0;
  std::size_t start = begin;
  std::int32_t previous = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const std::int32_t s = ordinals_[i];
    if (!Contains(startSet, s)) continue;
    if (i != begin && s != previous && seen_.contains(s)) {
      PushOccurrence(group.S, inner, start, i);
      ++occurrences;
      start = i;
      seen_.clear();
      seenOrder_.clear();
    }
    if (seen_.insert(s).second) seenOrder_.push_back(s);
    previous = s;
  }
  PushOccurrence(group.S, inner, start, end);
  ++occurrences;
  last_ = IndexAt(start);
  if (SegmentHelper::GetMax(term) < occurrences)
    set_.AddError(seenOrder_.front(), last_, codes::kLoopOverMaximum, *model_);
}

std::size_t StructureValidator::TakeExtent(Frame& frame, std::size_t child, bool& handedWhole, Step* step) {
  if (step != nullptr && step->Following == nullptr) step->Following = &Following(frame, child);
  const OrdinalSet& following = step != nullptr ? *step->Following : Following(frame, child);
  // The front is the term's own start; the extent runs to the next start of
  // a later term. Each segment is looked at once per frame.
  std::size_t i = frame.Begin + 1;
  if (!following.Empty())
    while (i < frame.End && !following.Contains(ordinals_[i])) ++i;
  if (following.Empty() || i == frame.End) {
    handedWhole = true;
    return frame.End;
  }
  frame.Begin = i;
  return i;
}

const StructureValidator::OrdinalSet& StructureValidator::Following(const Frame& frame, std::size_t child) {
  // A reordered list's are learnt for each occurrence: no bits for them.
  const auto learn = [&](OrdinalSet& following) {
    following.Assign(model_->GetSearchOrdinals(frame.Children.subspan(child + 1)), !frame.Reordered);
  };
  if (frame.Reordered) {
    learn(reorderedFollowing_);
    return reorderedFollowing_;
  }
  const auto [it, added] = following_.try_emplace(frame.Children.data() + child);
  if (added) {
    try {
      learn(it->second);
    } catch (...) {
      following_.erase(it);
      throw;
    }
  }
  return it->second;
}

const StructureValidator::GroupStarts& StructureValidator::StartsOf(const Group& group) {
  const auto [it, added] = groupStarts_.try_emplace(group.S.data());
  if (added) {
    try {
      it->second.InOrder = model_->GetSearchOrdinals(group.S);
    } catch (...) {
      groupStarts_.erase(it);
      throw;
    }
    it->second.Sorted = it->second.InOrder;
    SortUnique(it->second.Sorted);
  }
  return it->second;
}

void StructureValidator::OrdinalSet::Assign(std::vector<std::int32_t> sorted, bool withBits) {
  SortUnique(sorted);
  sorted_ = std::move(sorted);
  bits_.clear();
  if (!withBits || sorted_.empty() || sorted_.front() < 0 || sorted_.back() >= kMaxBitOrdinal) return;
  bits_.assign(static_cast<std::size_t>(sorted_.back()) / 64 + 1, 0);
  for (const std::int32_t ordinal : sorted_) {
    const auto at = static_cast<std::uint32_t>(ordinal);
    bits_[at / 64] |= std::uint64_t{1} << (at % 64);
  }
}

StructureValidator::Plan* StructureValidator::PlanOf(std::span<const std::int32_t> children) {
  const auto [it, added] = plans_.try_emplace(children.data());
  if (!added) return it->second.get();
  auto plan = std::make_unique<Plan>();
  plan->Keys.reserve(children.size());
  plan->Steps.reserve(children.size());
  try {
    for (const std::int32_t ordinal : children) {
      Step& step = plan->Steps.emplace_back();
      step.Child = &model_->GetTerm(ordinal);
      step.Max = SegmentHelper::GetMax(*step.Child);
      const TermType kind = step.Child->T;
      if (kind == TermType::Loop || kind == TermType::All) step.Members = &model_->GetLoop(step.Child->Id);
      // An optional segment or loop has nothing to do unless it is next.
      const bool optional = step.Child->U != u'M';
      if (optional && kind == TermType::Segment)
        plan->Keys.push_back(ordinal);
      else if (optional && kind == TermType::Loop)
        plan->Keys.push_back(step.Members->S.front());
      else
        plan->Keys.push_back(kStop);
    }
  } catch (...) {
    return nullptr;  // kept as none: ExamineEach fails where the model does
  }
  it->second = std::move(plan);
  return it->second.get();
}

StructureValidator::Plan* StructureValidator::InnerOf(const Group& group, Step* step) {
  if (step == nullptr) return PlanOf(group.S);
  if (!step->InnerKnown) {
    step->Inner = PlanOf(group.S);
    step->InnerKnown = true;
  }
  return step->Inner;
}

void StructureValidator::Push(std::span<const std::int32_t> children, Plan* plan, std::size_t begin,
                              std::size_t end) {
  Frame& frame = stack_.emplace_back();
  frame.Children = children;
  frame.Packed = plan;
  frame.Begin = begin;
  frame.End = end;
  if (begin == poppedBegin_ && end == poppedEnd_) {
    // Nothing was consumed on the way down: without a loop that holds
    // itself, the terms of one chain differ, so the chain is bounded.
    frame.Repeats = poppedRepeats_ + 1;
    if (frame.Repeats > model_->Terms.size()) throw std::runtime_error("Validation failed!");
  }
}

bool StructureValidator::PushSingle(std::span<const std::int32_t> children, Plan* plan, std::size_t begin,
                                    std::size_t end) {
  if (end - begin != 1) return false;
  Push(children, plan, begin, end);
  last_ = IndexAt(begin);
  return true;
}

void StructureValidator::PushOccurrence(std::span<const std::int32_t> members, Plan* plan, std::size_t begin,
                                        std::size_t end) {
  std::vector<std::int32_t>& sorted = sorted_.emplace_back();
  if (SegmentHelper::SortAllSequence(starts_->InOrder, members, seenOrder_, sorted)) {
    Push(sorted, nullptr, begin, end);  // the list stays where it is while sorted_ grows
    stack_.back().Reordered = true;
  } else {
    sorted_.pop_back();
    Push(members, plan, begin, end);
  }
}

std::int32_t StructureValidator::MaxOf(std::int32_t ordinal, const Term& term) {
  // Ordinals are dense from 0 in a bound model; any other is read each time.
  if (ordinal < 0 || static_cast<std::size_t>(ordinal) >= kMaxKeptOrdinals) return SegmentHelper::GetMax(term);
  const auto at = static_cast<std::size_t>(ordinal);
  if (at >= maxes_.size()) maxes_.resize(at + 1, kUnread);
  if (maxes_[at] == kUnread) maxes_[at] = SegmentHelper::GetMax(term);
  return maxes_[at];
}

void StructureValidator::Consume(std::size_t begin, std::size_t end) noexcept {
  for (std::size_t i = begin; i < end; ++i)
    if (consumed_[i] == 0) {
      consumed_[i] = 1;
      ++consumedCount_;
    }
}

}  // namespace x12
