/*
 * Builds the error records that parsing and validation pass on, with one factory for each kind of
 * error. Envelope and ForSegment take their text from the catalogue, while WithMessage takes it
 * from the caller. ForElement starts from a ForSegment record and adds the element's details, so
 * tag padding and message lookup stay in one place.
 */
#include "translation/error_set.h"

#include <stdexcept>

#include "model/unicode_text.h"
#include "translation/errors_list.h"

namespace x12 {
namespace {

// Codes 10 to 199 are refused, both ends included, so 9 and 200 pass. Only the factories that
// record no tag call this.
void RefuseSegmentOrElementCode(std::int32_t code) {
  if (code >= 10 && code <= 199) throw std::runtime_error("Can't be error code for segment or element");
}

}  // namespace

std::string ErrorSet::PadTag(std::string_view tag) {
  std::string padded(tag);
  // Characters, not bytes: a tag of one non-ASCII letter is padded too.
  for (std::size_t length = text::Utf16Length(tag); length < 2; ++length) padded.push_back(' ');
  return padded;
}

ErrorSet ErrorSet::Envelope(std::int32_t index, std::int32_t code) {
  RefuseSegmentOrElementCode(code);
  ErrorSet error;
  error.Index = index;
  error.Code = code;
  error.Message = ErrorsList::GetMessage(code);
  return error;
}

ErrorSet ErrorSet::WithMessage(std::int32_t index, std::int32_t code, std::string message) {
  RefuseSegmentOrElementCode(code);
  ErrorSet error;
  error.Index = index;
  error.Code = code;
  // The catalogue is not consulted, so a code without an entry is accepted here, where Envelope
  // would raise std::logic_error.
  error.Message = std::move(message);
  return error;
}

ErrorSet ErrorSet::ForSegment(std::int32_t index, std::string_view tag, std::int32_t code,
                              std::optional<std::string> loopId) {
  ErrorSet error;
  error.Tag = PadTag(tag);
  error.Index = index;
  error.Code = code;
  error.LoopId = std::move(loopId);
  error.Message = ErrorsList::GetMessage(code);
  return error;
}

ErrorSet ErrorSet::ForElement(std::int32_t index, std::string_view tag, std::optional<std::string> loopId,
                              std::int32_t code, std::int32_t elementIndex, std::string elementTag,
                              std::int32_t repetitionIndex, std::int32_t compositeIndex,
                              std::optional<std::string> data) {
  ErrorSet error = ForSegment(index, tag, code, std::move(loopId));
  error.ElementIndex = elementIndex;
  error.ETag = std::move(elementTag);
  error.RepetitionIndex = repetitionIndex;
  error.CompositeIndex = compositeIndex;
  error.Data = std::move(data);
  return error;
}

}  // namespace x12
