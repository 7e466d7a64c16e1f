#include "translation/base_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "model/failures.h"
#include "model/unicode_text.h"
#include "translation/writer_helpers.h"

namespace x12 {
namespace {

// Outside a segment, strings under these names are dropped, while one under another non-empty name
// raises JsonError.
bool IsIgnoredName(std::string_view name) noexcept {
  return name == "Model" || name == "SegmentDelimiter" || name == "DataElementDelimiter";
}

}  // namespace

BaseWriter::BaseWriter(std::string_view ediStream) : input_(ediStream) {
  if (ediStream.data() == nullptr) throw ArgumentError("ediStream");
}

void BaseWriter::Start(std::optional<Separators> separators) {
  separators_ = separators ? *separators : ReadSeparators();
  componentSeparator_ = separators_.ComponentDataElement.value_or(0);
  repetitionSeparator_ = separators_.RepetitionDataElement.value_or(0);
  MakeRunBytes();
  ReadWithBomTest();
  state_ = JsonReaderState{};
  state_.offset = position_;
}

void BaseWriter::MakeRunBytes() noexcept {
  // Separators of one byte, which a missing one (0) is not.
  const auto narrow = [](char32_t c) { return c - 1 < 0x7F; };
  for (const bool element : {false, true}) {
    for (const bool composite : {false, true}) {
      const char32_t skip = composite ? componentSeparator_ : separators_.DataElement;
      const char32_t before = composite ? componentSeparator_ : repetitionSeparator_;
      // A wide separator before each element, or before each value of
      // members that are no elements (the first may need none): every member
      // then goes the token way, which writes the same.
      // So do they with a wide separator for skipped positions.
      const bool wide = (element ? !narrow(separators_.DataElement) : !narrow(before)) || !narrow(skip);
      runBytes_[2 * std::size_t{element} + std::size_t{composite}] = {static_cast<char>(skip),
                                                                      static_cast<char>(before), wide};
    }
  }
}

void BaseWriter::ReadWithBomTest() noexcept {
  if (Unread().starts_with("\xEF\xBB\xBF")) position_ += 3;
}

char32_t BaseWriter::RepetitionSeparator() const {
  if (!separators_.RepetitionDataElement) throw JsonError("Invalid repetition separator");
  return *separators_.RepetitionDataElement;
}

char32_t BaseWriter::ComponentSeparator() const {
  if (!separators_.ComponentDataElement) throw JsonError("Invalid component separator");
  return *separators_.ComponentDataElement;
}

void BaseWriter::RefuseLength() { throw std::length_error("The X12 text would be longer than 2147483647 bytes"); }

void BaseWriter::AppendWideUtf8(char32_t c) { out_->Append(text::EncodeUtf8(c).View()); }

// A segment begins with its tag. One whose tag may begin with white space
// is written apart when that space is trimmed, and joins the text at its end.
[[gnu::always_inline]] inline void BaseWriter::AppendTag() {
  if (text_ != nullptr) {
    const auto first = pendingTag_.empty() ? 0 : static_cast<unsigned char>(pendingTag_.front());
    if (first <= ' ' || first >= 0x80) {
      textBefore_ = text_->Total();
      segment_.Clear();
      out_ = &segment_;
    }
  }
  const std::size_t n = pendingTag_.size();
  if (n == 0 || n > 3) {
    out_->Append(pendingTag_);
    return;
  }
  // The usual tag of one to three bytes, without a call to copy it.
  const char* const tag = pendingTag_.data();
  char* const at = out_->Reserve(n);
  at[0] = tag[0];
  at[n / 2] = tag[n / 2];
  at[n - 1] = tag[n - 1];
  out_->Commit(n);
}

void BaseWriter::AppendSeparators(char32_t separator, std::int64_t count) {
  if (count <= 0) return;
  const text::Utf8Char bytes = text::EncodeUtf8(separator);
  const auto total = static_cast<std::uint64_t>(count) * bytes.size;
  if (total > kMaxTextBytes) CheckLength(kMaxTextBytes + std::size_t{1});
  CheckLength(static_cast<std::size_t>(total));
  const auto n = static_cast<std::size_t>(count);
  if (bytes.size == 1) {
    std::memset(out_->Reserve(n), bytes.bytes[0], n);
    out_->Commit(n);
    return;
  }
  for (std::size_t k = 0; k < n; ++k) out_->Append(bytes.View());
}

void BaseWriter::OnPropertyName(const JsonTokenReader& reader) {
  const std::int32_t depth = reader.Depth();
  // Names without escapes are read in place; the input outlives the writer.
  std::string_view name = reader.RawValue();
  if (reader.ValueHasEscapes()) {
    nameBuffer_.clear();
    reader.AppendString(nameBuffer_);
    name = nameBuffer_;
  }
  lastName_ = name;
  if (!InOpenSegment(depth)) {
    const std::string_view tag = WriterHelpers::GetSegmentTag(name);
    hasPendingTag_ = tag.size() <= 3 || (tag.size() <= 12 && text::Utf16Length(tag) <= 3);
    if (hasPendingTag_) {
      // Element names inside the segment reuse the name buffer; keep the tag.
      if (reader.ValueHasEscapes()) {
        pendingTagBuffer_.assign(tag);
        pendingTag_ = pendingTagBuffer_;
      } else {
        pendingTag_ = tag;
      }
    }
    segmentDepth_ = 0;
    compositeDepth_ = 0;
    return;
  }
  OnMemberName(name, depth, name.data() == nameBuffer_.data() ? name.data() + name.size() : InputEnd());
}

[[gnu::always_inline]] inline void BaseWriter::OnPlainName(std::string_view name, std::size_t tagLength,
                                                          std::int32_t depth) {
  lastName_ = name;
  if (!InOpenSegment(depth)) {
    // All ASCII, so the tag's length is its UTF-16 length.
    hasPendingTag_ = tagLength <= 3;
    pendingTag_ = name.substr(0, tagLength);  // read only when it is one
    segmentDepth_ = 0;
    compositeDepth_ = 0;
    return;
  }
  OnMemberName(name, depth, InputEnd());
}

[[gnu::always_inline]] inline void BaseWriter::OnStartObject(std::int32_t depth) {
  if (!hasPendingTag_) return;
  if (segmentDepth_ == 0 || depth == segmentDepth_) {
    // A segment, or the next item of an array of the same segment.
    segmentDepth_ = depth;
    CheckLength(pendingTag_.size());
    AppendTag();
  } else if (depth > segmentDepth_) {
    if (compositeDepth_ == depth) {
      // The next item of an array of composites.
      const char32_t repetition = RepetitionSeparator();
      CheckLength(4);
      AppendUtf8(repetition);
      separatorWritten_ = true;
    }
    compositeDepth_ = depth;
  }
}

[[gnu::always_inline]] inline bool BaseWriter::OnOpening(JsonTokenReader::Opening read,
                                                        const JsonTokenReader::OpenedName& got, std::int32_t depth) {
  // The closing brackets it read are at no depth that OnEndObject acts on.
  if (read == JsonTokenReader::Opening::Named) {
    OnPlainName(got.name, got.tagLength, got.depth);
    if (!got.object) return false;
  }
  OnStartObject(depth);
  return InOpenSegment(depth + 1);
}

void BaseWriter::OnString(const JsonTokenReader& reader) {
  if (!InOpenSegment(reader.Depth())) {
    if (!lastName_.empty() && !IsIgnoredName(lastName_))
      throw JsonError("Invalid JSON - property name " + std::string(lastName_) + " was not expected");
    return;
  }
  if (!reader.ValueHasEscapes()) {
    OnPlainValue(reader.RawValue());
    return;
  }
  BeforeValue();
  CheckLength(reader.RawValue().size());
  reader.AppendString(*out_);
}

// The plain members that follow, read a member at a time rather than a
// token at a time, each written as OnPropertyName and OnString would. With
// start, a segment that ends straight in the text is followed by the next
// (ReadNextSegment) without a return to WriteSegment.
[[gnu::always_inline]] inline void BaseWriter::ReadPlainMembers(JsonTokenReader& reader, std::size_t* start) {
  const std::int32_t depth = reader.CurrentState().depth;
  if (!InOpenSegment(depth)) return;
  const bool count = out_->GetMode() == ByteBuffer::Mode::Count;
#if X12_WIDE_MEMBERS
  if (wideMembers_) {
    if (count)
      ReadPlainMembersWide<true>(reader, depth, start);
    else
      ReadPlainMembersWide<false>(reader, depth, start);
    FlushCount();
    return;
  }
#endif
  if (count)
    ReadPlainMembers<true, false>(reader, depth, start);
  else
    ReadPlainMembers<false, false>(reader, depth, start);
  FlushCount();
}

#if X12_WIDE_MEMBERS
template <bool Count>
void BaseWriter::ReadPlainMembersWide(JsonTokenReader& reader, std::int32_t depth, std::size_t* start) {
  ReadPlainMembers<Count, true>(reader, depth, start);
}
#endif

void BaseWriter::OnIrregularMember(std::string_view name, std::string_view value, std::int32_t depth) {
  lastName_ = name;
  FlushCount();
  OnMemberName(name, depth, InputEnd());
  OnPlainValue(value);
}

template <bool Count, bool Wide>
void BaseWriter::ReadPlainMembers(JsonTokenReader& reader, std::int32_t depth, std::size_t* start) {
  for (;;) {
    const bool untried = ReadRun<Count, Wide>(reader, depth, start);
    if (!(untried && start != nullptr && ReadNextSegment<Count>(reader, start)) && !ReadComposite(reader)) return;
    depth = reader.CurrentState().depth;
  }
}

template <bool Count>
[[gnu::always_inline]] inline bool BaseWriter::ReadNextSegment(JsonTokenReader& reader, std::size_t* start) {
  // A segment held apart goes back to WriteToEnd at its end; so does one
  // whose members were those of a composite.
  if (out_ != text_ || reader.CurrentState().depth != segmentDepth_ + 1) return false;
  // The text far from its limit.
  if (textBefore_ + out_->Total() + pendingCount_ > kMaxTextBytes - 4) return false;
  const std::size_t n = StepToNextSegment<Count>(reader, start, 0, nullptr, false);
  if (n == 0) return false;
  if constexpr (Count)
    pendingCount_ += n;
  else
    out_->Commit(n);
  return true;
}

template <bool Count>
[[gnu::always_inline]] inline std::size_t BaseWriter::StepToNextSegment(JsonTokenReader& reader, std::size_t* start,
                                                                       std::size_t held, char* at, bool alone) {
  JsonTokenReader::SegmentStep step;
  if (!reader.PeekSegmentStep(std::uint64_t{1} << segmentDepth_ | std::uint64_t{1} << compositeDepth_,
                              hasPendingTag_ ? segmentDepth_ : -1, step))
    return 0;
  const bool named = step.name.data() != nullptr;
  const std::string_view tag = named ? step.name.substr(0, step.tagLength) : pendingTag_;
  const std::size_t n = tag.size();
  // The usual one-byte terminator and tag of one to three bytes; a tag that
  // would be held apart (it may begin with white space) goes the way that
  // holds it apart.
  const char32_t terminator = *separators_.Segment;
  if (n - 1 > 2 || terminator - 1 >= 0x7F || static_cast<unsigned char>(tag.front()) <= ' ') return 0;
  // The segment's end, as OnEndObject and WriteSegment's loop leave it.
  if (alone) {
    positions_[static_cast<std::size_t>(segmentDepth_) + 1] = 0;
    deepestPosition_ = 0;
  } else {
    ClearPositions();
  }
  position_ = readerStart_ + step.closedAt;
  state_ = step.closed;
  // Its terminator, and the next one's tag, as AppendTag writes it.
  *start = out_->Total() + pendingCount_ + held + 1;
  if constexpr (!Count) {
    if (at == nullptr) at = out_->Reserve(4);
    at[0] = static_cast<char>(terminator);
    at[1] = tag[0];
    at[1 + n / 2] = tag[n / 2];
    at[n] = tag[n - 1];
  }
  // What opens up to the next, as OnOpening hands it on.
  reader.TakeSegmentStep(step);
  if (named) {
    lastName_ = step.name;
    pendingTag_ = tag;
    hasPendingTag_ = true;
    compositeDepth_ = 0;
  }
  segmentDepth_ = step.depth;
  return 1 + n;
}

namespace {
// Sixteen bytes in a register, loaded and stored at any address.
using Bytes16 = signed char __attribute__((vector_size(16)));
using Unaligned16 = signed char __attribute__((vector_size(16), aligned(1), may_alias));
[[gnu::always_inline]] inline Bytes16 Load16(const char* from) { return *reinterpret_cast<const Unaligned16*>(from); }
[[gnu::always_inline]] inline void Store16(char* to, Bytes16 bytes) { *reinterpret_cast<Unaligned16*>(to) = bytes; }
}  // namespace

template <bool Count, bool Wide>
[[gnu::always_inline]] inline bool BaseWriter::ReadRun(JsonTokenReader& reader, std::int32_t depth,
                                                      std::size_t* start) {
  // What holds for every member of the run: they share the depth, so
  // whether they are elements, the composite around them and their
  // separators. A member that needs more than this goes the token way.
  const bool element = depth == segmentDepth_ + 1;
  const std::int32_t composite = compositeDepth_ >= depth ? 0 : compositeDepth_;
  const RunBytes bytes = runBytes_[2 * std::size_t{element} + std::size_t{composite != 0}];
  const bool wide = bytes.wide;
  const char elementByte = static_cast<char>(separators_.DataElement), skipByte = bytes.skip,
             beforeByte = bytes.before;
  const char* const end = InputEnd();  // bytes up to here may be read
  // While writing, a member whose value has up to 32 bytes is three stores:
  // sixteen separators (an element's, then those of skipped positions; or,
  // when they are the same byte, those of skipped positions and the value's),
  // then over them from just past the member's separators the 32 bytes of
  // the input from its value on. A value at or below loadEnd may be so
  // read, and none may when the separators differ.
  Bytes16 separators = Bytes16{} + static_cast<signed char>(skipByte);
  if (element) separators[0] = static_cast<signed char>(elementByte);
  const std::uintptr_t loadEnd = [&]() -> std::uintptr_t {
    const bool merged = element || skipByte == beforeByte;
    if (!merged || input_.size() < 32) return 0;
    return reinterpret_cast<std::uintptr_t>(end) - 32;
  }();
  std::int32_t* lastField = &positions_[static_cast<std::size_t>(depth)];

  // The state of the run, kept here and handed back before a member that
  // goes the token way and at the end.
  // Twice the last position written, and two more, less one when the next
  // member needs the separator before its skipped positions and value (an
  // element's, or a value's when the member name before wrote none: only
  // the first member of a run may need none, so from is odd after one, and
  // after a member that went the token way). A member's separators are half
  // of twice its position less this, rounded up; the difference itself is
  // 0 to 17 for a position above the last with up to eight skipped (odd
  // when it needs that separator), and any other member goes the token way.
  std::int32_t from = 0;
  // Bytes the text may still take, and while writing the buffer too
  // without growing; below 0 when every member goes the token way (so that
  // one test of a member's bytes tells). The bytes of the members since it
  // was worked out are those it lost.
  std::int64_t room = 0, roomBefore = 0;
  // While writing: where the next member goes, and that address plus the
  // room, so that the room is the one pointer that moves (fewer values
  // held across a member).
  char* next = nullptr;
  std::uintptr_t limit = 0;
  const auto load = [&] {
    from = 2 * *lastField + 2 - std::int32_t{element || !separatorWritten_};
    const std::size_t written = textBefore_ + out_->Total() + pendingCount_;
    room = wide || written > kMaxTextBytes ? -1 : static_cast<std::int64_t>(kMaxTextBytes - written);
    if constexpr (!Count) {
      // Room for 32 bytes past a member, which a short member's stores
      // reach. A member that does not fit goes the token way, which grows
      // the buffer.
      next = out_->Reserve(0);
      const auto free = static_cast<std::int64_t>(out_->capacity() - out_->size()) - 32;
      room = free < room ? free : room;
      limit = reinterpret_cast<std::uintptr_t>(next) + static_cast<std::uintptr_t>(room);
    } else {
      roomBefore = room;
    }
  };
  std::string_view name;  // the last member's; null until one is read
  // What the members since the last load() leave in the writer, but for
  // their bytes.
  const auto keep = [&] {
    if (name.data() == nullptr) return;
    lastName_ = name;
    compositeDepth_ = composite;
    deepestPosition_ = depth > deepestPosition_ ? depth : deepestPosition_;
    *lastField = from >> 1;
    separatorWritten_ = false;
  };
  const auto store = [&] {
    keep();
    if constexpr (Count)
      pendingCount_ += static_cast<std::size_t>(roomBefore - room);
    else
      out_->Commit(static_cast<std::size_t>(next - out_->Reserve(0)));
  };
  const auto onPlainRunMember = [&](std::string_view memberName, const char* underscore,
                                    std::string_view value) __attribute__((always_inline)) {
    std::uint32_t position;
    const bool usual = WriterHelpers::UsualPosition(memberName, underscore, position);
    // Unsigned: a name that is not usual gives any position, and one
    // without digits one so far above from that the test below refuses it.
    const std::uint32_t twice = 2 * position - static_cast<std::uint32_t>(from);
    const std::size_t before = std::size_t{twice + 1} >> 1;  // its separators
    const std::size_t total = before + value.size();
    // One test of all the ways a member may need more, none of which the
    // usual run meets: an unusual name, a position not above the last, more
    // skipped positions than one store of eight separators writes, too
    // little room. While writing, where the member would end against the
    // limit (the same sum places the next member); signed, for a limit
    // below a null next.
    const bool noRoom = Count ? static_cast<std::int64_t>(total) > room
                              : static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(next) + total) >
                                    static_cast<std::intptr_t>(limit);
    if (!usual || twice > 17 || noRoom) [[unlikely]] {
      store();
      name = memberName;
      OnIrregularMember(name, value, depth);
      load();
      return;
    }
    name = memberName;
    from = static_cast<std::int32_t>(2 * position + 1);
    if constexpr (Count) {
      room -= static_cast<std::int64_t>(total);
    } else {
      char* at = next;
      next += total;
      // Both tests at once, no branch each.
      const bool shortValue = value.size() <= 32, loadable = reinterpret_cast<std::uintptr_t>(value.data()) <= loadEnd;
      if (shortValue & loadable) [[likely]] {
        Store16(at, separators);
        Store16(at + before, Load16(value.data()));
        Store16(at + before + 16, Load16(value.data() + 16));
      } else {
        // A short value is copied as sixteen bytes while the input holds as
        // many past it. An element's separator comes before the skipped
        // positions, a value's after them.
        *at = elementByte;
        at += element;
        std::memset(at, skipByte, 8);
        at += before - std::size_t{twice & 1};
        *at = beforeByte;
        at += std::size_t{twice & 1} - std::size_t{element};
        if (value.size() <= 16 && end - value.data() >= 16)
          std::memcpy(at, value.data(), 16);
        else
          std::memcpy(at, value.data(), value.size());
      }
    }
  };
  // A run that ends at its segment's '}' goes on with the next segment's
  // members when the step between them has the usual shape: the run's
  // settings are those of the next (its members are elements, in no
  // composite), and so are its room and its place in the buffer, which
  // the step's terminator and tag only move on.
  const bool chain = start != nullptr && element && composite == 0 && !wide && out_ == text_;
  bool untried = true;  // the step after the run is left to the caller
  // After such a step the segment's members are all of the run's depth:
  // its end clears that one position.
  bool stepped = false;
  load();
  for (;;) {
    reader.ReadPlainMembers<Wide>(onPlainRunMember);
    if (!chain) break;
    keep();
    name = {};
    // The text far from its limit, and while writing the terminator and tag
    // where the next member would go, in the room the buffer has (which
    // the room left tells: it is no more than the text's).
    const std::int64_t left =
        Count ? room : static_cast<std::int64_t>(limit - reinterpret_cast<std::uintptr_t>(next));
    if (left < 4) break;
    const std::size_t held =
        Count ? static_cast<std::size_t>(roomBefore - room) : static_cast<std::size_t>(next - out_->Reserve(0));
    const std::size_t n = StepToNextSegment<Count>(reader, start, held, next, stepped);
    untried = false;
    if (n == 0) break;
    if constexpr (Count)
      room -= static_cast<std::int64_t>(n);
    else
      next += n;
    stepped = true;
    depth = reader.CurrentState().depth;
    lastField = &positions_[static_cast<std::size_t>(depth)];
    // Its members are elements: each needs its separator.
    from = 2 * *lastField + 1;
  }
  store();
  return untried;
}

