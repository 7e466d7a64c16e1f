// Writes the translation JSON of an X12 input as its segments arrive, one
// pass, no tree; in split mode it also cuts out whole transaction sets or
// loop instances as pieces that can be handed over while reading goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/delimiter.h"
#include "model/fset.h"
#include "model/ordered_map.h"
#include "model/ordinal_cache.h"
#include "model/separators.h"
#include "model/term.h"
#include "model/term_view.h"
#include "translation/byte_buffer.h"
#include "translation/json_stream_writer.h"
#include "translation/segment_cut.h"
#include "translation/splitter.h"
#include "translation/transition_table.h"

namespace x12 {
namespace member_copy {
struct SeparatorStops;
}

// What the split decision of a segment hands down to the loop it opens.
enum class SplitAction { None, Start, End };

class JWriter {
 public:
  // Levels of the model index small tables; a term outside 0..kMaxLevel is
  // refused with a failure rather than sized for.
  static constexpr std::int32_t kMaxLevel = 1023;

  // splitter: the split settings of a split session; none otherwise.
  // terms: what the reader knows of the model's segment terms, shared with
  // it; none: the writer keeps its own.
  explicit JWriter(const Separators& separators, std::optional<Splitter> splitter = std::nullopt,
                   TermView* terms = nullptr);
  virtual ~JWriter() = default;
  JWriter(const JWriter&) = delete;
  JWriter& operator=(const JWriter&) = delete;

  // The document's opening bracket; the reader writes it once, right after
  // construction.
  void WriteStartArray();

  // One matched segment: its text without terminator, the ordinal of its
  // term in model (the reader's merged model), the loop id of that term
  // (FSet::GetParentLoopId) and, for an ST, the message key of its set.
  // model must stay unchanged until the call returns; between calls it may
  // only grow by merges (the writer keeps what it learnt of its terms).
  // cut: the segment cut at its data element separator (all of them, up to
  // SegmentCut::kMaxCuts), when the caller made one.
  void WriteX12(std::string_view segment, std::int32_t ordinal, const FSet& model,
                std::optional<std::string_view> parentLoopId, std::optional<std::string_view> messageKey,
                const SegmentCut* cut = nullptr);
  // The same with what the shared term view gives for ordinal in model, for
  // a caller that has looked it up already.
  void WriteX12(std::string_view segment, std::int32_t ordinal, const FSet& model,
                std::optional<std::string_view> parentLoopId, std::optional<std::string_view> messageKey,
                const SegmentCut* cut, const SegmentTermFacts* facts);

  // Closes whatever is open and the document; then Result() is the document
  // (with a piece left unfinished in split mode folded back into it).
  void End();

  // Before anything but the opening bracket is written, and not in split
  // mode: the document is only counted. Result() then stays empty and
  // ResultSize() tells how long the document is.
  void CountOnly();
  // Before anything is written, and not in split mode: the document goes
  // straight into the caller's memory, of which it takes at most capacity
  // bytes. End fails when it would need more.
  void WriteInto(char* memory, std::size_t capacity);
  // Takes over what other has learnt of the model, for a writer that writes
  // against the same model in the same revision.
  void TakePlans(JWriter& other) noexcept;

  // The piece completed by the last WriteX12, or the document after End;
  // empty otherwise. Valid until the next call of any other member.
  std::string_view Result() const noexcept { return _result; }
  // The byte count of Result(), or of the counted document after End.
  std::size_t ResultSize() const noexcept { return _counting ? _countedSize : _result.size(); }
  // The reader empties the result when it skips an empty segment text.
  void ClearResult() noexcept { _result = {}; }

  // Releases the buffers; the writer is not used afterwards.
  virtual void Dispose();

 private:
  // The member ordinals met in the current instance of an unordered group,
  // in the order they came.
  struct MemberSet {
    bool Present = false;
    std::vector<std::int32_t> Ordinals;
  };
  enum class PieceRoot { None, Transaction, LoopInstance };
  enum class TagKind : std::uint8_t { Isa, Gs, Ge, Iea, Ta1, St, Se, Other };

