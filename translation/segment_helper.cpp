#include "translation/segment_helper.h"

#include <cstring>
#include <stdexcept>

#include "model/unicode_text.h"
#include "translation/parser_exception.h"

namespace x12::SegmentHelper {
namespace {

bool Contains(std::string_view text, char32_t cp) noexcept {
  return text.find(text::EncodeUtf8(cp).View()) != std::string_view::npos;
}

// Offset of the first data element separator, or npos.
std::size_t FindSeparator(std::string_view segment, char32_t separator) noexcept {
  if (separator < 0x80) {
    // Tags are two or three characters: look there before a full search.
    const char c = static_cast<char>(separator);
    const std::size_t head = segment.size() < 4 ? segment.size() : 4;
    for (std::size_t i = 0; i < head; ++i)
      if (segment[i] == c) return i;
    if (head == segment.size()) return std::string_view::npos;
    const void* hit = std::memchr(segment.data() + head, c, segment.size() - head);
    return hit ? static_cast<const char*>(hit) - segment.data() : std::string_view::npos;
  }
  return segment.find(text::EncodeUtf8(separator).View());
}

}  // namespace

std::string_view GetTag(std::string_view segment, const Separators* separators, std::int32_t index) {
  if (!separators || !separators->Segment || !separators->ComponentDataElement)
    throw std::runtime_error("Invalid separators");
  const std::size_t at = FindSeparator(segment, separators->DataElement);
  if (at != std::string_view::npos && at > 0) return segment.substr(0, at);
  // Three characters take at most twelve bytes, even as invalid sequences.
  if (segment.size() <= 12 && text::Utf16Length(segment) < 4 &&
      !Contains(segment, *separators->Segment) && !Contains(segment, *separators->ComponentDataElement))
    return segment;
  throw ParserException(index, 431);
}

}  // namespace x12::SegmentHelper