[[gnu::always_inline]] inline bool BaseWriter::OnEndObject(const JsonTokenReader& reader) {
  const std::int32_t depth = reader.Depth();
  if (segmentDepth_ != 0 && depth == segmentDepth_) {
    CheckLength(4);
    AppendUtf8(*separators_.Segment);
    ClearPositions();
    position_ = readerStart_ + reader.BytesConsumed();
    state_ = reader.CurrentState();
    readerAtPosition_ = true;
    return true;
  }
  if (compositeDepth_ != 0 && depth == compositeDepth_) {
    // The next composite counts its components from 1 again.
    positions_[static_cast<std::size_t>(depth) + 1] = 0;
  }
  return false;
}

[[gnu::always_inline]] inline bool BaseWriter::ReadComposite(JsonTokenReader& reader) {
  // Only a composite's end, or a ',' within the segment, may lead on.
  const std::int32_t depth = reader.CurrentState().depth;
  if (!(compositeDepth_ > segmentDepth_ && depth == compositeDepth_ + 1) &&
      !(depth == segmentDepth_ + 1 && reader.NextByte() == ','))
    return false;
  return ReadCompositeStretch(reader);
}

bool BaseWriter::ReadCompositeStretch(JsonTokenReader& reader) {
  const std::int32_t depth = reader.CurrentState().depth;
  bool closed = false;
  if (compositeDepth_ > segmentDepth_ && depth == compositeDepth_ + 1) {
    // The composite's end: the members after it follow.
    if (reader.ReadEndOfContainer() != JsonTokenType::EndObject) return false;
    OnEndObject(reader);
    // The segment's end: the run's step to the next segment takes it.
    if (reader.NextByte() != ',') return true;
    closed = true;
  } else if (depth != segmentDepth_ + 1) {
    return false;
  }
  // A composite opens (one often follows another straight), or the
  // stretch is left as it stands: after a composite's end to the next run,
  // else to WriteSegment.
  FlushCount();
  JsonTokenReader::OpenedName got;
  const JsonTokenReader::Opening read = reader.ReadOpening(
      std::uint64_t{1} << segmentDepth_ | std::uint64_t{1} << compositeDepth_, got);
  if (read == JsonTokenReader::Opening::None) return closed;
  return read != JsonTokenReader::Opening::Closed && OnOpening(read, got, reader.Depth());
}

