// The parse state of one reader: the merged model (envelope plus every
// message model met so far), the candidate terms of the next segment, the
// term each segment matched and the parse errors recorded.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/code_list_index.h"
#include "model/fset.h"
#include "model/ordered_map.h"
#include "model/message_context.h"
#include "model/model_client.h"
#include "model/ordinal_cache.h"
#include "model/separators.h"
#include "translation/candidate_states.h"
#include "translation/error_set.h"
#include "translation/segment_cut.h"
#include "translation/segment_map.h"

namespace x12 {

// What Parse gives for one segment; Ordinal is 0 when not matched.
struct ParseResult {
  bool Matched = false;
  std::int32_t Ordinal = 0;
  friend bool operator==(const ParseResult&, const ParseResult&) = default;
};

class ParseSet {
 public:
  // The terms the next segment may be, in the order they are tried. Empty
  // also stands for "no list" (outside a transaction set).
  const std::vector<std::int32_t>& Candidates() {
    Materialize();
    return candidates_;
  }
  bool HasCandidates() const noexcept { return lazy_ || !candidates_.empty(); }
  void SetCandidates(std::vector<std::int32_t> list) {
    candidates_ = std::move(list);
    lazy_ = false;
  }
  // Drops the list; its capacity is kept for the next set.
  void ClearCandidates() noexcept {
    candidates_.clear();
    lazy_ = false;
  }
  // The installed model source, shared with whoever installed it.
  std::shared_ptr<IModelClient> _modelClient;
  // The merged model; the reader starts it as FSet::CreateInstance("X12").
  // Once parsing has begun it grows only through MergeFormat, or is
  // replaced whole: what Parse learns of its terms follows that.
  std::unique_ptr<FSet> Format;
  // Segment index to term ordinal, in the order recorded (indexes grow).
  // Absent until the first entry.
  std::optional<SegmentMap> Data;
  // Whether AddToMap records anything. Only the validator reads Data, so a
  // reader without one turns it off: the map would otherwise grow with the
  // input for the life of a split session.
  bool KeepData = true;
  // The recorded parse errors, in the order recorded.
  std::vector<ErrorSet> Errors;
  // A new error is recorded only while Errors holds no more than this many,
  // so the list can end with MaxErrors + 1 entries.
  std::int32_t MaxErrors = 0;

  // Makes sure the message model of the context is merged (asking the model
  // client only the first time its key occurs), then restarts Candidates
  // from the message's top-level terms. No model, or one without messages,
  // raises InvalidDataError with the not-found text; a message whose loops
  // list themselves raises a failure naming the loop; the client's and the
  // binding's failures propagate as they are.
  void StartParsing(const MessageContext& context);

  // Matches the segment (text without terminator, tag included) against the
  // candidates, records the term in Data, or records 102 / 202. The model's
  // lookup failures propagate. cut: the segment's cut at the data element
  // separator, when the caller made one; it spares cutting it again.
  ParseResult Parse(std::int32_t index, std::string_view segment, std::string_view tag,
                    const Separators& separators, const SegmentCut* cut = nullptr) {
    // The usual segment inline: one answered from before in a set.
    if (Format && HasCandidates() && cut != nullptr) [[likely]]
      return ParseInSet(index, segment, tag, separators, cut);
    return ParseSlow(index, segment, tag, separators, cut);
  }

  // Records the catalogue error of the code at 1-based position index + 1.
  void AddError(std::int32_t index, std::int32_t code);
  // Records a failure with its own text at 1-based position index + 1.
  void AddError(std::int32_t index, std::string message, std::int32_t code);

  // Merges a loaded message model into Format: entries already present win,
  // the loaded model's ordinals are raised past the models merged before,
  // and its first message is filed under key. References into Format's
  // tables (terms, definitions, rules) do not survive a merge.
  void MergeFormat(std::unique_ptr<FSet> loaded, std::string_view key);
  // Adds offset to every ordinal, wrapping as 32-bit two's complement.
  static void OffsetSeq(std::span<std::int32_t> ordinals, std::int32_t offset) noexcept;
  // Records that the segment at index is the term ordinal; an index already
  // recorded fails with "Segment ordinal <ordinal> is duplicate.". Nothing
  // happens while KeepData is off.
  void AddToMap(std::int32_t index, std::int32_t ordinal) {
    if (!KeepData) return;
    // Inline for the usual index, above all before: it cannot be a duplicate.
    if (Data && !Data->empty() && index > highestIndex_) [[likely]] {
      highestIndex_ = index;
      Data->push_back({index, ordinal});
      return;
    }
    AddToData(index, ordinal);
  }

 private:
  bool ErrorsFull() const noexcept {
    return static_cast<std::int64_t>(Errors.size()) > static_cast<std::int64_t>(MaxErrors);
  }
  void Splice(std::size_t matched, const MatchResult& match);

