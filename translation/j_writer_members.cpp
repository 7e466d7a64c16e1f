// JWriter: the members of a segment object, cut in place from the segment
// text and written straight into the buffer.
#include <stdexcept>
#include <string>

#include "model/failures.h"
#include "translation/j_writer.h"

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

std::uint8_t JWriter::MemberFlags(std::int32_t ordinal, const Term& term) {
  const std::string_view name = RequiredName(term);
  const auto compute = [&] {
    return static_cast<std::uint8_t>(kFlagsKnown | (Repeats(term) ? kFlagRepeats : 0) |
                                     (JsonStreamWriter::NeedsEscape(name) ? 0 : kFlagPlainName));
  };
  // Real ordinals are small; others are worked out each time.
  constexpr std::int32_t kCached = 1 << 18;
  if (ordinal < 0 || ordinal >= kCached) return compute();
  if (_memberFlagsModel != _model) {
    _memberFlags.clear();
    _memberFlagsModel = _model;
  }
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