bool BaseWriter::Write() {
  segment_.Clear();
  return WriteSegment(segment_);
}

bool BaseWriter::WriteSegment(ByteBuffer& out, std::size_t* start) {
  if (!separators_.Segment) throw ArgumentError("Separators.Segment");
  out_ = &out;
  pendingCount_ = 0;  // what a failed Write left uncounted
  // The reader that ended the last segment goes on from there; after a
  // failure, or at the start, one is made at the end of the last segment.
  if (!readerAtPosition_) {
    reader_ = JsonTokenReader(Unread(), /*finalBlock=*/true, state_);
    readerStart_ = position_;
  }
  readerAtPosition_ = false;
  JsonTokenReader& reader = reader_;
  // At the end of a segment: true when the call ends with it, false when
  // the next goes on behind it.
  const auto last = [&] {
    if (start == nullptr || out_ != &out) return true;
    *start = out.Total();
    readerAtPosition_ = false;
    return false;
  };
  for (;;) {
    // The usual segment, or loop, begins after the brackets that close the
    // one before, with a plain name and '{' or '[', or an array's '{', and
    // ends with its '}': read without a token at a time. An array's start
    // and end write nothing. The depths whose '}' OnEndObject acts on stop
    // a run of closing brackets.
    JsonTokenReader::OpenedName got;
    const JsonTokenReader::Opening read = reader.ReadOpening(
        std::uint64_t{1} << segmentDepth_ | std::uint64_t{1} << compositeDepth_, got);
    if (read != JsonTokenReader::Opening::None) {
      if (read != JsonTokenReader::Opening::Closed && OnOpening(read, got, reader.Depth())) {
        // The members, and after a composite's '}' those that follow it.
        for (;;) {
          ReadPlainMembers(reader, start);
          if (reader.ReadEndOfContainer() != JsonTokenType::EndObject) break;
          if (OnEndObject(reader)) {
            if (last()) return true;
            break;
          }
        }
      }
      continue;
    }
    const JsonTokenType closed = reader.ReadEndOfContainer();
    if (closed != JsonTokenType::None) {
      if (closed == JsonTokenType::EndObject && OnEndObject(reader) && last()) return true;
      continue;
    }
    if (!reader.Read()) break;
    const std::int32_t depth = reader.Depth();
    switch (reader.TokenType()) {
      case JsonTokenType::PropertyName:
        OnPropertyName(reader);
        break;
      case JsonTokenType::StartObject:
        OnStartObject(depth);
        ReadPlainMembers(reader, start);
        break;
      case JsonTokenType::String:
        OnString(reader);
        ReadPlainMembers(reader, start);
        break;
      case JsonTokenType::EndObject:
        if (OnEndObject(reader) && last()) return true;
        break;
      default:
        break;  // arrays, numbers, true, false and null write nothing
    }
  }
  return false;
}

