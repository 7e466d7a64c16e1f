// Writes X12 text back from a translation JSON document, one segment per
// Write, streaming the JSON in place: a member name that begins with a
// segment tag opens a segment, the number in each member name gives the
// element or component position, and the separators come from the head.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "model/separators.h"
#include "translation/byte_buffer.h"
#include "translation/json_token_reader.h"
#include "translation/writer_helpers.h"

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
  // Runs of plain members are read 128 bytes at a time with AVX2 where the
  // processor has it (the default); off, 64 at a time with SSE2.
  void UseWideMembers(bool on) noexcept { wideMembers_ = on && JsonTokenReader::WideMembersAvailable(); }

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
  const char* InputEnd() const noexcept { return input_.data() + input_.size(); }

 private:
  // Write, with the segment appended to out instead of held on its own.
  // With start, a segment that ends straight in out is followed by the next
  // in the same call, start then being where that one begins.
  bool WriteSegment(ByteBuffer& out, std::size_t* start = nullptr);
  void OnPropertyName(const JsonTokenReader& reader);
  // OnPropertyName for a plain name (no escape, control or non-ASCII byte)
  // whose tag (as GetSegmentTag cuts it) is its first tagLength bytes.
  void OnPlainName(std::string_view name, std::size_t tagLength, std::int32_t depth);
  void OnStartObject(std::int32_t depth);
  // What ReadOpening read, handed on as the tokens one at a time would be:
  // true when members of an open segment follow.
  bool OnOpening(JsonTokenReader::Opening read, const JsonTokenReader::OpenedName& got, std::int32_t depth);
  // True at the end of the segment, which it then closes.
  bool OnEndObject(const JsonTokenReader& reader);
  void OnString(const JsonTokenReader& reader);
  void ReadPlainMembers(JsonTokenReader& reader, std::size_t* start);
  // A member of an open segment: the separators before its value.
  void OnMemberName(std::string_view name, std::int32_t depth, const char* readableEnd) {
    // A position out of range is refused before anything of the member is appended.
    const std::int32_t position = WriterHelpers::GetCheckedPosition(name, readableEnd);
    if (depth == segmentDepth_ + 1) {
      CheckLength(4);
      AppendUtf8(separators_.DataElement);
      separatorWritten_ = true;
    }
    if (compositeDepth_ >= depth) compositeDepth_ = 0;  // a member after the composite
    deepestPosition_ = depth > deepestPosition_ ? depth : deepestPosition_;
    std::int32_t& last = positions_[static_cast<std::size_t>(depth)];
    const std::int64_t skipped = std::int64_t{position} - last - 1;
    last = position;
    // Whether elements were skipped varies from member to member: a few
    // separators are written without a branch on how many.
    const char32_t separator = compositeDepth_ != 0 ? componentSeparator_ : separators_.DataElement;
    if (skipped <= 8 && separator - 1 < 0x7F) [[likely]] {
      const auto n = static_cast<std::size_t>(skipped > 0 ? skipped : 0);
      CheckLength(n);
      std::memset(out_->Reserve(8), static_cast<char>(separator), 8);
      out_->Commit(n);
    } else if (skipped > 0) {
      AppendSeparators(compositeDepth_ != 0 ? ComponentSeparator() : separators_.DataElement, skipped);
    }
  }
  // The separator a value needs when its member name wrote none.
  void BeforeValue() {
    if (!separatorWritten_) {
      const char32_t separator = compositeDepth_ != 0 ? ComponentSeparator() : RepetitionSeparator();
      CheckLength(4);
      AppendUtf8(separator);
    }
    separatorWritten_ = false;
  }
  // The plain members that follow in the reader, each written as
  // OnMemberName then OnPlainValue would write it; Count: out_ only counts.
  // With start (as WriteSegment's), also those of the segments that follow
  // while StepToNextSegment opens them; false when the last such step was
  // tried and not taken.
  template <bool Count, bool Wide>
  bool ReadRun(JsonTokenReader& reader, std::int32_t depth, std::size_t* start);
  // ReadRun, then with start (as WriteSegment's) the runs of the segments
  // that follow while ReadNextSegment opens them.
  template <bool Count, bool Wide>
  void ReadPlainMembers(JsonTokenReader& reader, std::int32_t depth, std::size_t* start);
  // After a run, as WriteSegment would go on: the end of the segment, which
  // ends straight in the text, and what opens up to the next segment, when
  // they have the usual shape; true when it is open.
  template <bool Count>
  bool ReadNextSegment(JsonTokenReader& reader, std::size_t* start);
  // ReadNextSegment once its segment and the text's room are known to
  // allow it, with held more bytes of the run before not yet handed to
  // out_, and while writing the terminator and tag written at at (room for
  // four bytes) or, when null, where out_ reserves them; alone: the
  // segment's positions are all at the depth of its elements. Gives the
  // bytes they take (not yet handed to out_ either), 0 when it took no step.
  template <bool Count>
  std::size_t StepToNextSegment(JsonTokenReader& reader, std::size_t* start, std::size_t held, char* at,
                                bool alone);
  // After a run of a segment's members, as WriteSegment would go on within
  // the segment: a composite's end, or what opens next (true when a
  // composite's members then follow).
  bool ReadComposite(JsonTokenReader& reader);
  // ReadComposite once a look at the next byte says either may follow.
  [[gnu::noinline]] bool ReadCompositeStretch(JsonTokenReader& reader);
  // ReadPlainMembers<Count, true> compiled for AVX2, BMI and BMI2 (shifts
  // of the masks by any register) as a whole: everything
  // it calls is inlined (the rare member that needs more is a call), so
  // that the masks' AVX2 code lies in one function and a run, or a stretch
  // of segments, pays no switch between the two instruction sets.
