// JWriter: a segment met again where it was met before, the usual segment
// of a set. Its transition tells the bytes that close and open up to it;
// with its members they are written into one reservation, or counted in
// one sum, without the general path's lookups and decisions.
#include <algorithm>

#include "translation/j_writer.h"
#include "translation/j_writer_copy.h"
#include "translation/json_escape.h"

namespace x12 {
namespace {

// A transition's bytes and the members after them, counted in one sum or
// written into one reservation of room bytes: count(comma) and
// write(p, comma) give the members' bytes, comma due before the first.
// False, having done nothing, when the writer's room is short of that.
template <class Count, class Write>
bool ReplayMembers(JsonStreamWriter& writer, std::string_view bytes, bool comma, std::size_t room, Count count,
                   Write write) {
  ByteBuffer& out = writer.Buffer();
  if (out.GetMode() == ByteBuffer::Mode::Count) {
    out.CountBytes(bytes.size() + count(comma));
  } else if (out.capacity() - out.size() >= room) {
    char* const begin = out.Reserve(0);
    char* const end = write(member_copy::CopyPadded(begin, bytes.data(), bytes.size()), comma);
    out.Commit(static_cast<std::size_t>(end - begin));
  } else {
    return false;
  }
  writer.SetPendingComma(comma);
  return true;
}

}  // namespace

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
  const MembersPlan* plan = known->Members ? &_membersPlans[known->Plan] : nullptr;
  if (plan != nullptr && plan->simple && _elementByte >= 0) {
    const std::size_t pieces = std::min<std::size_t>(cut.Count, plan->count);
    const MemberPlan* members = &_members[plan->first];
    if (ReplayMembers(
            _writer, bytes, after, bytes.size() + plan->nameBytes + segment.size() + 2 * pieces + kPlainSlack,
            [&](bool& comma) { return CountPlainMembers(cut, pieces, plan->first, comma); },
            [&](char* p, bool& comma) {
              return WritePlainMembers(p, segment.data(), segment.size(), cut, pieces, members, comma);
            }))
      return true;
  }
  if (plan != nullptr && plan->composed && _elementByte >= 0 && _componentByte >= 0) {
    member_copy::SeparatorStops stops;
    member_copy::FindStops(segment, static_cast<char>(_componentByte), stops);
    const std::size_t pieces = std::min<std::size_t>(cut.Count, plan->count);
    const MemberPlan* members = &_members[plan->first];
    if (stops.Complete &&
        ReplayMembers(
            _writer, bytes, after, bytes.size() + plan->bound + segment.size() + kPlainSlack,
            [&](bool& comma) { return CountComposedMembers(cut, pieces, members, stops, comma); },
            [&](char* p, bool& comma) {
              return WriteComposedMembers(p, segment.data(), segment.size(), cut, pieces, members, stops, comma);
            }))
      return true;
  }
  ByteBuffer& out = _writer.Buffer();
  if (out.GetMode() == ByteBuffer::Mode::Count)
    out.CountBytes(bytes.size());
  else
    out.Append(bytes);
  _writer.SetPendingComma(after);
  if (plan != nullptr) AddSegmentElements(segment, *facts.Definition, *plan, &cut);
  return true;
}

}  // namespace x12
