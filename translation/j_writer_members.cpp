// JWriter: the members of a segment object, cut in place from the segment
// text and written straight into the buffer.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "model/failures.h"
#include "translation/j_writer.h"
#include "translation/j_writer_copy.h"
#include "translation/json_escape.h"
#include "translation/segment_cut.h"

namespace x12 {
namespace {

std::string_view RequiredName(const Term& term) {
  if (!term.D) throw ArgumentError("D");
  return *term.D;
}

std::string UnexpectedKind(const Term& term, std::string_view where, std::string_view tag) {
  return "Unexpected term type " + std::to_string(static_cast<std::int32_t>(term.T)) + " in " +
         std::string(where) + " " + std::string(tag);
}

}  // namespace

const Delimiter& JWriter::RepetitionDelimiter() const {
  if (!_repetitionDelimiter) throw ArgumentError("RepetitionDataElement");
  return *_repetitionDelimiter;
}

// Pieces after the tag pair up with the definition's entries in order; an
// empty piece uses up its entry, pieces beyond the entries are dropped.
void JWriter::AddSegmentElements(std::string_view segment, const Segment& definition) {
  PieceCursor pieces(segment, _elementDelimiter);
  std::string_view piece;
  pieces.Next(piece);  // the tag
  for (const std::int32_t ordinal : definition.S) {
    if (!pieces.Next(piece)) break;
    if (piece.empty()) continue;
    const Term& term = _model->GetTerm(ordinal);
    if (term.T == TermType::Element)
      AddElement(ordinal, term, piece);
    else if (term.T == TermType::Composite)
      AddComposite(term, piece);
    else
      throw std::runtime_error(UnexpectedKind(term, "segment", definition.Tag));
  }
}

// ---- The planned path: a segment whose bytes need no escape, members
// written from what was learnt of its definition. It writes exactly what
// the general path writes.

namespace {

// A member: its learnt name ("Name": with its comma when one is due) and
// the value, which needs no escape, as a string.
inline void AppendMember(ByteBuffer& out, const char* name, std::size_t nameSize, const char* value,
                         std::size_t size) {
  char* const start = out.Reserve(nameSize + size + 2);
  char* p = json_escape::CopyText(start, name, nameSize);
  *p++ = '"';
  p = json_escape::CopyText(p, value, size);
  *p++ = '"';
  out.Commit(static_cast<std::size_t>(p - start));
}

}  // namespace

// The members' bytes without writing them: each present piece is its name
// (with the comma, but the first one's when none is due), two quotes and
// its value, which needs no escape. The values together are the pieces'
// bytes, empty ones included.
std::size_t JWriter::CountPlainMembers(const SegmentCut& cut, std::size_t pieces, std::uint32_t first,
                                       bool& comma) const noexcept {
  // Whether a piece is there varies from piece to piece: no branch on it.
  const std::uint32_t* const weights = _weights.data() + first;
  std::size_t names = 0;
#if defined(__SSE2__)
  // Four pieces at a time; lanes past the last piece count nothing (the
  // cut and the weights have room behind it to read).
  const __m128i one = _mm_set1_epi32(1), lanes = _mm_set_epi32(3, 2, 1, 0);
  __m128i sum = _mm_setzero_si128();
  for (std::size_t k = 0; k < pieces; k += 4) {
    const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cut.At + k));
    const __m128i to = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cut.At + k + 1));
    const __m128i absent = _mm_cmpeq_epi32(_mm_sub_epi32(to, from), one);
    const __m128i inside = _mm_cmpgt_epi32(_mm_set1_epi32(static_cast<int>(pieces - k)), lanes);
    const __m128i weight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + k));
    sum = _mm_add_epi32(sum, _mm_and_si128(_mm_andnot_si128(absent, weight), inside));
  }
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
  names = static_cast<std::uint32_t>(_mm_cvtsi128_si32(sum));
#else
  for (std::size_t k = 0; k < pieces; ++k)
    names += weights[k] & (0u - static_cast<std::uint32_t>(cut.At[k + 1] - cut.At[k] != 1));
