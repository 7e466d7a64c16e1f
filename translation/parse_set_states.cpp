// ParseSet: matching one segment against the candidates, through the
// candidate states where the list is kept: only the candidates of the
// segment's tag are tried, an answer given before for the same values in
// the same list is taken again, and the list a match leads to is looked up.
#include <algorithm>
#include <cstring>

#include "translation/parse_set.h"

namespace x12 {
namespace {

// Answer notes of a run's entry.
constexpr std::uint32_t kNoted = 1, kAnswerable = 2, kByFirst = 4, kBySecond = 8, kFixed = 16;
// PackTag("HL"): an HL is identified by its third element.
constexpr std::uint32_t kHlKey = 2u << 24 | 'L' << 8 | 'H';

// The identifying values as FSet::IsMatch cuts them, from the segment's cut
// at a one-byte data element separator; left uncut for a component
// separator of more than one byte.
void ValuesFromCut(std::string_view segment, std::string_view tag, const SegmentCut& cut,
                   const Separators& separators, SegmentValues& values) noexcept {
  if (!separators.ComponentDataElement || *separators.ComponentDataElement >= 0x80) return;
  const char component = static_cast<char>(*separators.ComponentDataElement);
  const char* const s = segment.data();
  // Only an HL is identified by its third element.
  const std::size_t count = std::min<std::size_t>(cut.Count, tag == "HL" ? 3 : 2);
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t start = cut.At[k] + 1, end = cut.At[k + 1];
    std::size_t stop = start;
    while (stop < end && s[stop] != component) ++stop;
    values.First[k] = segment.substr(start, stop - start);
  }
  values.Cut = true;
}

// The identifying value of piece k of a segment (its first component; a
// missing piece is empty), packed as its bytes are, with its length; false
// for one longer than eight bytes.
inline bool PackedValue(const char* s, const SegmentCut& cut, std::size_t k, char component, std::uint64_t& packed,
                        std::uint32_t& length) noexcept {
  packed = 0;
  length = 0;
  if (k >= cut.Count) return true;
  const char* const p = s + cut.At[k] + 1;
  const std::size_t n = cut.At[k + 1] - cut.At[k] - 1;
  if (cut.At[k] + 9 <= cut.At[cut.Count]) {
    // Eight bytes of the segment at once; the first component separator
    // among them is the lowest byte that the subtraction finds zero.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(component));
    const std::uint64_t hits = (x - kOnes) & ~x & (kOnes << 7);
    const std::size_t stop = hits != 0 ? static_cast<std::size_t>(__builtin_ctzll(hits)) >> 3 : 8;
    const std::size_t m = std::min(n, stop);
    if (m == 8 && n > 8 && p[8] != component) return false;
    packed = m == 8 ? word : word & ((std::uint64_t{1} << (8 * m)) - 1);
    length = static_cast<std::uint32_t>(m);
    return true;
  }
  std::size_t i = 0;
  for (; i < n && p[i] != component; ++i) {
    if (i == 8) return false;
    packed |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  }
  length = static_cast<std::uint32_t>(i);
  return true;
}

}  // namespace

bool ParseSet::TryCandidate(std::size_t i, ParsedSegment& segment, MatchResult& match) {
  const FSet& model = *Format;
  const CandidatePlan& plan = PlanOf(candidates_[i]);
  if (plan.TagKey != kNoShortcut && plan.TagKey != segment.Key) return false;  // another tag: TryMatch would say no
  if (plan.Definition == nullptr) {
    match = model.TryMatch(segment.Text, segment.Tag, candidates_[i], segment.Delimiters, &segment.Values);
    return match.Matched;
  }
  // TryMatch of a segment or loop candidate, its lookups made.
  if (plan.TagKey == kNoShortcut && segment.Tag != plan.Definition->Tag) return false;
  if (segment.Cut != nullptr && !segment.Values.Cut && (plan.Definition->FC != 0 || plan.Definition->SC != 0))
    ValuesFromCut(segment.Text, segment.Tag, *segment.Cut, segment.Delimiters, segment.Values);
  if (!model.IsMatch(segment.Text, *plan.Definition, segment.Delimiters, &segment.Values, plan.FirstList,
                     plan.SecondList))
    return false;
  match = MatchResult{};
  match.Matched = true;
  match.Ordinal = plan.Matched;
  match.First = plan.FollowUps;
  return true;
}

// An answer depends only on the values that the run's definitions look at,
// so it is kept for runs of segment and loop candidates alone (which fail
// in no other way than on absent separators, which the cut rules out), and
// for values short enough to be keys.
std::uint32_t ParseSet::NoteOf(const CandidateStates::Run& run) {
  std::uint32_t note = states_.Note(run.Entry);
  if (note != 0) return note;
  note = kNoted | kAnswerable;
  // The first candidate takes any values: it always matches.
  if (!run.Positions.empty()) {
    const CandidatePlan& first = PlanOf(candidates_[run.Positions.front()]);
    if (first.Definition != nullptr && first.TagKey != kNoShortcut && first.Definition->FC == 0 &&
        first.Definition->SC == 0)
      note |= kFixed;
  }
  for (const std::uint32_t i : run.Positions) {
    const CandidatePlan& plan = PlanOf(candidates_[i]);
    if (plan.Definition == nullptr || plan.TagKey == kNoShortcut) note &= ~kAnswerable;
    if (plan.Definition != nullptr && plan.Definition->FC != 0) note |= kByFirst;
    if (plan.Definition != nullptr && plan.Definition->SC != 0) note |= kBySecond;
  }
  states_.SetNote(run.Entry, note);
  return note;
}

