// Matching a segment against a candidate term. Runs for every segment and
// every candidate ahead of the match: it cuts the segment in place, stops
// after the third element and builds no text.
#include <cstring>
#include <string_view>

#include "model/code_list_index.h"
#include "model/delimiter.h"
#include "model/failures.h"
#include "model/fset.h"
#include "model/segment_helper.h"
#include "model/unicode_text.h"

namespace x12 {
namespace {

// The text of an element up to its first component separator.
std::string_view FirstComponent(std::string_view element, const Delimiter& component) noexcept {
  const std::size_t end = component.Find(element, 0);
  return end == std::string_view::npos ? element : element.substr(0, end);
}

// Whether a segment text is exactly as long as a tag, counted in UTF-16 units.
bool SameLength(std::string_view segment, std::string_view tag) noexcept {
  // A tag has at most as many units as bytes: the usual segment is too long.
  if (segment.size() > 3 * tag.size()) return false;
  const std::size_t units = text::Utf16Length(tag);
  // A UTF-16 unit takes at most three bytes (four bytes make two units).
  return segment.size() <= 3 * units && text::Utf16Length(segment) == units;
}

// The first components of the first three elements, in one walk of the
// bytes for one-byte separators (the usual case).
void CutValues(std::string_view segment, const Delimiter& element, const Delimiter& component,
               SegmentValues& cut) noexcept {
  if (element.Size() == 1 && component.Size() == 1) {
    const char e = element.View()[0], c = component.View()[0];
    const char* const s = segment.data();
    const std::size_t n = segment.size();
    std::size_t i = 0;
    while (i < n && s[i] != e) ++i;  // the tag
    for (int k = 0; k < 3 && i < n; ++k) {
      const std::size_t start = ++i;
      std::size_t end = std::string_view::npos;
      for (; i < n && s[i] != e; ++i)
        if (s[i] == c && end == std::string_view::npos) end = i;
      cut.First[k] = segment.substr(start, (end == std::string_view::npos ? i : end) - start);
    }
    return;
  }
  std::size_t sep = element.Find(segment, 0);
  for (int k = 0; k < 3 && sep != std::string_view::npos; ++k) {
    const std::size_t start = sep + element.Size();
    sep = element.Find(segment, start);
    cut.First[k] = FirstComponent(
        segment.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start), component);
  }
}

}  // namespace

bool FSet::IsMatch(std::string_view segment, const Segment& definition, const Separators& separators,
                   SegmentValues* values, const CodeListIndex* firstList,
                   const CodeListIndex* secondList) const {
  if (definition.FC == 0 && definition.SC == 0) return true;
  if (SameLength(segment, definition.Tag)) return true;
  if (!separators.ComponentDataElement) throw ArgumentError("separators");

  SegmentValues local;
  SegmentValues& cut = values ? *values : local;
  if (!cut.Cut) {
    // The first three elements, cut in place; missing ones stay empty.
    CutValues(segment, Delimiter(separators.DataElement), Delimiter(*separators.ComponentDataElement), cut);
    cut.Cut = true;
  }
  const std::string_view first = definition.Tag == "HL" ? cut.First[2] : cut.First[0];
  const std::string_view second = cut.First[1];

  if (!first.empty() && definition.FC != 0) {
    if (firstList != nullptr) {
      if (!firstList->List().empty() && !firstList->Contains(first)) return false;
    } else {
      const std::string_view list = GetCodeSet(definition.FC);
      if (!list.empty() && !SegmentHelper::ContainsCode(list, first)) return false;
    }
  }
  if (!second.empty() && definition.SC != 0) {
    // With no second list IsCodeMatch is the search of the first.
    if (secondList != nullptr) {
      if (!secondList->List().empty() && !secondList->Contains(second)) return false;
    } else {
      const std::string_view list = GetCodeSet(definition.SC);
      if (!list.empty() && !SegmentHelper::IsCodeMatch(second, list, {})) return false;
    }
  }
  return true;
}

bool FSet::Fits(std::string_view segment, std::string_view tag, const Term& term, const Separators& separators,
                SegmentValues* values) const {
  const Segment& definition = GetSegment(term.Id);
  return tag == definition.Tag && IsMatch(segment, definition, separators, values);
}

MatchResult FSet::TryMatch(std::string_view segment, std::string_view tag, std::int32_t candidate,
                           const Separators& separators, SegmentValues* values) const {
  MatchResult result;
  result.Ordinal = candidate;
  const Term& term = GetTerm(candidate);
  switch (term.T) {
    case TermType::Segment:
      result.Matched = Fits(segment, tag, term, separators, values);
      break;
    case TermType::Loop: {
      const Group& loop = GetLoop(term.Id);
      const std::int32_t trigger = loop.S.front();
      if (Fits(segment, tag, GetTerm(trigger), separators, values)) {
        result.Matched = true;
        result.Ordinal = trigger;
        result.First = std::span<const std::int32_t>(loop.S).subspan(1);
      }
      break;
    }
    case TermType::All: {
      const Group& group = GetLoop(term.Id);
      for (const std::int32_t member : group.S) {
        const Term& m = GetTerm(member);
        if (m.T == TermType::Segment) {
          if (!Fits(segment, tag, m, separators, values)) continue;
          result.Matched = true;
          result.Ordinal = member;
          result.First = group.S;
          break;
        }
        if (m.T == TermType::Loop) {
          const Group& loop = GetLoop(m.Id);
          const std::int32_t trigger = loop.S.front();
          if (!Fits(segment, tag, GetTerm(trigger), separators, values)) continue;
          result.Matched = true;
          result.Ordinal = trigger;
          result.First = std::span<const std::int32_t>(loop.S).subspan(1);
          result.Second = group.S;
          break;
        }
      }
      break;
    }
    default:
      break;
  }
  return result;
}

}  // namespace x12
