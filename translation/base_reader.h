// Base of the X12 readers: owns the input text and the separators and cuts
// the text into segments at the segment terminator, in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/separators.h"
#include "translation/read_options.h"

namespace x12 {

class BaseReader {
 public:
  // The reader reads this many characters of the input at a time unless the
  // caller asks for more; it bounds the head in which the separators are found.
  static constexpr std::int32_t kDefaultBufferSize = 1024;

  // ediStream: the caller's bytes, read in place, which must outlive the
  // reader; none raises ArgumentError("ediStream"). Without separators the
  // derived constructor reads them (EnsureSeparators).
  explicit BaseReader(std::optional<std::string_view> ediStream,
                      std::optional<TextEncoding> encoding = std::nullopt,
                      std::optional<std::int32_t> bufferSize = std::nullopt,
                      std::optional<x12::Separators> separators = std::nullopt);
  virtual ~BaseReader() = default;
  BaseReader(const BaseReader&) = delete;
  BaseReader& operator=(const BaseReader&) = delete;

  // Releases the input; afterwards ReadSegment finds nothing more.
  virtual void Dispose();
  // Reads the separators from the head of the unread input.
  virtual x12::Separators ReadSeparators() = 0;

  // The next segment's text without its terminator and its leading white
  // space: a view into the input (or into the transcoded text). Absent at the
  // end of the input. Raises ArgumentError("Separators") without separators
  // and ArgumentError("Separators.Segment") without a terminator.
  std::optional<std::string_view> ReadSegment();

  const std::optional<x12::Separators>& GetSeparators() const noexcept { return separators_; }

 protected:
  // A base constructor cannot reach the override of ReadSeparators, so each
  // derived constructor calls this last; it reads the separators when none
  // were given.
  void EnsureSeparators();

  // The input text from the read position on.
  std::string_view UnreadText() const noexcept { return text_.substr(position_); }
  // Characters (UTF-16 units) read at a time: at least kDefaultBufferSize.
  std::int32_t BufferLength() const noexcept { return bufferLength_; }

 private:
  void SetSeparators(const x12::Separators& separators);
  std::size_t FindTerminator(std::size_t from) const noexcept;

  std::string decoded_;   // the transcoded text of a UTF-16 or UTF-32 input
  std::string_view text_;
  std::size_t position_ = 0;
  std::int32_t bufferLength_ = kDefaultBufferSize;
  std::optional<x12::Separators> separators_;
  char terminator_[4] = {};  // UTF-8 bytes of the segment terminator
  std::size_t terminatorLength_ = 0;
};

}  // namespace x12