#endif
  if (names == 0) return 0;
  const std::size_t values = cut.At[pieces] - cut.At[0] - pieces;
  const std::size_t bytes = names + values - (comma ? 0 : 1);
  comma = true;
  return bytes;
}

// Writes the members at p, in room the caller has made sure of: the names
// of all members, the segment's bytes, two quotes per piece and
// kPlainSlack. An empty piece is written too and then written over, so
// that whether a piece is there costs no branch.
char* JWriter::WritePlainMembers(char* p, const char* segment, std::size_t size, const SegmentCut& cut,
                                 std::size_t pieces, const MemberPlan* members, bool& comma) const noexcept {
  const char* const names = _names.data();
  bool any = comma;
  for (std::size_t k = 0; k < pieces; ++k) {
    const std::size_t start = cut.At[k] + 1;
    p = member_copy::PutMember(p, names + members[k].name, members[k].nameSize, segment, start,
                               cut.At[k + 1] - start, size, any);
  }
  comma = any;
  return p;
}

bool JWriter::PlanUsable(const MembersPlan& plan) const noexcept {
  return !plan.slow && _elementByte >= 0 && (!plan.hasComposite || _componentByte >= 0) &&
         (!plan.hasRepeating || _repetitionByte >= 0);
}

void JWriter::AddSegmentElements(std::string_view segment, const Segment& definition, const MembersPlan& plan,
                                 const SegmentCut* given) {
  if (!PlanUsable(plan)) return AddSegmentElements(segment, definition);
  SegmentCut own;
  if (given == nullptr) {
    // The tag's separator and one behind each member: enough to end the last piece written.
    CutSegment(segment, static_cast<char>(_elementByte),
               std::min<std::size_t>(plan.count + 1, SegmentCut::kMaxCuts), own);
  }
  const SegmentCut& cut = given != nullptr ? *given : own;
  if (!cut.Clean) return AddSegmentElements(segment, definition);

  ByteBuffer& out = _writer.Buffer();
  // A document that is only counted adds up the sizes of plain members; it
  // counts them before anything else is written, so that the output limit
  // refuses the same segment it would refuse while writing.
  const bool counting = out.GetMode() == ByteBuffer::Mode::Count;
  std::size_t uncounted = 0;
  bool comma = _writer.PendingComma();
  const char* s = segment.data();
  // Piece k (after the tag) lies between separators k and k + 1.
  const std::size_t pieces = std::min<std::size_t>(cut.Count, plan.count);
  if (!plan.hasComposite && !plan.hasRepeating) {
    // Elements only, the usual segment: no member needs a look at its kind.
    if (counting) {
      const std::size_t bytes = CountPlainMembers(cut, pieces, plan.first, comma);
      if (bytes != 0) out.CountBytes(bytes);
    } else if (out.capacity() - out.size() >= plan.nameBytes + segment.size() + 2 * pieces + kPlainSlack) {
      char* const begin = out.Reserve(0);
      char* const end = WritePlainMembers(begin, s, segment.size(), cut, pieces, &_members[plan.first], comma);
      out.Commit(static_cast<std::size_t>(end - begin));
    } else {
      // Near the end of the room: member by member, as the room allows.
      for (std::size_t k = 0; k < pieces; ++k) {
        const std::size_t start = cut.At[k] + 1, end = cut.At[k + 1];
        if (start != end) WritePlannedMember(out, _members[plan.first + k], s + start, end - start, comma);
      }
    }
    _writer.SetPendingComma(comma);
    return;
  }
  for (std::size_t k = 0; k < pieces; ++k) {
    const std::size_t start = cut.At[k] + 1;
    const std::size_t end = cut.At[k + 1];
    if (start == end) continue;
    const MemberPlan& member = _members[plan.first + k];
    if (member.kind == MemberPlan::Kind::Element) {  // the usual member, inline
      const std::size_t skip = comma ? 0 : 1;
      if (counting)
        uncounted += member.nameSize - skip + (end - start) + 2;
      else
        AppendMember(out, _names.data() + member.name + skip, member.nameSize - skip, s + start, end - start);
      comma = true;
      continue;
    }
    if (counting && member.kind == MemberPlan::Kind::Composite) {
      // Its name and braces, then its components.
      std::size_t bytes = member.nameSize - (comma ? 0 : 1) + 2;
      if (CountPlannedComponents(member, s + start, end - start, bytes)) {
        uncounted += bytes;
        comma = true;
        continue;
      }
    }
    if (uncounted != 0) out.CountBytes(std::exchange(uncounted, 0));
    WritePlannedMember(out, member, s + start, end - start, comma);
  }
  if (uncounted != 0) out.CountBytes(uncounted);
  _writer.SetPendingComma(comma);
}