  // The segment being matched, with the values its candidates share.
  struct ParsedSegment {
    std::string_view Text, Tag;
    std::uint32_t Key;  // PackTag(Tag)
    const SegmentCut* Cut;
    const x12::Separators& Delimiters;
    SegmentValues Values;
  };
  ParseResult ParseSlow(std::int32_t index, std::string_view segment, std::string_view tag,
                        const Separators& separators, const SegmentCut* cut);
  // A segment inside a set: answered from before, or matched.
  ParseResult ParseInSet(std::int32_t index, std::string_view segment, std::string_view tag,
                         const Separators& separators, const SegmentCut* cut) {
    Learn(*Format);
    ParsedSegment parsed{segment, tag, PackTag(tag), cut, separators, {}};
    ParseResult answered;
    if (Answered(index, parsed, answered)) [[likely]]
      return answered;
    return Match(index, parsed);
  }
  // Matches a segment that no earlier answer gives.
  ParseResult Match(std::int32_t index, ParsedSegment& parsed);
  // Records 102 for the segment.
  ParseResult Unexpected(std::int32_t index, std::string_view tag);
  // Whether the candidate at position i matches; match tells what it gives.
  bool TryCandidate(std::size_t i, ParsedSegment& segment, MatchResult& match);
  // A segment answered from before: its list and tag were met with the
  // same identifying values, which alone decide the match.
  bool Answered(std::int32_t index, ParsedSegment& segment, ParseResult& result);
  std::uint32_t NoteOf(const CandidateStates::Run& run);
  static bool AnswerKeyOf(std::uint32_t note, const ParsedSegment& segment, CandidateStates::AnswerKey& key) noexcept;
  ParseResult MatchedInState(std::int32_t index, std::uint32_t state, const CandidateStates::Run& run,
                             std::size_t i, ParsedSegment& segment, const MatchResult& match);
  std::uint32_t CurrentState();
  void Advance(std::uint32_t state, std::size_t i, const MatchResult& match);
  // Refuses a message whose loops list themselves: matching would grow the
  // candidate list with every trigger segment.
  void CheckStructure(const std::string& key, std::span<const std::int32_t> top);
  // The tag a candidate's segment (or its loop's trigger) has, packed, so
  // that a candidate of another tag is passed over without a lookup; or
  // kNoShortcut where only TryMatch can tell (unordered groups, long tags,
  // broken models, which must fail as TryMatch fails).
  static constexpr std::uint32_t kNoShortcut = 0xFFFFFFFFu;
  static constexpr std::uint32_t kUnpackable = 0xFFFFFFFEu;
  static std::uint32_t PackTag(std::string_view tag) noexcept {
    if (tag.empty() || tag.size() > 3) return kUnpackable;
    std::uint32_t key = static_cast<std::uint32_t>(tag.size()) << 24;
    for (std::size_t i = 0; i < tag.size(); ++i)
      key |= static_cast<std::uint32_t>(static_cast<unsigned char>(tag[i])) << (8 * i);
    return key;
  }
  // What Parse learnt of one candidate ordinal. For a segment or loop
  // candidate whose lookups all succeed, Definition and the rest are what
  // TryMatch would look up (the segment's, or the loop trigger's); without
  // a Definition TryMatch answers. Pointers into Format, valid for the
  // revision they were learnt in.
  struct CandidatePlan {
    std::uint32_t TagKey = kNoShortcut;
    const Segment* Definition = nullptr;
    std::int32_t Matched = 0;  // the ordinal a match gives
    std::span<const std::int32_t> FollowUps;
    const CodeListIndex* FirstList = nullptr;   // of Definition's FC
    const CodeListIndex* SecondList = nullptr;  // of Definition's SC
  };
  // Follows the model's revision; once per segment, so the usual case is inline.
  void Learn(const FSet& model) {
    if (!plans_.Follows(model)) [[unlikely]]
      Relearn(model);
  }
  void Relearn(const FSet& model);
  void AddToData(std::int32_t index, std::int32_t ordinal);
  // Asked for every candidate.
  const CandidatePlan& PlanOf(std::int32_t ordinal) {
    if (const CandidatePlan* plan = plans_.Get(ordinal, [&] { return LearnCandidate(ordinal); })) [[likely]]
      return *plan;
    return uncached_ = LearnCandidate(ordinal);
  }
  CandidatePlan LearnCandidate(std::int32_t ordinal);
  const CodeListIndex* IndexOf(std::int32_t element);
  // Ordinals and indexes from the input may be any 32-bit value: they wrap.
  static std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
  }

  // An answered segment leaves the list its state holds: it is copied out
  // only when someone looks at it.
  void Materialize() {
    if (!lazy_) return;
    const std::span<const std::int32_t> list = states_.List(state_);
    candidates_.assign(list.begin(), list.end());
    lazy_ = false;
  }
  std::vector<std::int32_t> candidates_;
  bool lazy_ = false;  // the list is the one of state_, not copied into candidates_
  std::vector<std::int32_t> spliced_;  // scratch of Splice, swapped with candidates_
  // What was learnt of Format in its current revision.
  OrdinalCache<CandidatePlan> plans_;
  CandidatePlan uncached_;  // the plan of an ordinal the cache does not keep
  // The candidate lists met in Format's current revision, and the one that
  // Candidates held after the last match (kNone: unknown).
  CandidateStates states_;
  std::uint32_t state_ = CandidateStates::kNone;
  OrderedMap<std::int32_t, std::uint32_t> indexByElement_;  // into indexes_
  std::vector<std::unique_ptr<CodeListIndex>> indexes_;
  std::int32_t highestIndex_ = 0;      // of the entries of Data
  // The message keys CheckStructure passed in the model's revision checkedRevision_.
  std::uint64_t checkedRevision_ = 0;
  OrderedMap<std::string, bool> checkedKeys_;
};

}  // namespace x12