#if X12_WIDE_MEMBERS
  template <bool Count>
  [[gnu::target("avx2,bmi,bmi2"), gnu::flatten]] void ReadPlainMembersWide(JsonTokenReader& reader, std::int32_t depth,
                                                                          std::size_t* start);
#endif
  bool wideMembers_ = JsonTokenReader::WideMembersAvailable();
  // What a run of plain members writes between its values, the same for
  // every run of its kind: made once from the separators, per whether the
  // members are elements and whether they lie in a composite.
  struct RunBytes {
    char skip;    // written for each skipped position
    char before;  // written before a value that is no element's
    bool wide;    // a separator of more than one byte: the token way
  };
  std::array<RunBytes, 4> runBytes_{};  // [2 * element + (composite != 0)]
  void MakeRunBytes() noexcept;
  // A plain member that needs more than one-byte separators, a usual name
  // or room: OnMemberName then OnPlainValue.
  [[gnu::noinline]] void OnIrregularMember(std::string_view name, std::string_view value, std::int32_t depth);
  // A string value without escapes, as it stands.
  void OnPlainValue(std::string_view value) {
    BeforeValue();
    CheckLength(value.size());
    // A text that is only counted needs no bytes of the value.
    if (out_->GetMode() == ByteBuffer::Mode::Count) {
      out_->CountBytes(value.size());
      return;
    }
    out_->Append(value);
  }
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
  void AppendUtf8(char32_t c) {
    if (c < 0x80) [[likely]] {
      out_->Append(static_cast<char>(c));
      return;
    }
    AppendWideUtf8(c);
  }
  void AppendWideUtf8(char32_t c);
  void AppendTag();

  std::string_view input_;
  std::size_t position_ = 0;  // where the last finished segment ended
  JsonReaderState state_;     // the JSON reader's state at position_
  JsonTokenReader reader_{{}, /*finalBlock=*/true};
  bool readerAtPosition_ = false;  // reader_ stands at position_
  std::size_t readerStart_ = 0;    // where reader_'s bytes begin
  Separators separators_;
  char32_t componentSeparator_ = 0;  // 0 when there is none
  char32_t repetitionSeparator_ = 0;  // 0 when there is none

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
  // Two more than the depths, so that it clears four at a time.
  std::array<std::int32_t, JsonTokenReader::kMaxDepth + 4> positions_{};
  std::int32_t deepestPosition_ = 0;  // positions_ beyond this are 0
  [[gnu::always_inline]] void ClearPositions() noexcept {
    // Only the depths below the segment's own hold positions: from there up
    // to the deepest used, four at a time (a fill of them all, or of a
    // length that varies, costs more than the segment's members).
    for (std::int32_t k = segmentDepth_ + 1; k <= deepestPosition_; k += 4)
      std::memset(positions_.data() + k, 0, 4 * sizeof(std::int32_t));
    deepestPosition_ = 0;
  }
  ByteBuffer segment_;
  ByteBuffer* out_ = &segment_;  // where the segment being written goes
  // WriteToEnd: the text that segments go to, and whether the segment being
  // written goes apart first (into segment_), as one that may begin with
  // white space does, which is then trimmed.
  ByteBuffer* text_ = nullptr;
  std::size_t textBefore_ = 0;  // what text_ held when the segment went apart
  // Count mode: bytes of plain members not yet handed to out_, which then
  // counts them at once.
  std::size_t pendingCount_ = 0;
  void FlushCount() {
    if (pendingCount_ == 0) return;
    const std::size_t n = pendingCount_;
    pendingCount_ = 0;
    out_->CountBytes(n);
  }
};

}  // namespace x12
