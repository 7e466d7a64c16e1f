#include "translation/segment_helper.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "model/unicode_text.h"
#include "translation/parser_exception.h"
#include "translation/result_codes.h"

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

// The first N pieces (or fewer) of text cut at every separator, empty
// pieces kept; gives how many it found.
template <std::size_t N>
std::size_t Cut(std::string_view text, std::string_view separator, std::array<std::string_view, N>& pieces) {
  std::size_t count = 0, start = 0;
  while (count < N) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces[count++] = text.substr(start);
      break;
    }
    pieces[count++] = text.substr(start, at - start);
    start = at + separator.size();
  }
  return count;
}

// Health-care implementation guides; both sets give the same agency.
const std::unordered_set<std::string_view>& FirstGuides() {
  static const std::unordered_set<std::string_view> guides = {
      "X092A1", "X093A1", "X094A1", "X061A1", "X095A1", "X091A1", "X098A1", "X096A1", "X097A1"};
  return guides;
}
const std::unordered_set<std::string_view>& SecondGuides() {
  static const std::unordered_set<std::string_view> guides = {
      "X220A1", "X221A1", "X218",   "X223A2", "X224A2", "X217", "X212",   "X279",   "X279A1",
      "X214",   "X222A1", "X231A1", "X220",   "X221",   "X222", "X223A1", "X224A1", "X306"};
  return guides;
}

}  // namespace

std::string_view GetAgency(std::string_view version) {
  // The suffix starts after six characters, counted in UTF-16 units.
  std::size_t pos = 0, units = 0;
  while (units < 6 && pos < version.size()) units += text::Utf16Units(text::DecodeUtf8(version, pos));
  // Six units or fewer; or a character split by the sixth unit, whose lone
  // second half is no suffix.
  if (pos >= version.size() || units > 6) return "ASC";
  const std::string_view suffix = version.substr(pos);
  if (SecondGuides().count(suffix) || FirstGuides().count(suffix)) return "HIPAA";
  if (suffix == "VICS") return "VICS";
  if (suffix == "UCS") return "UCS";
  if (suffix == "I20") return "IAIABC";
  return "ASC";
}

MessageContext BuildContext(std::string_view segment, std::optional<std::string_view> lastGs,
                            const Separators* separators, std::int32_t index, std::string_view model) {
  try {
    if (!separators) throw std::runtime_error("Invalid separators");
    const text::Utf8Char separator = text::EncodeUtf8(separators->DataElement);
    std::array<std::string_view, 4> st;  // tag, ST01, ST02, ST03
    const std::size_t pieces = Cut(segment, separator.View(), st);
    if (pieces < 3 || st[1].empty()) throw ParserException(index, codes::kMessageTypeUnknown);
    // A present ST03 is the version even when empty; only without it does GS08 count.
    std::optional<std::string_view> version;
    if (pieces == 4) {
      version = st[3];
    } else if (lastGs) {
      std::array<std::string_view, 9> gs;
      if (Cut(*lastGs, separator.View(), gs) == 9) version = gs[8];
    }
    if (!version || version->empty()) throw ParserException(index, codes::kMessageVersionUnknown);
    MessageContext context;
    context.Format = "X12";
    context.Version = std::string(*version);
    context.Agency = std::string(GetAgency(*version));
    context.MessageId = std::string(st[1]);
    context.ControlNumber = std::string(st[2]);
    context.Model = std::string(model);
    return context;
  } catch (const ParserException&) {
    throw;
  } catch (const std::exception&) {
    throw ParserException(index, codes::kMessageKeyUnknown);
  }
}

std::string_view GetTag(std::string_view segment, const Separators* separators, std::int32_t index) {
  if (!separators || !separators->Segment || !separators->ComponentDataElement)
    throw std::runtime_error("Invalid separators");
  const std::size_t at = FindSeparator(segment, separators->DataElement);
  if (at != std::string_view::npos && at > 0) return segment.substr(0, at);
  // Three characters take at most twelve bytes, even as invalid sequences.
  if (segment.size() <= 12 && text::Utf16Length(segment) < 4 &&
      !Contains(segment, *separators->Segment) && !Contains(segment, *separators->ComponentDataElement))
    return segment;
  throw ParserException(index, codes::kUnrecognizedSegment);
}

}  // namespace x12::SegmentHelper
