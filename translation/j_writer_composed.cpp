// JWriter: the members of a segment whose members are elements and
// composites of elements, counted or written in one go from the cut at the
// data element separators and the offsets of the component separators.
#include "translation/j_writer.h"
#include "translation/j_writer_copy.h"

namespace x12 {
namespace {

// The first stop at or after offset from.
inline std::size_t SkipTo(const member_copy::SeparatorStops& stops, std::size_t c, std::size_t from) noexcept {
  while (c < stops.Count && stops.At[c] < from) ++c;
  return c;
}

}  // namespace

// As the planned path counts them: a present element as a plain member, a
// present composite as its name, its braces and its present components
// (the first without its comma); components beyond the composite's are
// dropped.
std::size_t JWriter::CountComposedMembers(const SegmentCut& cut, std::size_t pieces, const MemberPlan* members,
                                          const member_copy::SeparatorStops& stops, bool& comma) const noexcept {
  std::size_t bytes = 0, c = 0;
  bool any = false;
  for (std::size_t k = 0; k < pieces; ++k) {
    const std::size_t start = cut.At[k] + 1, end = cut.At[k + 1], length = end - start;
    const MemberPlan& member = members[k];
    if (member.kind == MemberPlan::Kind::Element) {
      const std::size_t present = std::size_t{0} - static_cast<std::size_t>(length != 0);
      bytes += (member.nameSize + 2 + length) & present;
      any = any || length != 0;
      continue;
    }
    if (length == 0) continue;
    c = SkipTo(stops, c, start);
    const MemberPlan* components = &_members[member.first];
    std::size_t inner = 0, from = start;
    bool innerAny = false;
    for (std::uint32_t j = 0; j < member.count; ++j) {
      const std::size_t to = c < stops.Count && stops.At[c] < end ? stops.At[c] : end;
      const std::size_t size = to - from;
      inner += (components[j].nameSize + 2 + size) & (std::size_t{0} - static_cast<std::size_t>(size != 0));
      innerAny = innerAny || size != 0;
      if (to == end) break;
      ++c;
      from = to + 1;
    }
    bytes += member.nameSize + 2 + inner - (innerAny ? 1 : 0);
    any = true;
  }
  if (!any) return 0;
  if (!comma) --bytes;
  comma = true;
  return bytes;
}

// Writes them at p, in room the caller has made sure of: the plan's bound,
// the segment's bytes and kPlainSlack.
char* JWriter::WriteComposedMembers(char* p, const char* segment, std::size_t size, const SegmentCut& cut,
                                    std::size_t pieces, const MemberPlan* members,
                                    const member_copy::SeparatorStops& stops, bool& comma) const noexcept {
  const char* const names = _names.data();
  bool any = comma;
  std::size_t c = 0;
  for (std::size_t k = 0; k < pieces; ++k) {
    const std::size_t start = cut.At[k] + 1, end = cut.At[k + 1];
    const MemberPlan& member = members[k];
    if (member.kind == MemberPlan::Kind::Element) {
      p = member_copy::PutMember(p, names + member.name, member.nameSize, segment, start, end - start, size, any);
      continue;
    }
    if (start == end) continue;
    c = SkipTo(stops, c, start);
    const std::size_t skip = any ? 0 : 1;
    p = member_copy::CopyName(p, names + member.name + skip, member.nameSize - skip);
    *p++ = '{';
    const MemberPlan* components = &_members[member.first];
    std::size_t from = start;
    bool inner = false;
    for (std::uint32_t j = 0; j < member.count; ++j) {
      const std::size_t to = c < stops.Count && stops.At[c] < end ? stops.At[c] : end;
      p = member_copy::PutMember(p, names + components[j].name, components[j].nameSize, segment, from, to - from,
                                 size, inner);
      if (to == end) break;
      ++c;
      from = to + 1;
    }
    *p++ = '}';
    any = true;
  }
  comma = any;
  return p;
}

}  // namespace x12
