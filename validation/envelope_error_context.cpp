/*
 * Records the header and trailer segments of the three envelope levels and checks them against
 * each other and against what lies between them. A constructor cuts its header into elements and
 * takes out the control values; AddTrailer stores the closing segment; the trailer checks then
 * compare control numbers as text and the stated count with the segments, sets or groups recorded.
 * They therefore belong after the trailer and the children have been added. The interchange header
 * has a check of its own, which tests its elements by position.
 */
#include "validation/envelope_error_context.h"

#include <stdexcept>

#include "model/segment_helper.h"
#include "model/unicode_text.h"
#include "translation/result_codes.h"
#include "model/int32_text.h"
#include "validation/validation_set.h"

namespace x12 {
namespace {

// The ISA values the header check tests against code lists.
constexpr std::string_view kAuthorizationQualifiers = ",00,01,02,03,04,05,06,07,08,";
constexpr std::string_view kSecurityQualifiers = ",00,01,03,";
// Adjacent literals join into one list: the first part ends with the comma that stands before NR,
// so a code added at the break must keep one comma on each side.
constexpr std::string_view kIdQualifiers =
    ",01,02,03,04,07,08,09,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,AM,"
    "NR,SA,SN,ZZ,";
constexpr std::string_view kVersions =
    ",00200,00201,00204,00300,00301,00302,00303,00304,00305,00306,00307,00400,00401,00402,00403,00404,00405,00406,"
    "00500,00501,00502,00503,00504,00505,00601,00602,00603,";
constexpr std::string_view kTestIndicators = ",I,P,T,";
// Versions up to this one have no repetition separator in ISA11, which then
// holds the standards identifier "U".
constexpr std::int32_t kLastVersionWithStandardsIdentifier = 401;

// One code of the list, letter case aside; never a run of codes. The lists
// are ASCII, and no other character stands for one of theirs: a dotless i
// or a long s upper-cases to I or S, yet names no code.
bool IsListed(std::string_view list, std::string_view value) noexcept {
  // The ASCII test runs first, so the caseless search never sees a character that could fold into
  // a listed letter.
  return text::IsAscii(value) && SegmentHelper::ContainsCode(list, value);
}
// A letter of two UTF-8 bytes counts as one here; a character beyond U+FFFF counts as two.
bool HasLength(std::string_view value, std::size_t length) noexcept { return text::Utf16Length(value) == length; }
bool IsInteger(std::string_view value) noexcept { return ReadInt32(value).has_value(); }
// The item must hold a value, since it is dereferenced unchecked; the callers test Trailer first.
// A position past the definition also reads as empty.
bool IsEmpty(const std::optional<ErrorItem>& item, std::int32_t position) noexcept {
  return item->Value(position).empty();
}

// The integer test of a count against the number of children it counts.
bool CountMatches(std::string_view count, std::size_t children) noexcept {
  const std::optional<std::int32_t> value = ReadInt32(count);
  // The sign is tested before the cast, because a negative count would turn into a huge unsigned
  // number.
  return value && *value >= 0 && static_cast<std::size_t>(*value) == children;
}

}  // namespace

// ---- Transaction set

MessageErrorContext::MessageErrorContext(std::int32_t position, std::string_view segment, const Segment& definition,
                                         const Separators& separators, std::string_view messageKey)
    : Header(position, segment, definition, separators), MessageKey(messageKey) {
  MessageId = Header.Value(1);
  ControlNumber = Header.Value(2);
  // Count() is the number of elements in the definition, not in the text: an ST that stops at ST02
  // under a three-element definition gives an empty reference, not none.
  if (Header.Count() >= 3) ConventionReference = Header.Value(3);
  if (ControlNumber.empty()) throw std::runtime_error("No control number found in ST.");
  if (MessageId.empty()) throw std::runtime_error("No message ID found in ST.");
}

void MessageErrorContext::AddTrailer(std::int32_t position, std::string_view segment, const Segment& definition,
                                     const Separators& separators) {
  // A second call replaces the trailer stored before, so the checks see the last one.
  Trailer.emplace(position, segment, definition, separators);
}

// Stops at the first fault, so a set gets at most one error from here.
void MessageErrorContext::ValidateTrailer(ValidationSet& set) const {
  // A missing SE is reported where it shows: at the next ST, or by the parse.
  if (!Trailer) return;
  // Recorded positions count from 0, reported ones from 1.
  const std::int32_t atHeader = Header.Position + 1, atTrailer = Trailer->Position + 1;
  // A trailer without a control number is reported at the header, with the code for a missing
  // trailer.
  if (IsEmpty(Trailer, 2)) return set.AddError(ErrorSet::Envelope(atHeader, codes::kSetTrailerMissing));
  // The texts must agree exactly: "0001" and "1" are a mismatch.
  if (ControlNumber != Trailer->Value(2))
    return set.AddError(ErrorSet::Envelope(atTrailer, codes::kSetControlNumberMismatch));
  if (IsEmpty(Trailer, 1)) return set.AddError(ErrorSet::Envelope(atTrailer, codes::kSetSegmentCountMismatch));
  const std::optional<std::int32_t> count = ReadInt32(Trailer->Value(1));
  // Both ends count: ST at position 2 and SE at 10 make 10 - 2 + 1 = 9 segments. The 64-bit type
  // keeps the arithmetic from overflowing.
  const std::int64_t segments = static_cast<std::int64_t>(Trailer->Position) - Header.Position + 1;
  if (!count || *count != segments) set.AddError(ErrorSet::Envelope(atTrailer, codes::kSetSegmentCountMismatch));
}

// ---- Functional group

GroupErrorContext::GroupErrorContext(std::int32_t position, std::string_view segment, const Segment& definition,
                                     const Separators& separators)
    : Header(position, segment, definition, separators) {
  // An empty GS06 does not fail here; ValidateTrailer reports it. An empty GS08 does, so no
  // context comes into being without a version.
  GroupControlNumber = Header.Value(6);
  VersionAndRelease = Header.Value(8);
  if (VersionAndRelease.empty()) throw std::runtime_error("No version found in GS.");
}

void GroupErrorContext::AddTrailer(std::int32_t position, std::string_view segment, const Segment& definition,
                                   const Separators& separators) {
  Trailer.emplace(position, segment, definition, separators);
}

// The first three cases exclude each other and end the check with one error. Only when both
// control numbers are there can two errors come back, one for the numbers and one for the count.
std::vector<ErrorSet> GroupErrorContext::ValidateTrailer() const {
  std::vector<ErrorSet> errors;
  const std::int32_t atHeader = Header.Position + 1;
  if (!Trailer) {
    errors.push_back(ErrorSet::Envelope(atHeader, codes::kGroupTrailerMissing));
  } else if (GroupControlNumber.empty()) {
    errors.push_back(ErrorSet::Envelope(atHeader, codes::kGroupNotSupported));
  } else if (IsEmpty(Trailer, 2)) {
    errors.push_back(ErrorSet::Envelope(atHeader, codes::kGroupTrailerMissing));
  } else {
    const std::int32_t atTrailer = Trailer->Position + 1;
    if (GroupControlNumber != Trailer->Value(2))
      errors.push_back(ErrorSet::Envelope(atTrailer, codes::kGroupControlNumberMismatch));
    if (IsEmpty(Trailer, 1) || !CountMatches(Trailer->Value(1), Messages.size()))
      errors.push_back(ErrorSet::Envelope(atTrailer, codes::kGroupSetCountMismatch));
  }
  return errors;
}

// ---- Interchange

EnvelopeErrorContext::EnvelopeErrorContext(std::int32_t position, std::string_view segment,
                                           const Segment& definition, const Separators& separators)
    : Header(position, segment, definition, separators), InterchangeControlNumber(Header.Value(13)) {}

void EnvelopeErrorContext::AddTrailer(std::int32_t position, std::string_view segment, const Segment& definition,
                                      const Separators& separators) {
  Trailer.emplace(position, segment, definition, separators);
}

// Runs over the positions of the definition, so an element the text does not reach is tested as
// empty text. A fault does not stop the loop, and one element can add more than one error.
void EnvelopeErrorContext::ValidateHeader(ValidationSet& set) {
  const std::int32_t at = Header.Position + 1;
  const auto fail = [&](std::int32_t code) { set.AddError(ErrorSet::Envelope(at, code)); };
  std::string_view standardsIdentifier;  // ISA11, for the version tests of ISA12
  for (std::int32_t position = 1; position <= Header.Count(); ++position) {
    const std::string_view value = Header.Value(position);
    switch (position) {
      case 1:
        if (!IsListed(kAuthorizationQualifiers, value)) fail(codes::kInvalidAuthorizationQualifier);
        break;
      case 2:
        // Padding blanks count towards the length, so ten blanks pass.
        if (!HasLength(value, 10)) fail(codes::kInvalidAuthorization);
        break;
      case 3:
        if (!IsListed(kSecurityQualifiers, value)) fail(codes::kInvalidSecurityQualifier);
        break;
      case 4:
        if (!HasLength(value, 10)) fail(codes::kInvalidSecurity);
        break;
      case 5:
        if (!IsListed(kIdQualifiers, value)) fail(codes::kInvalidSenderQualifier);
        break;
      case 6:
        if (!HasLength(value, 15)) fail(codes::kInvalidSenderId);
        break;
      case 7:
        if (!IsListed(kIdQualifiers, value)) fail(codes::kInvalidReceiverQualifier);
        break;
      case 8:
        if (!HasLength(value, 15)) fail(codes::kInvalidReceiverId);
        break;
      case 9:
        // Tests the shape only, not the calendar: "991332" passes.
        if (!HasLength(value, 6) || !IsInteger(value)) fail(codes::kInvalidInterchangeDate);
        break;
      case 10:
        if (!HasLength(value, 4) || !IsInteger(value)) fail(codes::kInvalidInterchangeTime);
        break;
      case 11:
        // Kept for the next position, which judges it by the version; position 11 must therefore
        // be handled before 12.
        standardsIdentifier = value;
        if (!HasLength(value, 1)) fail(codes::kInvalidStandardsIdentifier);
        break;
      case 12: {
        // An unlisted version that reads as a number still goes on to the identifier test. One
        // that does not read as a number gets this error and the next, and skips that test.
        if (!IsListed(kVersions, value)) fail(codes::kControlVersionNotSupported);
        const std::optional<std::int32_t> version = ReadInt32(value);
        if (!version) {
          fail(codes::kInvalidVersionId);
          break;
        }
        const bool identifier = standardsIdentifier == "U";
        // "00401" reads as 401 and requires "U"; "00501" reads as 501 and refuses "U", so "^"
        // passes there.
        if (*version <= kLastVersionWithStandardsIdentifier ? !identifier : identifier)
          fail(codes::kInvalidStandardsIdentifier);
        break;
      }
      case 13:
        // The length test comes first, so front() is not called on an empty value.
        if (!HasLength(value, 9) || value.front() == '-') fail(codes::kInvalidInterchangeControlNumber);
        break;
      case 14:
        // Stored before the test, so a faulty or empty value is kept as well.
        AcknowledgementRequested = value;
        if (!HasLength(value, 1) || !IsInteger(value)) fail(codes::kInvalidAcknowledgmentRequested);
        break;
      case 15:
        if (!IsListed(kTestIndicators, value)) fail(codes::kInvalidTestIndicator);
        break;
      case 16:
        if (!HasLength(value, 1)) fail(codes::kInvalidComponentSeparator);
        break;
      default:
        break;
    }
  }
}

// The first three faults end the check; after them the control number and the group count are
// tested independently, and both can be reported.
void EnvelopeErrorContext::ValidateTrailer(ValidationSet& set) const {
  const std::int32_t atHeader = Header.Position + 1;
  const auto fail = [&](std::int32_t at, std::int32_t code) { set.AddError(ErrorSet::Envelope(at, code)); };
  if (!Trailer) return fail(atHeader, codes::kPrematureEnd);
  if (InterchangeControlNumber.empty()) return fail(atHeader, codes::kInvalidControlStructure);
  if (IsEmpty(Trailer, 2)) return fail(atHeader, codes::kPrematureEnd);
  const std::int32_t atTrailer = Trailer->Position + 1;
  if (InterchangeControlNumber != Trailer->Value(2)) fail(atTrailer, codes::kInterchangeControlNumberMismatch);
  if (IsEmpty(Trailer, 1) || !CountMatches(Trailer->Value(1), Groups.size()))
    fail(atTrailer, codes::kInvalidGroupCount);
}

}  // namespace x12