std::string BaseWriter::WriteToEnd(std::optional<std::string_view> postfix) {
  ByteBuffer text;
  WriteToEnd(postfix, text);
  return text.ToString();
}

std::size_t BaseWriter::WriteToEnd(std::optional<std::string_view> postfix, ByteBuffer& out) {
  // Each segment is written straight behind the ones before it, so the text
  // is held once, not once more as the segment being written.
  segment_.Clear();
  const bool withPostfix = postfix && !postfix->empty();
  const std::size_t first = out.Total();
  text_ = &out;
  struct Done {
    BaseWriter& writer;
    ~Done() {
      writer.text_ = nullptr;
      writer.textBefore_ = 0;
      writer.out_ = &writer.segment_;
      writer.segment_.Clear();
    }
  } done{*this};
  for (;;) {
    std::size_t start = out.Total();
    // Without a postfix, segments written straight into out follow each
    // other within one call.
    if (!WriteSegment(out, withPostfix ? nullptr : &start)) {
      out.DropAfter(start);
      break;
    }
    if (out_ == &segment_) {
      // Held apart: it joins the text without its leading white space.
      const std::string_view written = segment_.View();
      out.Append(text::TrimStartWhiteSpace(written));
      out_ = &out;
      textBefore_ = 0;
    }
    if (!withPostfix) continue;
    if (postfix->size() > kMaxTextBytes - out.Total())
      RefuseLength();
    out.Append(*postfix);
  }
  return out.Total() - first;
}

}  // namespace x12
