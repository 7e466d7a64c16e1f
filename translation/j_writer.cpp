// JWriter: the segment dispatch, the envelope paths, the transaction path,
// closing, and the cutting of pieces.
#include "translation/j_writer.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "model/segment_helper.h"
#include "model/unicode_text.h"
#include "translation/output_limit.h"

namespace x12 {
namespace {

std::string_view TrimLineBreaks(std::string_view text) noexcept {
  const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
  while (!text.empty() && isBreak(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBreak(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<Delimiter> DelimiterOf(const std::optional<char32_t>& cp) {
  return cp ? std::optional<Delimiter>(Delimiter(*cp)) : std::nullopt;
}

int ByteOf(const std::optional<Delimiter>& delimiter) noexcept {
  return delimiter && delimiter->Size() == 1 ? static_cast<unsigned char>(delimiter->View()[0]) : -1;
}

}  // namespace

// Tags are compared exactly.
JWriter::TagKind JWriter::KindOf(std::string_view tag) noexcept {
  if (tag.size() == 2) {
    const char a = tag[0], b = tag[1];
    if (a == 'S') return b == 'T' ? TagKind::St : b == 'E' ? TagKind::Se : TagKind::Other;
    if (a == 'G') return b == 'S' ? TagKind::Gs : b == 'E' ? TagKind::Ge : TagKind::Other;
    return TagKind::Other;
  }
  if (tag == "ISA") return TagKind::Isa;
  if (tag == "IEA") return TagKind::Iea;
  if (tag == "TA1") return TagKind::Ta1;
  return TagKind::Other;
}

JWriter::JWriter(const Separators& separators, std::optional<Splitter> splitter, TermView* terms)
    : _separators(separators),
      _elementDelimiter(separators.DataElement),
      _componentDelimiter(DelimiterOf(separators.ComponentDataElement)),
      _repetitionDelimiter(DelimiterOf(separators.RepetitionDataElement)),
      _writer(_buffer),
      _splitter(std::move(splitter)),
      _terms(terms != nullptr ? terms : &_ownTerms) {
  _splitAtSt = _splitter && _splitter->SegmentId && *_splitter->SegmentId == "ST";
  // The document and every piece stop at the output limit while they are written.
  const std::size_t limit = OutputLimit();
  _buffer.LimitTo(limit);
  _pieceBuffer.LimitTo(limit);
  _resultBuffer.LimitTo(limit);
  _elementByte = ByteOf(_elementDelimiter);
  _componentByte = ByteOf(_componentDelimiter);
  _repetitionByte = ByteOf(_repetitionDelimiter);
}

void JWriter::WriteStartArray() { _writer.WriteStartArray(); }

void JWriter::CountOnly() {
  if (_splitter) throw std::logic_error("A split document is not only counted");
  const std::size_t written = _buffer.Total();
  _buffer.CountOnly();
  _buffer.CountBytes(written);
  _counting = true;
}

void JWriter::WriteInto(char* memory, std::size_t capacity) {
  if (_splitter || !_buffer.empty()) throw std::logic_error("Only a fresh document goes to the caller's memory");
  _buffer.WriteInto(memory, capacity);
}

void JWriter::TakePlans(JWriter& other) noexcept {
  std::swap(_learntRevision, other._learntRevision);
  _memberFlags.swap(other._memberFlags);
  _weights.swap(other._weights);
  std::swap(_termPlans, other._termPlans);
  std::swap(_termInfo, other._termInfo);
  std::swap(_membersByDefinition, other._membersByDefinition);
  _membersPlans.swap(other._membersPlans);
  _members.swap(other._members);
  _names.swap(other._names);
  other.EnsureLive();
  _transitions.swap(other._transitions);
  std::swap(_transitionsUsable, other._transitionsUsable);
  // The plans were made for tables as deep as the levels they met.
  if (!other._openObjects.empty()) EnsureLevel(static_cast<std::int32_t>(other._openObjects.size() - 1));
}

void JWriter::Dispose() {
  _result = {};
  ByteBuffer().swap(_buffer);
  ByteBuffer().swap(_pieceBuffer);
  ByteBuffer().swap(_resultBuffer);
  _pieceOpen = false;
  _writer.Reset(_buffer);
}

void JWriter::WriteX12(std::string_view segment, std::int32_t ordinal, const FSet& model,
                       std::optional<std::string_view> parentLoopId,
                       std::optional<std::string_view> messageKey, const SegmentCut* cut) {
  if (TrimLineBreaks(segment).empty()) return;
  WriteX12(segment, ordinal, model, parentLoopId, messageKey, cut, _terms->Of(model, ordinal));
}

void JWriter::WriteSegment(std::string_view segment, std::int32_t ordinal, const FSet& model,
                           std::optional<std::string_view> parentLoopId,
                           std::optional<std::string_view> messageKey, const SegmentCut* cut,
                           const SegmentTermFacts* facts) {
  const std::size_t size = segment.size();
  segment = TrimLineBreaks(segment);
  if (segment.empty()) return;
  if (segment.size() != size) cut = nullptr;  // it was made of the untrimmed text
  _model = &model;
  Learn(model);

  // Without a plan the lookups are made here, and fail here where they must.
  const SegmentTermPlan* plan = facts ? PlanOf(ordinal, *facts) : nullptr;
  const Term& t = plan ? *facts->Term : model.GetTerm(ordinal);
  const Term* p = plan ? facts->Parent : t.PId > 0 ? &model.GetTerm(t.PId) : nullptr;
  const Term* g = plan ? facts->Grandparent : p != nullptr && p->PId > 0 ? &model.GetTerm(p->PId) : nullptr;
  const Segment& definition = plan ? *facts->Definition : model.GetSegment(t.Id);
  if (plan == nullptr) {
    CheckOrdinal(ordinal, t);
    if (p != nullptr) CheckOrdinal(t.PId, *p);
    if (g != nullptr) CheckOrdinal(p->PId, *g);
  }
  const bool trigger = plan ? facts->Trigger : p != nullptr && model.IsTrigger(t);
  const std::string_view tag = definition.Tag;

  SplitAction action = SplitAction::None;
  if (_splitter) {
    const Splitter& s = *_splitter;
    const bool loopMatches = !s.LoopId || s.LoopId->empty() || (parentLoopId && *parentLoopId == *s.LoopId);
    if (t.L == s.SegmentDepth && s.SegmentId && tag == *s.SegmentId && loopMatches) {
      action = SplitAction::Start;
      _inSplit = true;
    } else if (t.L < s.SegmentDepth && _inSplit) {
      // Where the loop's pieces stop; the cut itself happens when the
      // piece's root object closes, which this segment's Close brings about.
      action = SplitAction::End;
      _inSplit = false;
    }
  }

  _result = {};
  _pieceHandedOver = false;

  const TagKind kind = plan ? plan->kind : KindOf(tag);
  if (kind != TagKind::St && kind != TagKind::Se && kind != TagKind::Other) EnsureLive();
  switch (kind) {
    case TagKind::Isa:
      ResetAll();
      OpenInterchange(&definition, segment);
      break;
    case TagKind::Gs:
      ResetMessage();
      ResetGroup();
      EnsureInterchange();
      OpenGroup(&definition, segment);
      break;
    case TagKind::Ge:
      ResetMessage();
      EnsureGroup();
      _writer.WriteEndArray();  // "Transactions"
      WriteEnvelopeSegment(definition, segment);
      _writer.WriteEndObject();
      _inGroup = false;
      break;
    case TagKind::Iea:
      ResetMessage();
      ResetGroup();
      EnsureInterchange();
      _writer.WriteEndArray();  // "Groups"
      WriteEnvelopeSegment(definition, segment);
      _writer.WriteEndObject();
      _inInterchange = false;
      break;
    case TagKind::Ta1:
      WriteTa1(definition, segment);
      break;
    case TagKind::St:
    case TagKind::Se:
    case TagKind::Other:
      WriteTransactionSegment(segment, t, p, g, definition, trigger, action, messageKey, plan, cut);
      break;
  }
}

// ---- Envelope paths.

void JWriter::WriteEnvelopeSegment(const Segment& definition, std::string_view segment) {
  _writer.WriteStartObject(definition.Tag);
  AddSegmentElements(segment, definition);
  _writer.WriteEndObject();
}

// isa is null for an interchange that a stray GS, ST or IEA needs.
void JWriter::OpenInterchange(const Segment* isa, std::string_view segment) {
  _writer.WriteStartObject();
  _writer.WriteString("SegmentDelimiter",
                      _separators.Segment ? text::EncodeUtf8(*_separators.Segment).View() : std::string_view());
  _writer.WriteString("DataElementDelimiter", _elementDelimiter.View());
  if (isa != nullptr) WriteEnvelopeSegment(*isa, segment);
  _writer.WriteStartArray("Groups");
  _inInterchange = true;
}

// gs is null for a group that a stray ST or GE needs.
void JWriter::OpenGroup(const Segment* gs, std::string_view segment) {
  _writer.WriteStartObject();
  if (gs != nullptr) WriteEnvelopeSegment(*gs, segment);
  _writer.WriteStartArray("Transactions");
  _inGroup = true;
}

void JWriter::EnsureInterchange() {
  if (!_inInterchange) OpenInterchange(nullptr, {});
}

void JWriter::EnsureGroup() {
  if (_inGroup) return;
  EnsureInterchange();
  OpenGroup(nullptr, {});
}

// A TA1 is one item of the innermost envelope array that is open: of
// "Transactions" inside a group, of "Groups" inside an interchange, of the
// document otherwise. Under its own tag, so that it reads back as a segment.
void JWriter::WriteTa1(const Segment& definition, std::string_view segment) {
  ResetMessage();
  _writer.WriteStartObject();
  WriteEnvelopeSegment(definition, segment);
  _writer.WriteEndObject();
}

// ---- Transaction path.

void JWriter::WriteTransactionSegment(std::string_view segment, const Term& t, const Term* p, const Term* g,
                                      const Segment& definition, bool trigger, SplitAction action,
                                      std::optional<std::string_view> messageKey, const SegmentTermPlan* plan,
                                      const SegmentCut* cut) {
  if (plan == nullptr) {  // a plan is only made for levels in range, its tables sized
    CheckLevel(t);
    if (p != nullptr) CheckLevel(*p);
    if (g != nullptr) CheckLevel(*g);
  }
  const FSet& model = *_model;
  const TagKind kind = plan ? plan->kind : KindOf(definition.Tag);
  // The usual segment, inside a set: its terms' transition may be known.
  const bool learnt = plan != nullptr && kind == TagKind::Other && _transitionsUsable && !_splitter && _inMessage;
  if (!learnt) EnsureLive();
  if (kind == TagKind::St) {
    const Message* message = messageKey ? &model.GetMessage(*messageKey) : nullptr;
    // The set left open keeps its own "Model": close it before taking the new one.
    ResetMessage();
    if (message != nullptr) {
      _hasModelName = message->Model.has_value();
      if (_hasModelName) _modelName.assign(*message->Model);
    }
    EnsureGroup();
    OpenMessage();
  } else if (!_inMessage) {
    // A segment of a set that an envelope segment closed early: it gets a
    // transaction object of its own rather than landing in an envelope array.
    EnsureGroup();
    OpenMessage();
  }

  if (learnt ? OpenTermsLearnt(t, p, g, trigger, plan) : OpenTerms(t, p, g, trigger, action, plan)) {
    if (plan)
      AddSegmentElements(segment, definition, _membersPlans[plan->members], cut);
    else
      AddSegmentElements(segment, definition);
  }

  if (kind == TagKind::Se) CloseMessage();
}

bool JWriter::OpenTerms(const Term& t, const Term* p, const Term* g, bool trigger, SplitAction action,
                        const SegmentTermPlan* plan) {
  if (g != nullptr && g->T == TermType::All) {
    if (trigger) AddAll(*g, plan ? plan->gInfo : InfoOf(*g), *p);
  } else {
    _skip = false;
  }
  if (p != nullptr) {
    if (trigger)
      AddTerm(*p, plan ? plan->pInfo : InfoOf(*p), action);
    else if (p->T == TermType::All)
      AddAll(*p, plan ? plan->pInfo : InfoOf(*p), t);
  } else {
    _skip = false;
  }
  // Only the loop receives a start, never the segment itself.
  return AddTerm(t, plan ? plan->tInfo : InfoOf(t), action == SplitAction::Start ? SplitAction::None : action);
}

bool JWriter::OpenTermsLearnt(const Term& t, const Term* p, const Term* g, bool trigger,
                              const SegmentTermPlan* plan) {
  const bool comma = _writer.PendingComma();
  ByteBuffer& out = _writer.Buffer();
  const std::uint32_t nesting = _replaying ? _nesting : LiveNesting();
  const std::uint32_t state = TransitionTable::StateOf(nesting, comma);
  if (nesting != TransitionTable::kNone) {
    if (const TransitionTable::Transition* known = _transitions.Find(state, t.O)) {
      const std::string_view bytes = _transitions.BytesOf(*known);
      if (out.GetMode() == ByteBuffer::Mode::Count)
        out.CountBytes(bytes.size());
      else
        out.Append(bytes);
      _nesting = TransitionTable::NestingOfState(known->Next);
      _replaying = true;
      _writer.SetPendingComma(TransitionTable::CommaOf(known->Next));
      return known->Members;
    }
  }
  // Walked into a buffer of its own, to be kept, then added to the document.
  EnsureLive();
  _scratch.Clear();
  _writer.Reset(_scratch, comma);
  bool members = false;
  try {
    members = OpenTerms(t, p, g, trigger, SplitAction::None, plan);
  } catch (...) {
    _writer.Reset(out, _writer.PendingComma());
    throw;
  }
  const bool after = _writer.PendingComma();
  _writer.Reset(out, after);
  const std::string_view bytes = _scratch.View();
  if (out.GetMode() == ByteBuffer::Mode::Count)
    out.CountBytes(bytes.size());
  else
    out.Append(bytes);
  if (nesting != TransitionTable::kNone) {
    const std::uint32_t next = LiveNesting();
    if (next != TransitionTable::kNone)
      _transitions.Add(state, t.O, TransitionTable::StateOf(next, after), members, bytes, plan->members);
  }
  return members;
}

std::uint32_t JWriter::LiveNesting() {
  _levelScratch.resize(2 * _depth);
  for (std::size_t l = 0; l < _depth; ++l) {
    _levelScratch[2 * l] = _openObjects[l] ? TransitionTable::Slot(*_openObjects[l]) : TransitionTable::kEmpty;
    _levelScratch[2 * l + 1] = _openArrays[l] ? TransitionTable::Slot(*_openArrays[l]) : TransitionTable::kEmpty;
  }
  return _transitions.Intern(_levelScratch, _skip);
}

void JWriter::EnsureLive() {
  if (!_replaying) return;
  _replaying = false;
  for (std::size_t l = 0; l < _depth; ++l) {
    _openObjects[l].reset();
    _openArrays[l].reset();
  }
  const TransitionTable::Nesting nesting = _transitions.NestingOf(_nesting);
  const auto slot = [](std::uint64_t word) {
    return word == TransitionTable::kEmpty ? std::nullopt
                                           : std::optional<std::int32_t>(TransitionTable::OrdinalOf(word));
  };
  for (std::size_t l = 0; l < nesting.Depth; ++l) {
    _openObjects[l] = slot(nesting.Levels[2 * l]);
    _openArrays[l] = slot(nesting.Levels[2 * l + 1]);
  }
  _depth = nesting.Depth;
  _skip = nesting.Skip;
}

void JWriter::OpenMessage() {
  if (_splitAtSt && !_pieceOpen) {
    StartSplit();
    _rootKind = PieceRoot::Transaction;
  }
  _writer.WriteStartObject();
  _inMessage = true;
}

void JWriter::CloseMessage() {
  Close();
  if (_hasModelName)
    _writer.WriteString("Model", _modelName);
  else
    _writer.WriteNull("Model");
  _writer.WriteEndObject();
  _inMessage = false;
  if (_rootKind == PieceRoot::Transaction) {
    _rootKind = PieceRoot::None;
    EndSplit();
  }
}

// ---- Closing.

void JWriter::ResetMessage() {
  if (_inMessage) CloseMessage();
}

void JWriter::ResetGroup() {
  if (!_inGroup) return;
  _writer.WriteEndArray();
  _writer.WriteEndObject();
  _inGroup = false;
}

void JWriter::ResetEnvelope() {
  if (!_inInterchange) return;
  _writer.WriteEndArray();
  _writer.WriteEndObject();
  _inInterchange = false;
}

void JWriter::ResetAll() {
  ResetMessage();
  ResetGroup();
  ResetEnvelope();
}

void JWriter::End() {
  EnsureLive();
  _ending = true;
  ResetAll();
  _writer.WriteEndArray();
  _result = JoinJson();
  _ending = false;
  if (_counting) {
    _countedSize = _buffer.Total();
    _result = {};
  } else if (!_buffer.Settle()) {
    throw std::logic_error("The document does not fit the memory given for it");
  } else {
    _result = _buffer.View();
  }
}

// ---- Split mode.

// Only called with no piece open: pieces never nest, so a piece always
// ends where it began, one level out.
void JWriter::StartSplit() {
  _mainPendingComma = _writer.PendingComma();
  _pieceBuffer.Clear();
  _pieceOpen = true;
  _writer.Reset(_pieceBuffer);
}

void JWriter::EndSplit() {
  if (!_pieceOpen || _ending) return;  // End folds an open piece into the document
  if (_pieceHandedOver) {
    // One piece per segment: a second one completed by the same segment
    // (possible only in odd models) stays in the document.
    FoldPieceIntoMain();
    return;
  }
  _pieceBuffer.swap(_resultBuffer);
  _pieceBuffer.Clear();
  _pieceOpen = false;
  _result = _resultBuffer.View();
  _pieceHandedOver = true;
  _writer.Reset(_buffer, _mainPendingComma);
}

// Puts the open piece back where it was cut, as if it had never been cut.
void JWriter::FoldPieceIntoMain() {
  const bool pendingComma = _writer.PendingComma();
  if (_mainPendingComma) _buffer.Append(',');
  _buffer.Append(_pieceBuffer.View());
  _pieceBuffer.Clear();
  _pieceOpen = false;
  _rootKind = PieceRoot::None;
  _writer.Reset(_buffer, pendingComma);
}

std::string_view JWriter::JoinJson() {
  if (_pieceOpen) FoldPieceIntoMain();
  return _buffer.View();
}

// ---- Helpers.

std::string_view JWriter::GetJsonTag(const Term& term) noexcept {
  return term.D ? std::string_view(*term.D) : std::string_view();
}

bool JWriter::Repeats(const Term& term) noexcept {
  // Most terms carry a short plain number, which is its own maximum.
  const std::string_view r = term.R;
  if (!r.empty() && r.size() <= 9) {
    std::int32_t max = 0;
    std::size_t i = 0;
    for (; i < r.size() && r[i] >= '0' && r[i] <= '9'; ++i) max = max * 10 + (r[i] - '0');
    if (i == r.size()) return max > 1;
  }
  return r == ">1" || SegmentHelper::GetMax(term) > 1;
}

}  // namespace x12
