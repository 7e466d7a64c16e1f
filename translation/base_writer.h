// Writes X12 text back from a translation JSON document, one segment per
// Write, streaming the JSON in place: a member name that begins with a
// segment tag opens a segment, the number in each member name gives the
// element or component position, and the separators come from the head.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/separators.h"
#include "translation/byte_buffer.h"
#include "translation/json_token_reader.h"

namespace x12 {

class BaseWriter {
 public:
  virtual ~BaseWriter() = default;
  BaseWriter(const BaseWriter&) = delete;
  BaseWriter& operator=(const BaseWriter&) = delete;

  // Produces the next segment into SegmentText(); false when the document
  // holds no further segment. After a failure the writer stays where the
  // previous segment ended, so a later Write reads the same bytes again.
  bool Write();
  // The segment the last Write produced, with its terminator; valid until
  // the next Write.
  std::string_view SegmentText() const noexcept { return segment_.View(); }
  // All remaining segments, each without its leading white space and each
  // followed by the postfix when there is one.
  std::string WriteToEnd(std::optional<std::string_view> postfix);
  // The same appended to out, which may only count them or write them into
  // the caller's memory; gives their byte count.
  std::size_t WriteToEnd(std::optional<std::string_view> postfix, ByteBuffer& out);

  const Separators& GetSeparators() const noexcept { return separators_; }

 protected:
  // `ediStream` is the whole document in the caller's memory, which must
  // outlive the writer; a null data pointer means there is no stream.
  explicit BaseWriter(std::string_view ediStream);
  // The rest of construction, run by the derived constructor so that
  // ReadSeparators reaches the derived class: take the given separators or
  // read them, then test for a byte-order mark once more.
  void Start(std::optional<Separators> separators);

  virtual Separators ReadSeparators() = 0;

  // Drops a UTF-8 byte-order mark at the head of the unread input.
  void ReadWithBomTest() noexcept;
  std::string_view Unread() const noexcept { return input_.substr(position_); }
  std::size_t Position() const noexcept { return position_; }

 private:
  // Write, with the segment appended to out instead of held on its own.
  bool WriteSegment(ByteBuffer& out);
  void OnPropertyName(const JsonTokenReader& reader);
  void OnStartObject(std::int32_t depth);
  void OnString(const JsonTokenReader& reader);
  bool InOpenSegment(std::int32_t depth) const noexcept { return segmentDepth_ != 0 && depth > segmentDepth_; }
  char32_t RepetitionSeparator() const;
  char32_t ComponentSeparator() const;
  void AppendSeparators(char32_t separator, std::int64_t count);
  // Refuses a text that extra more bytes would take past a 32-bit length.
  void CheckLength(std::size_t extra) const {
    // A segment held apart counts with the text before it.
    const std::size_t written = textBefore_ + out_->Total();
    if (written > kMaxTextBytes || extra > kMaxTextBytes - written) [[unlikely]]
      RefuseLength();
  }
  [[noreturn]] static void RefuseLength();
  static constexpr std::size_t kMaxTextBytes = 2147483647;
  void AppendUtf8(char32_t c);
  void AppendTag();

  std::string_view input_;
  std::size_t position_ = 0;  // where the last finished segment ended
  JsonReaderState state_;     // the JSON reader's state at position_
  Separators separators_;

  // Views into the input, or into the buffers for names with escapes.
  std::string_view pendingTag_;
  bool hasPendingTag_ = false;
  std::string_view lastName_;
  std::string nameBuffer_;
  std::string pendingTagBuffer_;
  std::int32_t segmentDepth_ = 0;
  std::int32_t compositeDepth_ = 0;
  bool separatorWritten_ = false;
  // Last position written per JSON depth (0 when none); depth never exceeds
  // the tokenizer's limit.
  std::array<std::int32_t, JsonTokenReader::kMaxDepth + 2> positions_{};
  ByteBuffer segment_;
  ByteBuffer* out_ = &segment_;  // where the segment being written goes
  // WriteToEnd: the text that segments go to, and whether the segment being
  // written goes apart first (into segment_), as one that may begin with
  // white space does, which is then trimmed.
  ByteBuffer* text_ = nullptr;
  std::size_t textBefore_ = 0;  // what text_ held when the segment went apart
};

}  // namespace x12
