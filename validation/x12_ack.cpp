#include "validation/x12_ack.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "model/failures.h"
#include "translation/errors_list.h"
#include "translation/result_codes.h"
#include "model/int32_text.h"
#include "validation/validation_set.h"

namespace x12 {
namespace {

// The implementation guide a 999 follows; its GS08 and ST03.
constexpr std::string_view k999Reference = "005010X231A1";
constexpr std::string_view k997Version = "004010";
// IK404 quotes at most this much of the bad value, in UTF-16 units.
constexpr std::size_t kMaxQuotedUnits = 99;
// IK5 lists at most this many transaction-set error codes.
constexpr std::size_t kMaxSetErrorCodes = 5;
// AK9 lists at most this many group error codes.
constexpr std::size_t kMaxGroupErrorCodes = 5;
// IK502 to IK506 end with this code when segments were in error.
constexpr std::string_view kSegmentsInError = "5";

bool InRange(std::int32_t code, std::int32_t first, std::int32_t last) noexcept {
  return code >= first && code <= last;
}

// The acknowledgment code of an error code; every code that reaches an
// acknowledgment has one.
const std::string& AckCodeOf(std::int32_t code) {
  const std::string* ack = ErrorsList::FindAckCode(code);
  if (ack == nullptr) throw std::out_of_range("No acknowledgment code for error code " + std::to_string(code));
  return *ack;
}

// The longest head of the text that holds at most `units` UTF-16 units and
// ends on a character boundary.
std::string_view HeadOfUnits(std::string_view text, std::size_t units) noexcept {
  std::size_t pos = 0, end = 0, counted = 0;
  while (pos < text.size()) {
    counted += text::Utf16Units(text::DecodeUtf8(text, pos));
    if (counted > units) break;
    end = pos;
  }
  return text.substr(0, end);
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

// Two digits of a clock field, whatever the clock handed in.
int TwoDigits(int value) noexcept { return ((value % 100) + 100) % 100; }

}  // namespace

X12Ack::X12Ack() : X12Ack(&LocalNow) {}

X12Ack::X12Ack(Clock clock) : clock_(clock ? std::move(clock) : Clock(&LocalNow)) {}

std::string X12Ack::Generate(ValidationSet& set, const Separators& separators, const AckOptions* options) {
  static const AckOptions kDefaults;
  if (!separators.Segment) throw ArgumentError("Separators.Segment");
  if (!separators.ComponentDataElement) throw ArgumentError("Separators.ComponentDataElement");
  _validationSet = &set;
  _separators = &separators;
  _settings = options ? options : &kDefaults;
  element_ = text::EncodeUtf8(separators.DataElement);
  component_ = text::EncodeUtf8(*separators.ComponentDataElement);
  terminator_ = text::EncodeUtf8(*separators.Segment);
  repetition_.reset();
  if (separators.RepetitionDataElement) repetition_ = text::EncodeUtf8(*separators.RepetitionDataElement);
  errors_ = set.Errors();
  out_.Clear();

  std::int32_t interchanges = 0;
  for (std::size_t place = 0; place < set.Envelopes.size(); ++place) {
    const EnvelopeErrorContext& envelope = *set.Envelopes[place];
    // An interchange without groups is acknowledged only by a TA1 it asked for.
    if (envelope.Groups.empty() && !WantsTa1(envelope)) continue;
    GenerateInterchange(envelope, place, ++interchanges);
  }
  std::string text(out_.View());
  out_.Clear();
  return text;
}

bool X12Ack::WantsTa1(const EnvelopeErrorContext& envelope) const noexcept {
  // An interchange whose header check did not run has no ISA14 text: no TA1.
  return envelope.AcknowledgementRequested == "1" && !_settings->SupressTa1;
}

void X12Ack::GenerateInterchange(const EnvelopeErrorContext& envelope, std::size_t envelopePlace, std::int32_t n) {
  GenerateISA(envelope, n);
  if (WantsTa1(envelope))
    GenerateTA1(envelope, ErrorsIn(envelope.Header.Position, GetEnvelopeEndIndex(envelope, envelopePlace)));
  std::int32_t groups = 0;
  for (std::size_t place = 0; place < envelope.Groups.size(); ++place) {
    const GroupErrorContext& group = *envelope.Groups[place];
    if (group.Messages.empty()) continue;
    GenerateGroup(envelope, envelopePlace, group, place, ++groups);
  }
  GenerateIEA(groups, n);
}

void X12Ack::GenerateGroup(const EnvelopeErrorContext& envelope, std::size_t envelopePlace,
                           const GroupErrorContext& group, std::size_t groupPlace, std::int32_t n) {
  GenerateGS(group, n);
  GenerateST();
  GenerateAK1(group);
  std::int32_t segments = 2;  // ST and AK1
  std::int32_t accepted = 0;
  for (std::size_t place = 0; place < group.Messages.size(); ++place) {
    const MessageErrorContext& message = *group.Messages[place];
    const std::span<const ErrorSet> errors = ErrorsIn(
        message.Header.Position, GetMessageEndIndex(envelope, envelopePlace, group, groupPlace, message, place));
    bool rejected = false;
    if (!errors.empty() || _settings->GenForValid) {
      const LoopResult loop = GenerateAK2Loop(message, errors);
      segments += loop.Segments;
      rejected = loop.Rejected;
    }
    // A rejected set is not accepted: counting it would tell the sender it
    // need not send the set again.
    if (!rejected && !message.HasParseErrors) ++accepted;
  }
  GenerateAK9(group, accepted);
  GenerateSE(segments + 2);  // AK9 and SE
  GenerateGE(n);
}

X12Ack::LoopResult X12Ack::GenerateAK2Loop(const MessageErrorContext& message, std::span<const ErrorSet> errors) {
  GenerateAK2(message);
  LoopResult loop{1, false};
  const std::int32_t stPosition = message.Header.Position;
  // Errors come by Index, so the element errors of one segment follow one
  // another and only the first of them needs its IK3.
  std::int64_t lastElementSegment = -1;
  bool segmentErrors = false;
  std::array<std::int32_t, kMaxSetErrorCodes> setErrors{};
  std::size_t setErrorCount = 0;
  for (const ErrorSet& error : errors) {
    if (InRange(error.Code, 100, 199)) {
      GenerateIK3(error, error.Code, stPosition);
      ++loop.Segments;
      segmentErrors = true;
    } else if (InRange(error.Code, 10, 99)) {
      if (error.Index != lastElementSegment) {
        lastElementSegment = error.Index;
        GenerateIK3(error, codes::kSegmentHasElementErrors, stPosition);
        ++loop.Segments;
      }
      GenerateIK4(error);
      ++loop.Segments;
    } else if (InRange(error.Code, 200, 299)) {
      if (setErrorCount < setErrors.size()) setErrors[setErrorCount] = error.Code;
      ++setErrorCount;
    }
  }
  GenerateIK5(segmentErrors, std::span<const std::int32_t>(setErrors.data(), std::min(setErrorCount, setErrors.size())),
              setErrorCount);
  ++loop.Segments;
  loop.Rejected = segmentErrors || setErrorCount > 0;
  return loop;
}

// ---- Segments

void X12Ack::GenerateISA(const EnvelopeErrorContext& envelope, std::int32_t n) {
  const ErrorItem& isa = envelope.Header;
  const std::tm now = clock_();
  Begin("ISA");
  for (std::int32_t position : {1, 2, 3, 4, 7, 8, 5, 6}) Element(isa.Value(position));  // sender and receiver swap
  ElementDate(now);
  ElementTime(now);
  Element(isa.Value(11));
  Element(isa.Value(12));
  ElementPadded(n, 9);
  Element("0");
  Element(isa.Value(15));
  Element(component_.View());
  End();
}

void X12Ack::GenerateTA1(const EnvelopeErrorContext& envelope, std::span<const ErrorSet> errors) {
  const ErrorSet* first = nullptr;
  std::size_t reject = kTa1RejectList.size();
  for (const ErrorSet& error : errors) {
    if (!InRange(error.Code, 400, 499)) continue;
    if (first == nullptr) first = &error;
    const std::string& note = AckCodeOf(error.Code);
    const auto found = std::find(kTa1RejectList.begin(), kTa1RejectList.end(), note);
    reject = std::min(reject, static_cast<std::size_t>(found - kTa1RejectList.begin()));
  }
  Begin("TA1");
  Element(envelope.InterchangeControlNumber);
  // The interchange's own date and time: with TA101 they name the
  // interchange being acknowledged.
  Element(envelope.Header.Value(9));
  Element(envelope.Header.Value(10));
  if (first == nullptr) {
    Element("A");
    Element("000");
  } else if (reject < kTa1RejectList.size()) {
    Element("R");
    Element(kTa1RejectList[reject]);
  } else {
    Element("E");
    Element(AckCodeOf(first->Code));
  }
  End();
}

void X12Ack::GenerateGS(const GroupErrorContext& group, std::int32_t n) {
  const std::tm now = clock_();
  Begin("GS");
  Element("FA");
  Element(group.Header.Value(3));
  Element(group.Header.Value(2));
  ElementDate(now);
  ElementTime(now);
  Element(n);
  Element("X");
  Element(_settings->Gen997 ? k997Version : k999Reference);
  End();
}

void X12Ack::GenerateST() {
  Begin("ST");
  Element(_settings->Gen997 ? "997" : "999");
  Element("0001");
  if (!_settings->Gen997) Element(k999Reference);
  End();
}

void X12Ack::GenerateAK1(const GroupErrorContext& group) {
  Begin("AK1");
  Element(group.Header.Value(1));  // the received functional identifier
  Element(group.GroupControlNumber);
  if (!_settings->Gen997) Element(group.VersionAndRelease);
  End();
}

void X12Ack::GenerateAK2(const MessageErrorContext& message) {
  Begin("AK2");
  Element(message.MessageId);
  Element(message.ControlNumber);
  if (message.ConventionReference && !message.ConventionReference->empty()) Element(*message.ConventionReference);
  End();
}

void X12Ack::GenerateIK3(const ErrorSet& error, std::int32_t code, std::int32_t stPosition) {
  Begin(_settings->Gen997 ? "AK3" : "IK3");
  Element(error.Tag);
  // The line built for element errors names its segment in at least two
  // characters, as every segment-level record does.
  if (code == codes::kSegmentHasElementErrors)
    for (std::size_t size = error.Tag.size(); size < 2; ++size) out_.Append(' ');
  // The position within the set, the ST counting 1.
  Element(static_cast<std::int64_t>(error.Index) - stPosition);
  Element(error.LoopId ? std::string_view(*error.LoopId) : std::string_view());
  Element(AckCodeOf(code));
  End();
}

void X12Ack::GenerateIK4(const ErrorSet& error) {
  Begin(_settings->Gen997 ? "AK4" : "IK4");
  // IK401: element, then component, then repetition; a repetition without
  // a component keeps the component place empty.
  out_.Append(element_.View());
  AppendNumber(error.ElementIndex);
  const bool component = error.CompositeIndex > 1;
  if (component) {
    out_.Append(component_.View());
    AppendNumber(error.CompositeIndex);
  }
  if (error.RepetitionIndex > 1) {
    if (!component) out_.Append(component_.View());
    out_.Append(component_.View());
    AppendNumber(error.RepetitionIndex);
  }
  Element(error.ETag);
  Element(AckCodeOf(error.Code));
  if (error.Data && !error.Data->empty()) {
    // A quoted value holding a separator would change the segment's
    // structure for its reader (a repeated value is quoted whole): such a
    // value is not quoted.
    const std::string_view quoted = HeadOfUnits(*error.Data, kMaxQuotedUnits);
    if (!HoldsSeparator(quoted)) Element(quoted);
  }
  End();
}

bool X12Ack::HoldsSeparator(std::string_view text) const noexcept {
  const auto holds = [&](const text::Utf8Char& separator) {
    return text.find(separator.View()) != std::string_view::npos;
  };
  return holds(element_) || holds(component_) || holds(terminator_) || (repetition_ && holds(*repetition_));
}

void X12Ack::GenerateIK5(bool segmentErrors, std::span<const std::int32_t> setErrors, std::size_t setErrorCount) {
  Begin(_settings->Gen997 ? "AK5" : "IK5");
  Element(segmentErrors || setErrorCount > 0 ? "R" : "A");
  // Five codes at most; with segments in error the last place says so.
  const std::size_t room = segmentErrors ? kMaxSetErrorCodes - 1 : kMaxSetErrorCodes;
  for (std::size_t i = 0; i < setErrors.size() && i < room; ++i) Element(AckCodeOf(setErrors[i]));
  if (segmentErrors) Element(kSegmentsInError);
  End();
}

void X12Ack::GenerateAK9(const GroupErrorContext& group, std::int32_t accepted) {
  // A group the error limit cut before its GE has no trailer to check.
  const std::vector<ErrorSet> trailerErrors =
      _validationSet->StoppedAtLimit && !group.Trailer ? std::vector<ErrorSet>() : group.ValidateTrailer();
  const auto sets = static_cast<std::int64_t>(group.Messages.size());
  std::string_view status;
  if (accepted == 0)
    status = "R";
  else if (!trailerErrors.empty())
    status = _settings->Ak901P && accepted != sets ? "P" : "E";
  else
    status = accepted == sets ? "A" : "P";
  Begin("AK9");
  Element(status);
  const std::string_view received = group.Trailer ? group.Trailer->Value(1) : std::string_view();
  if (group.Trailer && ReadInt32(received))
    Element(received);
  else
    Element(sets);
  Element(sets);
  Element(accepted);
  for (std::size_t i = 0; i < trailerErrors.size() && i < kMaxGroupErrorCodes; ++i)
    Element(AckCodeOf(trailerErrors[i].Code));
  End();
}

void X12Ack::GenerateSE(std::int32_t segments) {
  Begin("SE");
  Element(segments);
  Element("0001");
  End();
}

void X12Ack::GenerateGE(std::int32_t n) {
  Begin("GE");
  Element("1");  // one set per acknowledgment group
  Element(n);
  End();
}

void X12Ack::GenerateIEA(std::int32_t groups, std::int32_t n) {
  Begin("IEA");
  Element(groups);
  ElementPadded(n, 9);
  End();
}

// ---- Ranges

std::int64_t X12Ack::GetEnvelopeEndIndex(const EnvelopeErrorContext& envelope, std::size_t envelopePlace) const {
  if (_validationSet == nullptr) throw ArgumentError("_validationSet");
  // The IEA belongs to its interchange: its control number and group count
  // are the TA1's to report.
  if (envelope.Trailer && envelope.Trailer->Position > 0) return envelope.Trailer->Position;
  const auto& envelopes = _validationSet->Envelopes;
  if (envelopePlace + 1 < envelopes.size()) return static_cast<std::int64_t>(envelopes[envelopePlace + 1]->Header.Position) - 1;
  return _validationSet->DataCount();
}

std::int64_t X12Ack::GetMessageEndIndex(const EnvelopeErrorContext& envelope, std::size_t envelopePlace,
                                        const GroupErrorContext& group, std::size_t groupPlace,
                                        const MessageErrorContext& message, std::size_t messagePlace) const {
  if (_validationSet == nullptr) throw ArgumentError("_validationSet");
  if (message.Trailer && message.Trailer->Position != 0) return message.Trailer->Position;
  const auto before = [](const ErrorItem& next) { return static_cast<std::int64_t>(next.Position) - 1; };
  if (messagePlace + 1 < group.Messages.size()) return before(group.Messages[messagePlace + 1]->Header);
  if (group.Trailer && group.Trailer->Position > 0) return before(*group.Trailer);
  if (groupPlace + 1 < envelope.Groups.size()) return before(envelope.Groups[groupPlace + 1]->Header);
  if (envelope.Trailer && envelope.Trailer->Position > 0) return before(*envelope.Trailer);
  const auto& envelopes = _validationSet->Envelopes;
  if (envelopePlace + 1 < envelopes.size()) return before(envelopes[envelopePlace + 1]->Header);
  return _validationSet->DataCount();
}

std::span<const ErrorSet> X12Ack::ErrorsIn(std::int64_t first, std::int64_t last) const noexcept {
  // A position p is carried as Index p + 1.
  const auto from = std::lower_bound(errors_.begin(), errors_.end(), first + 1,
                                     [](const ErrorSet& e, std::int64_t index) { return e.Index < index; });
  const auto to = std::upper_bound(from, errors_.end(), last + 1,
                                   [](std::int64_t index, const ErrorSet& e) { return index < e.Index; });
  return {from, to};
}

// ---- Segment text

void X12Ack::RequireFields() const {
  if (_separators == nullptr) throw ArgumentError("_separators");
  if (_settings == nullptr) throw ArgumentError("_settings");
}

void X12Ack::Begin(std::string_view tag) {
  RequireFields();
  out_.Append(tag);
}

void X12Ack::Element(std::string_view text) {
  out_.Append(element_.View());
  out_.Append(text);
}

void X12Ack::Element(std::int64_t number) {
  out_.Append(element_.View());
  AppendNumber(number);
}

void X12Ack::ElementPadded(std::int64_t number, int width) {
  out_.Append(element_.View());
  AppendNumber(number, width);
}

void X12Ack::ElementDate(const std::tm& now) {
  out_.Append(element_.View());
  AppendNumber(TwoDigits(now.tm_year), 2);
  AppendNumber(TwoDigits(now.tm_mon + 1), 2);
  AppendNumber(TwoDigits(now.tm_mday), 2);
}

void X12Ack::ElementTime(const std::tm& now) {
  out_.Append(element_.View());
  AppendNumber(TwoDigits(now.tm_hour), 2);
  AppendNumber(TwoDigits(now.tm_min), 2);
}

void X12Ack::End() { out_.Append(terminator_.View()); }

void X12Ack::AppendNumber(std::int64_t number, int width) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  (void)ec;
  const auto length = static_cast<int>(end - digits);
  for (int pad = length; pad < width; ++pad) out_.Append('0');
  out_.Append(std::string_view(digits, static_cast<std::size_t>(length)));
}

}  // namespace x12