  // ---- What the writer learns of the model, kept under its revision: the
  // lookups and escapes of a segment are made once, not per segment.

  // A term's member name, escaped and quoted, behind a comma and followed by
  // its colon (,"Name":), and whether the term repeats.
  struct TermInfo {
    const Term* term = nullptr;  // the term it was learnt from; none: not learnt
    std::uint32_t name = 0;      // offset in _names
    std::uint32_t nameSize = 0;
    bool repeats = false;
  };
  // How one element or composite of a segment, or one component, is written.
  struct MemberPlan {
    enum class Kind : std::uint8_t { Element, RepeatingElement, Composite, RepeatingComposite };
    Kind kind = Kind::Element;
    std::uint32_t name = 0, nameSize = 0;  // in _names, as in TermInfo
    std::uint32_t first = 0, count = 0;    // a composite's components: _members[first, first + count)
  };
  // The members of one segment definition in the order of its S. Slow when
  // an entry needs the general path, which fails where the model is broken.
  struct MembersPlan {
    bool slow = false;
    bool hasComposite = false;
    bool hasRepeating = false;
    bool simple = false;  // neither slow nor with a composite or repeating member
    bool composed = false;  // with composites, but nothing slow or repeating
    std::uint32_t first = 0, count = 0;  // _members[first, first + count)
    std::uint32_t nameBytes = 0;  // of all members' names, with their commas
    // Of a composed plan: the names of all members and components with two
    // quotes or braces each, what its members write beside the values.
    std::uint32_t bound = 0;
  };
  // How a matched segment term is written, learnt from its facts; not
  // usable where the general path must answer (levels out of range).
  struct SegmentTermPlan {
    bool usable = false;
    TagKind kind = TagKind::Other;
    std::uint32_t members = 0;  // in _membersPlans
    TermInfo tInfo, pInfo, gInfo;
  };

  // Envelope paths.
  void OpenInterchange(const Segment* isa, std::string_view segment);
  void OpenGroup(const Segment* gs, std::string_view segment);
  void EnsureInterchange();
  void EnsureGroup();
  void WriteEnvelopeSegment(const Segment& definition, std::string_view segment);
  void WriteTa1(const Segment& definition, std::string_view segment);

  // Transaction path.
  void WriteTransactionSegment(std::string_view segment, const Term& t, const Term* p, const Term* g,
                               const Segment& definition, bool trigger, SplitAction action,
                               std::optional<std::string_view> messageKey, const SegmentTermPlan* plan,
                               const SegmentCut* cut);
  // The closing and opening of a segment's terms; whether its members follow.
  bool OpenTerms(const Term& t, const Term* p, const Term* g, bool trigger, SplitAction action,
                 const SegmentTermPlan* plan);
  // The same through the transitions learnt: replayed when met before from
  // the same nesting, else walked and learnt.
  bool OpenTermsLearnt(const Term& t, const Term* p, const Term* g, bool trigger, const SegmentTermPlan* plan);
  // The nesting of the open levels, kept in _transitions; kNone when full.
  std::uint32_t LiveNesting();
  // After replays: the levels hold the nesting the replays led to.
  void EnsureLive();
  void OpenMessage();
  void CloseMessage();
  bool AddTerm(const Term& term, const TermInfo& info, SplitAction action);
  bool Close(const Term& term);
  void Close();
  void Open(const Term& term, const TermInfo& info, bool withName, SplitAction action);
  void AddAll(const Term& group, const TermInfo& groupInfo, const Term& member);
  void CloseObjectAt(std::size_t level);
  void CloseArrayAt(std::size_t level);
  void CheckLevel(const Term& term);
  static void CheckOrdinal(std::int32_t key, const Term& term);