namespace {

const char* FindByte(const char* p, const char* end, char c) noexcept {
  while (p != end && *p != c) ++p;
  return p;
}

// Calls write for every non-empty piece of the value cut at separator.
template <class Write>
void ForEachPart(const char* value, std::size_t size, char separator, Write&& write) {
  const char* const end = value + size;
  for (const char* p = value;;) {
    const char* q = FindByte(p, end, separator);
    if (q != p) write(p, static_cast<std::size_t>(q - p));
    if (q == end) return;
    p = q + 1;
  }
}

}  // namespace

// Adds to bytes what WritePlannedComponents writes for the value, when each
// of its components that is present is a simple element; false otherwise
// (a repeating component), leaving it to be written.
bool JWriter::CountPlannedComponents(const MemberPlan& composite, const char* value, std::size_t size,
                                     std::size_t& bytes) const noexcept {
  const char* const end = value + size;
  const char separator = static_cast<char>(_componentByte);
  std::size_t sum = 0;
  bool comma = false;
  const char* p = value;
  for (std::uint32_t j = 0; j < composite.count; ++j) {
    const char* q = FindByte(p, end, separator);
    if (q != p) {
      const MemberPlan& component = _members[composite.first + j];
      if (component.kind != MemberPlan::Kind::Element) return false;
      sum += component.nameSize - (comma ? 0 : 1) + static_cast<std::size_t>(q - p) + 2;
      comma = true;
    }
    if (q == end) break;
    p = q + 1;
  }
  bytes += sum;
  return true;
}

namespace {

// The member name (its comma only when one is due) and an opening bracket.
void OpenMember(ByteBuffer& out, const char* name, std::size_t nameSize, char bracket) {
  char* p = out.Reserve(nameSize + 1);
  p = json_escape::CopyText(p, name, nameSize);
  *p = bracket;
  out.Commit(nameSize + 1);
}

void AppendString(ByteBuffer& out, const char* value, std::size_t size, bool comma) {
  char* const start = out.Reserve(size + 3);
  char* p = start;
  if (comma) *p++ = ',';
  *p++ = '"';
  p = json_escape::CopyText(p, value, size);
  *p++ = '"';
  out.Commit(static_cast<std::size_t>(p - start));
}

}  // namespace

void JWriter::WritePlannedMember(ByteBuffer& out, const MemberPlan& member, const char* value, std::size_t size,
                                 bool& comma) {
  const std::size_t skip = comma ? 0 : 1;
  const char* name = _names.data() + member.name + skip;
  const std::size_t nameSize = member.nameSize - skip;
  comma = true;
  switch (member.kind) {
    case MemberPlan::Kind::Element:
      AppendMember(out, name, nameSize, value, size);
      return;
    case MemberPlan::Kind::Composite:
      OpenMember(out, name, nameSize, '{');
      WritePlannedComponents(out, member, value, size);
      out.Append('}');
      return;
    case MemberPlan::Kind::RepeatingElement: {
      OpenMember(out, name, nameSize, '[');
      bool inner = false;
      ForEachPart(value, size, static_cast<char>(_repetitionByte), [&](const char* part, std::size_t length) {
        AppendString(out, part, length, inner);
        inner = true;
      });
      out.Append(']');
      return;
    }
    case MemberPlan::Kind::RepeatingComposite: {
      OpenMember(out, name, nameSize, '[');
      bool inner = false;
      ForEachPart(value, size, static_cast<char>(_repetitionByte), [&](const char* part, std::size_t length) {
        if (inner) out.Append(',');
        out.Append('{');
        WritePlannedComponents(out, member, part, length);
        out.Append('}');
        inner = true;
      });
      out.Append(']');
      return;
    }
  }
}

