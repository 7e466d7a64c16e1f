// JWriter: a segment met again where it was met before, the usual segment
// of a set. Its transition tells the bytes that close and open up to it;
// with its members they are written into one reservation, or counted in
// one sum, without the general path's lookups and decisions.
#include <algorithm>

#include "translation/j_writer.h"
#include "translation/j_writer_copy.h"
#include "translation/json_escape.h"

namespace x12 {

void JWriter::WriteX12(std::string_view segment, std::int32_t ordinal, const FSet& model,
                       std::optional<std::string_view> parentLoopId,
                       std::optional<std::string_view> messageKey, const SegmentCut* cut,
                       const SegmentTermFacts* facts) {
  // The usual segment: a clean cut of the whole text has no line breaks to
  // trim, and no merge came in between.
  if (_replaying && cut != nullptr && facts != nullptr && cut->Clean && !segment.empty() &&
      cut->At[cut->Count] == segment.size() && model.Revision() == _learntRevision && !messageKey &&
      WriteReplayed(segment, ordinal, model, *cut, *facts))
    return;
  WriteSegment(segment, ordinal, model, parentLoopId, messageKey, cut, facts);
}

bool JWriter::WriteReplayed(std::string_view segment, std::int32_t ordinal, const FSet& model,
                            const SegmentCut& cut, const SegmentTermFacts& facts) {
  const TransitionTable::Transition* known =
      _transitions.Find(TransitionTable::StateOf(_nesting, _writer.PendingComma()), ordinal);
  // A transition learnt without its members' plan is left to the general path.
  if (known == nullptr || (known->Members && known->Plan == TransitionTable::kNone)) return false;
  _model = &model;
  _result = {};
  _pieceHandedOver = false;
  _nesting = TransitionTable::NestingOfState(known->Next);
  const std::string_view bytes = _transitions.BytesOf(*known);
  const bool after = TransitionTable::CommaOf(known->Next);
  ByteBuffer& out = _writer.Buffer();
  const bool counting = out.GetMode() == ByteBuffer::Mode::Count;
  const MembersPlan* plan = known->Members ? &_membersPlans[known->Plan] : nullptr;
  if (plan != nullptr && plan->simple && _elementByte >= 0) {
    const std::size_t pieces = std::min<std::size_t>(cut.Count, plan->count);
    const MemberPlan* members = &_members[plan->first];
    bool comma = after;
    if (counting) {
      out.CountBytes(bytes.size() + CountPlainMembers(cut, pieces, plan->first, comma));
      _writer.SetPendingComma(comma);
      return true;
    }
    if (out.capacity() - out.size() >= bytes.size() + plan->nameBytes + segment.size() + 2 * pieces + kPlainSlack) {
      char* const begin = out.Reserve(0);
      char* p = member_copy::CopyPadded(begin, bytes.data(), bytes.size());
      p = WritePlainMembers(p, segment.data(), segment.size(), cut, pieces, members, comma);
      out.Commit(static_cast<std::size_t>(p - begin));
      _writer.SetPendingComma(comma);
      return true;
    }
  }
  if (plan != nullptr && plan->composed && _elementByte >= 0 && _componentByte >= 0) {
    member_copy::SeparatorStops stops;
    member_copy::FindStops(segment, static_cast<char>(_componentByte), stops);
    const std::size_t pieces = std::min<std::size_t>(cut.Count, plan->count);
    const MemberPlan* members = &_members[plan->first];
    bool comma = after;
    if (stops.Complete && counting) {
      out.CountBytes(bytes.size() + CountComposedMembers(cut, pieces, members, stops, comma));
      _writer.SetPendingComma(comma);
      return true;
    }
    if (stops.Complete && out.capacity() - out.size() >= bytes.size() + plan->bound + segment.size() + kPlainSlack) {
      char* const begin = out.Reserve(0);
      char* p = member_copy::CopyPadded(begin, bytes.data(), bytes.size());
      p = WriteComposedMembers(p, segment.data(), segment.size(), cut, pieces, members, stops, comma);
      out.Commit(static_cast<std::size_t>(p - begin));
      _writer.SetPendingComma(comma);
      return true;
    }
  }
  if (counting)
    out.CountBytes(bytes.size());
  else
    out.Append(bytes);
  _writer.SetPendingComma(after);
  if (plan != nullptr) AddSegmentElements(segment, *facts.Definition, *plan, &cut);
  return true;
}

}  // namespace x12