  // Members of segments and composites.
  void AddSegmentElements(std::string_view segment, const Segment& definition);
  void AddSegmentElements(std::string_view segment, const Segment& definition, const MembersPlan& plan,
                          const SegmentCut* cut);
  bool PlanUsable(const MembersPlan& plan) const noexcept;
  // Room beyond what plain members take that their writing may scribble
  // on: names and values are copied in whole blocks of 16 bytes.
  static constexpr std::size_t kPlainSlack = 96;
  char* WritePlainMembers(char* p, const char* segment, std::size_t size, const SegmentCut& cut,
                          std::size_t pieces, const MemberPlan* members, bool& comma) const noexcept;
  // Of the members _members[first, first + pieces).
  std::size_t CountPlainMembers(const SegmentCut& cut, std::size_t pieces, std::uint32_t first,
                                bool& comma) const noexcept;
  // The same for members that are elements or composites of elements; the
  // component separators of the segment are all in stops.
  std::size_t CountComposedMembers(const SegmentCut& cut, std::size_t pieces, const MemberPlan* members,
                                   const member_copy::SeparatorStops& stops, bool& comma) const noexcept;
  char* WriteComposedMembers(char* p, const char* segment, std::size_t size, const SegmentCut& cut,
                             std::size_t pieces, const MemberPlan* members, const member_copy::SeparatorStops& stops,
                             bool& comma) const noexcept;
  // The general path of WriteX12.
  void WriteSegment(std::string_view segment, std::int32_t ordinal, const FSet& model,
                    std::optional<std::string_view> parentLoopId, std::optional<std::string_view> messageKey,
                    const SegmentCut* cut, const SegmentTermFacts* facts);
  // A segment term met again in the nesting it was met in before: its
  // transition's bytes and its members, written or counted from what was
  // learnt. False, having done nothing, when the transition is not known;
  // the general path then writes it.
  bool WriteReplayed(std::string_view segment, std::int32_t ordinal, const FSet& model, const SegmentCut& cut,
                     const SegmentTermFacts& facts);
  bool CountPlannedComponents(const MemberPlan& composite, const char* value, std::size_t size,
                              std::size_t& bytes) const noexcept;
  void WritePlannedMember(ByteBuffer& out, const MemberPlan& member, const char* value, std::size_t size,
                          bool& comma);
  void WritePlannedComponents(ByteBuffer& out, const MemberPlan& composite, const char* value, std::size_t size);
  void AddElement(std::int32_t ordinal, const Term& term, std::string_view value);
  void AddComposite(const Term& term, std::string_view value);
  void AddCompositeElements(const Term& term, std::string_view value);
  const Delimiter& RepetitionDelimiter() const;

  // Closing.
  void ResetMessage();
  void ResetGroup();
  void ResetEnvelope();
  void ResetAll();

  // Split mode.
  void StartSplit();
  void EndSplit();
  void FoldPieceIntoMain();
  std::string_view JoinJson();

  static std::string_view GetJsonTag(const Term& term) noexcept;
  static bool Repeats(const Term& term) noexcept;
  static TagKind KindOf(std::string_view tag) noexcept;

  // Learning the model.
  void Learn(const FSet& model);
  const SegmentTermPlan* PlanOf(std::int32_t ordinal, const SegmentTermFacts& facts);
  bool LearnPlan(std::int32_t ordinal, const SegmentTermFacts& facts, SegmentTermPlan& plan);
  std::uint32_t MembersPlanOf(std::int32_t id, const Segment& definition);
  bool LearnMember(std::int32_t ordinal, std::uint32_t slot, bool component, MembersPlan& plan);
  // Not learnt (term none) for a term the writer keeps nothing of.
  TermInfo InfoOf(const Term& term);
  static bool Repeats(const Term& term, const TermInfo& info) noexcept {
    return info.term != nullptr ? info.repeats : Repeats(term);
  }
  void WriteNameOf(const Term& term, const TermInfo& info);
  // A learnt name without its comma: the writer puts one where one is due.
  std::string_view LearntName(const TermInfo& info) const noexcept {
    return {_names.data() + info.name + 1, info.nameSize - 1};
  }
  std::pair<std::uint32_t, std::uint32_t> AddName(std::string_view name);
  void EnsureLevel(std::int32_t level);
  // Whether the element or composite term under this ordinal of the model
  // repeats and whether its name is written without escapes, worked out
  // once per ordinal: they are asked for every element of every segment.
  static constexpr std::uint8_t kFlagsKnown = 1, kFlagRepeats = 2, kFlagPlainName = 4;
  std::uint8_t MemberFlags(std::int32_t ordinal, const Term& term);