// The pieces of the value at the component separator, paired with the
// composite's components; pieces beyond them are dropped.
void JWriter::WritePlannedComponents(ByteBuffer& out, const MemberPlan& composite, const char* value,
                                     std::size_t size) {
  const char* const end = value + size;
  const char separator = static_cast<char>(_componentByte);
  bool comma = false;
  const char* p = value;
  for (std::uint32_t j = 0; j < composite.count; ++j) {
    const char* q = FindByte(p, end, separator);
    if (q != p) WritePlannedMember(out, _members[composite.first + j], p, static_cast<std::size_t>(q - p), comma);
    if (q == end) return;
    p = q + 1;
  }
}

std::uint8_t JWriter::MemberFlags(std::int32_t ordinal, const Term& term) {
  const std::string_view name = RequiredName(term);
  const auto compute = [&] {
    return static_cast<std::uint8_t>(kFlagsKnown | (Repeats(term) ? kFlagRepeats : 0) |
                                     (JsonStreamWriter::NeedsEscape(name) ? 0 : kFlagPlainName));
  };
  // Real ordinals are small; others are worked out each time.
  if (!IsCachedOrdinal(ordinal)) return compute();
  const auto slot = static_cast<std::size_t>(ordinal);
  if (slot >= _memberFlags.size()) _memberFlags.resize(slot + 1, 0);
  if (_memberFlags[slot] == 0) _memberFlags[slot] = compute();
  return _memberFlags[slot];
}

void JWriter::AddElement(std::int32_t ordinal, const Term& term, std::string_view value) {
  const std::uint8_t flags = MemberFlags(ordinal, term);
  const std::string_view name = *term.D;
  if ((flags & kFlagRepeats) == 0) {
    // Repetition separators and all.
    if (flags & kFlagPlainName)
      _writer.WritePlainNameString(name, value);
    else
      _writer.WriteString(name, value);
    return;
  }
  PieceCursor parts(value, RepetitionDelimiter());
  _writer.WriteStartArray(name);
  std::string_view part;
  while (parts.Next(part))
    if (!part.empty()) _writer.WriteStringValue(part);
  _writer.WriteEndArray();
}

void JWriter::AddComposite(const Term& term, std::string_view value) {
  const std::string_view name = RequiredName(term);
  if (!Repeats(term)) {
    _writer.WriteStartObject(name);
    AddCompositeElements(term, value);
    _writer.WriteEndObject();
    return;
  }
  PieceCursor parts(value, RepetitionDelimiter());
  _writer.WriteStartArray(name);
  std::string_view part;
  while (parts.Next(part)) {
    if (part.empty()) continue;
    _writer.WriteStartObject();
    AddCompositeElements(term, part);
    _writer.WriteEndObject();
  }
  _writer.WriteEndArray();
}

void JWriter::AddCompositeElements(const Term& term, std::string_view value) {
  if (!_componentDelimiter) throw ArgumentError("ComponentDataElement");
  const Composite& composite = _model->GetComposite(term.Id);
  PieceCursor pieces(value, *_componentDelimiter);
  std::string_view piece;
  for (const std::int32_t ordinal : composite.S) {
    if (!pieces.Next(piece)) break;
    if (piece.empty()) continue;
    const Term& component = _model->GetTerm(ordinal);
    if (component.T != TermType::Element) throw std::runtime_error(UnexpectedKind(component, "composite", composite.Tag));
    AddElement(ordinal, component, piece);
  }
}

}  // namespace x12
