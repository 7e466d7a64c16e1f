/*
 * Cuts decoded input into segments by moving a read position from one terminator to the next and
 * returning views instead of copies. Separators come from the caller or, through EnsureSeparators,
 * from the derived class, and must be set before a segment is read. ReadSegmentSlow serves what
 * the inline path in the header leaves over: multi-byte terminators, the unterminated tail, the
 * end of input and missing separators.
 */
#include "translation/base_reader.h"

#include <cstring>

#include "model/failures.h"
#include "model/unicode_text.h"
#include "translation/input_decoder.h"

namespace x12 {

BaseReader::BaseReader(std::optional<std::string_view> ediStream, std::optional<TextEncoding> encoding,
                       std::optional<std::int32_t> bufferSize, std::optional<x12::Separators> separators) {
  if (!ediStream) throw ArgumentError("ediStream");
  // text_ may view decoded_, so that string must stay unchanged as long as segments are in use.
  text_ = InputDecoder::Decode(*ediStream, encoding.value_or(TextEncoding::Utf8), decoded_);
  // The size can only be raised: 4096 is taken, while 512 or a negative number leaves 1024.
  if (bufferSize && *bufferSize > kDefaultBufferSize) bufferLength_ = *bufferSize;
  if (separators) SetSeparators(*separators);
}

void BaseReader::Dispose() {
  text_ = {};
  position_ = 0;
  maskStart_ = kNoMask;
  decoded_ = std::string();
}

void BaseReader::EnsureSeparators() {
  if (!separators_) SetSeparators(ReadSeparators());
}

void BaseReader::SetSeparators(const x12::Separators& separators) {
  separators_ = separators;
  // Length 0 keeps ReadSegment off its inline path, so an absent terminator ends in the
  // ArgumentError of ReadSegmentSlow.
  terminatorLength_ = 0;
  // The cached mask marks positions of the previous terminator byte and would give false hits for
  // a new one.
  maskStart_ = kNoMask;
  if (separators.Segment) {
    const text::Utf8Char bytes = text::EncodeUtf8(*separators.Segment);
    std::memcpy(terminator_, bytes.bytes, bytes.size);
    terminatorLength_ = bytes.size;
  }
}

// Needs from <= size and a terminator of at least one byte; ReadSegmentSlow checks both before it
// calls.
std::size_t BaseReader::FindTerminator(std::size_t from) const noexcept {
  const char* base = text_.data();
  const std::size_t size = text_.size();
  if (terminatorLength_ == 1) {
    const void* hit = std::memchr(base + from, terminator_[0], size - from);
    return hit ? static_cast<const char*>(hit) - base : std::string_view::npos;
  }
  // A multi-byte terminator: find its lead byte, then compare the rest. A lead
  // byte never occurs inside another character, so a match is a whole one.
  while (from + terminatorLength_ <= size) {
    const void* hit = std::memchr(base + from, terminator_[0], size - from);
    if (!hit) break;
    const std::size_t at = static_cast<const char*>(hit) - base;
    // Too few bytes remain for a whole terminator here, and a later lead byte would have fewer
    // still.
    if (at + terminatorLength_ > size) break;
    if (std::memcmp(base + at + 1, terminator_ + 1, terminatorLength_ - 1) == 0) return at;
    from = at + 1;
  }
  return std::string_view::npos;
}

// Most segments start with a printable ASCII tag; only others need decoding.
std::string_view BaseReader::TrimLeadingWhiteSpace(std::string_view segment) noexcept {
  if (!segment.empty()) {
    const auto first = static_cast<unsigned char>(segment.front());
    if (first > ' ' && first < 0x80) return segment;
  }
  return text::TrimStartWhiteSpace(segment);
}

std::optional<std::string_view> BaseReader::ReadSegmentSlow() {
  if (!separators_) throw ArgumentError("Separators");
  if (!separators_->Segment) throw ArgumentError("Separators.Segment");
  const std::size_t size = text_.size();
  if (position_ >= size) return std::nullopt;

  const std::size_t start = position_;
  const std::size_t end = FindTerminator(start);
  if (end == std::string_view::npos) {
    // A final segment without a terminator; may be empty after trimming.
    position_ = size;
    return TrimLeadingWhiteSpace(text_.substr(start));
  }
  // Line breaks after a terminator are skipped too: in "A~\r\nB~" the terminator is at 1, and the
  // position moves to 2, then to 4.
  position_ = end + terminatorLength_;
  const char* base = text_.data();
  while (position_ < size && (base[position_] == '\r' || base[position_] == '\n')) ++position_;
  return TrimLeadingWhiteSpace(text_.substr(start, end - start));
}

}  // namespace x12