  Separators _separators;
  Delimiter _elementDelimiter;
  std::optional<Delimiter> _componentDelimiter;
  std::optional<Delimiter> _repetitionDelimiter;

  ByteBuffer _buffer;       // the document
  ByteBuffer _pieceBuffer;  // the piece being written, while _pieceOpen
  ByteBuffer _resultBuffer;  // the last piece handed over
  bool _pieceOpen = false;
  JsonStreamWriter _writer;
  bool _counting = false;        // the document is only counted
  std::size_t _countedSize = 0;  // its size once End has closed it

  // Indexed by level; each grows to the deepest level the model uses.
  std::vector<std::optional<std::int32_t>> _openObjects;
  std::vector<std::optional<std::int32_t>> _openArrays;
  std::vector<MemberSet> _allMembers;
  // Levels at or beyond it hold nothing. Closing starts here: this is the
  // deepest level open, which the previous segment's level is not always.
  std::size_t _depth = 0;

  std::string _modelName;
  bool _hasModelName = false;
  bool _inInterchange = false;
  bool _inGroup = false;
  bool _inMessage = false;
  bool _skip = false;
  bool _inSplit = false;
  std::optional<Splitter> _splitter;
  bool _splitAtSt = false;
  std::string_view _result;

  // The object whose closing brace ends the open piece.
  PieceRoot _rootKind = PieceRoot::None;
  std::size_t _rootLevel = 0;
  std::int32_t _rootOrdinal = 0;
  bool _mainPendingComma = false;  // the document's comma state where the piece was cut
  bool _pieceHandedOver = false;   // a piece was completed during this WriteX12
  bool _ending = false;            // inside End: pieces are folded back, not cut

  const FSet* _model = nullptr;  // the model of the running WriteX12
  TermView _ownTerms;
  TermView* _terms;  // _ownTerms, or the reader's
  // The separators as single bytes; -1 for one that is absent or longer.
  int _elementByte = -1, _componentByte = -1, _repetitionByte = -1;

  // Everything below is what was learnt of the model of this revision.
  std::uint64_t _learntRevision = 0;  // no model has revision 0
  // MemberFlags by ordinal.
  std::vector<std::uint8_t> _memberFlags;
  // By ordinal; a plan without t: the general path.
  OrdinalCache<SegmentTermPlan> _termPlans;
  // By a term's O.
  OrdinalCache<TermInfo> _termInfo;
  OrderedMap<std::int32_t, std::uint32_t> _membersByDefinition;  // segment id to _membersPlans index
  std::vector<MembersPlan> _membersPlans;
  std::vector<MemberPlan> _members;
  // By _members index: what a member adds beside its value (its name with
  // the comma, two quotes); a few zeros behind the last, which the count of
  // plain members reads in blocks of four.
  std::vector<std::uint32_t> _weights;
  ByteBuffer _names;  // the escaped names of TermInfo and MemberPlan
  // Transitions between nestings, learnt where the model has no unordered
  // group (whose instances the nesting does not tell apart).
  TransitionTable _transitions;
  bool _transitionsUsable = false;

  // While _replaying, the levels (_openObjects, _openArrays, _depth, _skip)
  // are behind: the nesting _nesting of _transitions is what is open.
  bool _replaying = false;
  std::uint32_t _nesting = TransitionTable::kNone;
  ByteBuffer _scratch;  // the bytes of a transition being learnt
  std::vector<std::uint64_t> _levelScratch;
};

}  // namespace x12
