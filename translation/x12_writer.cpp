/*
 * Takes the separators from the head of a translation JSON document with a forward-only token
 * reader. The members must come in a fixed order: an optional opening array, the interchange
 * object, SegmentDelimiter, DataElementDelimiter, then the ISA values, which are found by counting
 * strings. A missing or misplaced delimiter member throws JsonError.
 */
#include "translation/x12_writer.h"

#include "model/failures.h"
#include "model/unicode_text.h"

namespace x12 {
namespace {

// The only character of a one-character string (one UTF-16 unit), or none.
std::optional<char32_t> SingleCharacter(const JsonTokenReader& reader) {
  const std::string value = reader.GetString();
  // The length is in UTF-16 units, so a character above U+FFFF counts as two and is refused, as is
  // an empty string.
  if (text::Utf16Length(value) != 1) return std::nullopt;
  std::size_t pos = 0;
  return text::DecodeUtf8(value, pos);
}

}  // namespace

X12Writer::X12Writer(std::string_view ediStream, std::optional<Separators> separators) : BaseWriter(ediStream) {
  // By the time this body runs, a virtual call to ReadSeparators reaches the override of this
  // class.
  Start(std::move(separators));
}

Separators X12Writer::ReadSeparators() {
  ReadWithBomTest();
  Separators separators;
  separators.DecimalMark = U'.';

  JsonReaderState start;
  start.offset = Position();
  JsonTokenReader reader(Unread(), /*finalBlock=*/true, start);
  const auto next = [&reader](JsonTokenType type) { return reader.Read() && reader.TokenType() == type; };
  const auto nextName = [&](std::string_view name) {
    if (!next(JsonTokenType::PropertyName)) return false;
    // The raw bytes equal the name only when it holds no escapes; an escaped name has to be
    // decoded first.
    return reader.ValueHasEscapes() ? reader.GetString() == name : reader.RawValue() == name;
  };
  const auto nextCharacter = [&]() -> std::optional<char32_t> {
    if (!next(JsonTokenType::String)) return std::nullopt;
    return SingleCharacter(reader);
  };

  // The document is an array of interchanges, or one interchange.
  bool ok = reader.Read();
  if (ok && reader.TokenType() == JsonTokenType::StartArray) ok = reader.Read();
  if (!ok || reader.TokenType() != JsonTokenType::StartObject) throw JsonError("Invalid JSON");

  if (!nextName("SegmentDelimiter")) throw JsonError("Missing SegmentDelimiter");
  separators.Segment = nextCharacter();
  if (!separators.Segment) throw JsonError("Invalid SegmentDelimiter");
  if (!nextName("DataElementDelimiter")) throw JsonError("Missing DataElementDelimiter");
  const std::optional<char32_t> dataElement = nextCharacter();
  if (!dataElement) throw JsonError("Invalid DataElementDelimiter");
  separators.DataElement = *dataElement;

  // ISA11 and ISA16 are the 11th and 16th string values after the ISA name.
  reader.Read();
  int strings = 0;
  // Member names and brackets pass uncounted. The loop ends right after the sixteenth string, so
  // the rest of the document is not walked here.
  while (strings < 16 && reader.Read()) {
    if (reader.TokenType() != JsonTokenType::String) continue;
    ++strings;
    if (strings == 11) {
      separators.RepetitionDataElement = SingleCharacter(reader);
      if (!separators.RepetitionDataElement) throw JsonError("Invalid repetition separator");
    } else if (strings == 16) {
      separators.ComponentDataElement = SingleCharacter(reader);
      if (!separators.ComponentDataElement) throw JsonError("Invalid component separator");
    }
  }

  // An escaped NUL is one character and passes nextCharacter, so zero is refused here.
  if (separators.DataElement == 0) throw JsonError("Invalid element separator");
  // Catches a document that ends before its sixteenth string, which leaves the loop without a
  // component separator.
  if (!separators.ComponentDataElement) throw JsonError("Invalid component separator");
  return separators;
}

}  // namespace x12