bool ParseSet::AnswerKeyOf(std::uint32_t note, const ParsedSegment& segment,
                           CandidateStates::AnswerKey& key) noexcept {
  if ((note & kAnswerable) == 0 || segment.Cut == nullptr) return false;
  key = {};
  if ((note & (kByFirst | kBySecond)) == 0) return true;  // every candidate takes any values
  const SegmentCut& cut = *segment.Cut;
  // A segment without elements matches by its length alone; without a
  // one-byte component separator the matching cuts it, or fails, itself.
  const std::optional<char32_t>& component = segment.Delimiters.ComponentDataElement;
  if (cut.Count == 0 || !component || *component >= 0x80) return false;
  const char c = static_cast<char>(*component);
  std::uint32_t length = 0;
  if ((note & kByFirst) &&
      !PackedValue(segment.Text.data(), cut, segment.Key == kHlKey ? 2 : 0, c, key.First, key.Lengths))
    return false;
  if ((note & kBySecond) && !PackedValue(segment.Text.data(), cut, 1, c, key.Second, length)) return false;
  key.Lengths |= length << 8;
  return true;
}

bool ParseSet::Answered(std::int32_t index, ParsedSegment& segment, ParseResult& result) {
  if (state_ == CandidateStates::kNone || segment.Cut == nullptr) return false;
  if (!lazy_ && !states_.Holds(state_, candidates_)) return false;
  const CandidateStates::Run run = states_.RunOf(state_, segment.Key);
  if (run.Entry == CandidateStates::kNone) return false;
  const std::uint32_t note = states_.Note(run.Entry);
  const CandidateStates::Answer* answer;
  if (note & kFixed) {
    answer = states_.FixedAnswer(run.Entry);
  } else {
    CandidateStates::AnswerKey key;
    if (!AnswerKeyOf(note, segment, key)) return false;
    answer = states_.AnswerOf(run.Entry, key);
  }
  if (answer == nullptr) return false;
  const std::int32_t ordinal = answer->Ordinal;
  state_ = answer->Next;
  lazy_ = true;
  AddToMap(index, ordinal);
  result = {true, ordinal};
  return true;
}

ParseResult ParseSet::MatchedInState(std::int32_t index, std::uint32_t state, const CandidateStates::Run& run,
                                     std::size_t i, ParsedSegment& segment, const MatchResult& match) {
  // An unordered group's follow-ups depend on the member matched: only a
  // segment or loop candidate leads to the same list each time.
  const bool planned = PlanOf(candidates_[i]).Definition != nullptr;
  const std::uint32_t note = planned && run.Entry != CandidateStates::kNone ? NoteOf(run) : 0;
  CandidateStates::AnswerKey key;
  const bool answerable = (note & kFixed) == 0 && AnswerKeyOf(note, segment, key);
  // The follow-ups point into the model: splice before anything can merge.
  Advance(planned ? state : CandidateStates::kNone, i, match);
  if (state_ != CandidateStates::kNone) {
    if (note & kFixed)
      states_.SetFixedAnswer(run.Entry, {match.Ordinal, state_});
    else if (answerable)
      states_.SetAnswer(run.Entry, key, {match.Ordinal, state_});
  }
  AddToMap(index, match.Ordinal);
  return {true, match.Ordinal};
}

// The state of the candidates as they are now: they may have been set from
// outside since the last match.
std::uint32_t ParseSet::CurrentState() {
  if (state_ != CandidateStates::kNone && states_.Holds(state_, candidates_)) return state_;
  return state_ = states_.Find(candidates_);
}

// The list after a match at position i; through the state's transition,
// learnt the first time, when the match came from state.
void ParseSet::Advance(std::uint32_t state, std::size_t i, const MatchResult& match) {
  if (state == CandidateStates::kNone) {
    Splice(i, match);
    state_ = CandidateStates::kNone;
    return;
  }
  const auto position = static_cast<std::uint32_t>(i);
  std::uint32_t next = states_.Next(state, position);
  if (next == CandidateStates::kUnknown) {
    Splice(i, match);
    next = states_.Find(candidates_);
    states_.SetNext(state, position, next);
  } else if (next == CandidateStates::kNone) {
    Splice(i, match);
  } else {
    const std::span<const std::int32_t> list = states_.List(next);
    candidates_.assign(list.begin(), list.end());
  }
  state_ = next;
}

}  // namespace x12
