// Every result code of the library, named once, beside its catalogue text
// and, for the data element, segment, transaction set, group and
// interchange errors, the code an X12 acknowledgment uses for it.
#pragma once

#include <cstdint>
#include <string_view>

#ifndef X12_SUPPORT_CONTACT
// A build may define its own contact before this header is first included. It has to be a string
// literal, because the rows join it to their text by placing literals side by side; a variable
// there would not compile. The row for 617, for instance, becomes one literal made of "Parser
// failed. Contact ", the contact and the closing phrase. Each translation unit of a program needs
// the same definition: the text ends up in kCatalogue, an inline variable whose definitions must
// agree.
#define X12_SUPPORT_CONTACT "support@example.com"
#endif
// The leading space matters, since the phrase follows the contact with nothing between them. Codes
// 501, 617, 618, 619 and 624 end with it, while 503 takes the contact alone and adds its own
// ending. Both macros are expanded where the table is used, not where it is written, so they must
// still be defined when kCatalogue is built below.
#define X12_REPRODUCE " and include a sample project/file to reproduce the issue"

// X(name, code, message, acknowledgment code or "")
#define X12_RESULT_CODES(X) \
  /* Results, unexpected failures, failures to obtain a model, misuse of the interface. */ \
  X(kSuccess, 0, "All good, rejoice!", "") \
  X(kOutputTooSmall, 1, "The suggested output buffer size is too small", "") \
  X(kUnexpected, 501, "Unexpected error! Contact " X12_SUPPORT_CONTACT X12_REPRODUCE, "") \
  X(kNoModelService, 502, "No connection to Sardune API", "") \
  X(kInvalidModelMap, 503, "The model map configuration is invalid. Check the paths and the model file names are correct. Contact " X12_SUPPORT_CONTACT " for assistance", "") \
  X(kMissingInput, 611, "The input buffer is either null or its size is nill", "") \
  X(kLoggerFailed, 612, "The logger failed to log", "") \
  X(kNullMap, 613, "The map configuration file is invalid", "") \
  X(kNegativeCapacity, 614, "The output capacity must be positive", "") \
  X(kNoModelMap, 615, "Models map must be set before parsing or splitting", "") \
  X(kBadMode, 616, "Mode must be any of: 1 - Parse, 2 - Parse and Validate, 3 - Parse and Validate and Acknowledge", "") \
  X(kParserFailed, 617, "Parser failed. Contact " X12_SUPPORT_CONTACT X12_REPRODUCE, "") \
  X(kNoValidationResult, 618, "Validation failed. Contact " X12_SUPPORT_CONTACT X12_REPRODUCE, "") \
  X(kValidationSerializerFailed, 619, "Validation serializer failed. Contact " X12_SUPPORT_CONTACT X12_REPRODUCE, "") \
  X(kInvalidConfig, 621, "The configuration file is invalid", "") \
  X(kBlankSplitSegment, 622, "The split segment ID must not be blank", "") \
  X(kNoSplitSession, 623, "Call start_split before splitting", "") \
  X(kNothingToReturn, 624, "The result can't be retrieved. Contact " X12_SUPPORT_CONTACT X12_REPRODUCE, "") \
  X(kResultLengthMismatch, 625, "Result buffer size mismatched", "") \
  X(kNoMergeSession, 626, "Call start_merge before merging", "") \
  X(kMissingOutput, 627, "The output buffer is either null or its size is nill", "") \
  X(kInvalidJson, 637, "Invalid JSON. Enable logging for additional details", "") \
  /* Data element errors: acknowledged in IK403 / AK403. */ \
  X(kMandatoryElementMissing, 11, "Mandatory data element is missing", "1") \
  X(kConditionalRequiredElementMissing, 12, "Conditional required data element missing", "2") \
  X(kTooManyElements, 13, "Too many data elements", "3") \
  X(kElementTooShort, 14, "The length of data element is shorter than the minimum", "4") \
  X(kElementTooLong, 15, "The length of data element is longer than the maximum", "5") \
  X(kInvalidCharacter, 16, "Invalid value according to the syntax set", "6") \
  X(kInvalidCode, 17, "Invalid EDI code", "7") \
  X(kDateLength, 18, "Invalid date - the length must be either 6 or 8", "8") \
  X(kTimeLength, 19, "Invalid time - the length must be 4, 6, 7 or 8", "9") \
  X(kExclusionViolated, 20, "Exclusion condition violated", "10") \
  X(kTooManyRepetitions, 21, "Data element exceeded the maximum allowed repetitions", "12") \
  X(kTooManyComponents, 22, "Component exceeded the maximum allowed repetitions", "13") \
  X(kElementMustNotBeSent, 23, "This element must never be sent", "I10") \
  X(kTooFewRepetitions, 24, "Too few repetitions", "I11") \
  X(kImplementationDependentElement, 25, "Implementation Dependent Data Element Present", "I13") \
  X(kInvalidDate, 26, "Invalid date - the date format is incorrect", "8") \
  X(kInvalidTime, 27, "Invalid time - the time format is incorrect", "9") \
  X(kInvalidAlphabetic, 28, "Invalid alphabetic value", "6") \
  X(kInvalidNumeric, 29, "Invalid numeric value", "6") \
  X(kInvalidDecimal, 30, "Invalid decimal value", "6") \
  X(kDateRangeExpected, 31, "Invalid date - the date format must be range", "8") \
  X(kSingleDateExpected, 32, "Invalid date - the date format must not be range", "8") \
  X(kHlParentNotUnique, 33, "Parent must be only one", "6") \
  X(kHlParentIdOnlyInChildren, 34, "Parent ID must be populated only in children", "6") \
  X(kHlFirstIdNotOne, 35, "The parent ID must be 1", "6") \
  X(kHlParentWithoutChildren, 36, "Parent has no children", "6") \
  X(kHlRootParentIdNotBlank, 37, "Parent ID must be blank in the root HL", "6") \
  X(kHlParentNotFound, 38, "No parent found by ID", "6") \
  X(kHlNoParentId, 39, "No parent ID", "6") \
  X(kHlParentIdMismatch, 40, "Parent and child IDs don't match", "6") \
  X(kHlParentChildCodeNotOne, 41, "Parent must be marked with 1 for children", "6") \
  X(kHlIdNotNumeric, 42, "ID must be numeric", "6") \
  X(kHlIdNotSequential, 43, "ID must be sequential", "6") \
  X(kPairedElementMissing, 44, "Paired data element missing", "2") \
  X(kConditionalElementMissing, 45, "Conditional data element missing", "2") \
  X(kConditionalAnyElementMissing, 46, "ConditionalAny data element missing", "2") \
  X(kExclusionRuleViolated, 47, "Exclusion condition violated", "10") \
  X(kRequiredAnyElementMissing, 48, "RequiredAny data element missing", "2") \
  X(kSituationalExclusionViolated, 49, "Situational exclusion condition violated", "I9") \
  X(kSituationalRequiredElementMissing, 50, "Situational required data element missing", "I9") \
  X(kBalancingFailed, 51, "Balancing items to the total failed", "7") \
  /* Segment errors: IK304 / AK304. */ \
  X(kUnknownSegmentTag, 101, "Can't determine segment tag", "1") \
  X(kUnexpectedSegment, 102, "Segment not expected at this position", "2") \
  X(kMandatorySegmentMissing, 103, "Mandatory segment missing", "3") \
  X(kLoopOverMaximum, 104, "Loop occurs over maximum times", "4") \
  X(kSegmentOverMaximum, 105, "Segment exceeds maximum use", "5") \
  X(kSegmentOutOfSequence, 106, "Segment not in proper sequence", "7") \
  X(kSegmentHasElementErrors, 107, "The segment has data element errors", "8") \
  X(kLoopUnderMinimum, 108, "Loop occurs under minimum times", "I7") \
  X(kSegmentUnderMinimum, 109, "Segment occurs under minimum times", "I8") \
  X(kSequenceNotNumeric, 110, "The sequence value must be numeric", "7") \
  /* Transaction set errors (there is no 209): IK5 / AK5. */ \
  X(kSetNotSupported, 201, "Transaction set not supported", "1") \
  X(kSetTrailerMissing, 202, "Transaction set trailer missing", "2") \
  X(kSetControlNumberMismatch, 203, "Transaction set control number in header and trailer do not match", "3") \
  X(kSetSegmentCountMismatch, 204, "Number of included segments does not match actual count", "4") \
  X(kSetSegmentsInError, 205, "One or more segments in error", "5") \
  X(kSetIdentifierInvalid, 206, "Missing or invalid transaction set identifier", "6") \
  X(kSetControlNumberInvalid, 207, "Missing or invalid transaction set control number", "7") \
  X(kSetControlNumberNotUnique, 208, "Transaction set control number not unique", "23") \
  X(kMessageTypeUnknown, 210, "Can't determine message type", "6") \
  X(kMessageVersionUnknown, 211, "Can't determine message version", "6") \
  X(kMessageKeyUnknown, 212, "Can't determine message type, version and agency from ST and GS", "6") \
  X(kSetNotInGroup, 213, "Transaction set not in functional group", "18") \
  /* Functional group errors: AK9. */ \
  X(kGroupNotSupported, 301, "The functional group not supported", "1") \
  X(kGroupVersionNotSupported, 302, "Functional group version not supported", "2") \
  X(kGroupTrailerMissing, 303, "Functional group trailer missing", "3") \
  X(kGroupControlNumberMismatch, 304, "Group control number in the functional group header and trailer do not agree", "4") \
  X(kGroupSetCountMismatch, 305, "The number of included transaction sets does not match the actual count", "5") \
  X(kGroupControlNumberNotUnique, 306, "Group control number violates syntax (a duplicate group control number may have occurred)", "6") \
  /* Interchange errors: the TA1 note code. */ \
  X(kInterchangeControlNumberMismatch, 401, "The Interchange Control Numbers in the header ISA13 and trailer IEA02 do not match", "001") \
  X(kControlStandardNotSupported, 402, "Standard in ISA11 (Control Standards) is not supported", "002") \
  X(kControlVersionNotSupported, 403, "The version of the controls is not supported", "003") \
  X(kSegmentTerminatorUnknown, 404, "Can't determine segment delimiter in ISA", "004") \
  X(kInvalidSenderQualifier, 405, "Invalid Interchange ID Qualifier for Sender", "005") \
  X(kInvalidSenderId, 406, "Invalid Interchange Sender ID", "006") \
  X(kInvalidReceiverQualifier, 407, "Invalid Interchange ID Qualifier for Receiver", "007") \
  X(kInvalidReceiverId, 408, "Invalid Interchange Receiver ID", "008") \
  X(kUnknownReceiverId, 409, "Unknown Interchange Receiver ID", "009") \
  X(kInvalidAuthorizationQualifier, 410, "Invalid Authorization Information Qualifier value", "010") \
  X(kInvalidAuthorization, 411, "Invalid Authorization Information value", "011") \
  X(kInvalidSecurityQualifier, 412, "Invalid Security Information Qualifier value", "012") \
  X(kInvalidSecurity, 413, "Invalid Security Information value", "013") \
  X(kInvalidInterchangeDate, 414, "Invalid Interchange Date value", "014") \
  X(kInvalidInterchangeTime, 415, "Invalid Interchange Time value", "015") \
  X(kInvalidStandardsIdentifier, 416, "Invalid Interchange Standards Identifier value", "016") \
  X(kInvalidVersionId, 417, "Invalid Interchange Version ID value", "017") \
  X(kInvalidInterchangeControlNumber, 418, "Invalid Interchange Control Number value", "018") \
  X(kInvalidAcknowledgmentRequested, 419, "Invalid Acknowledgment Requested value", "019") \
  X(kInvalidTestIndicator, 420, "Invalid Test Indicator value", "020") \
  X(kInvalidGroupCount, 421, "Invalid Number of Included Groups value", "021") \
  X(kInvalidControlStructure, 422, "Invalid Control Structure", "022") \
  X(kPrematureEnd, 423, "Improper (Premature) End-of-File (Transmission)", "023") \
  X(kInvalidInterchangeContent, 424, "Invalid Interchange Content (e.g., Invalid GS segment)", "024") \
  X(kDuplicateInterchangeControlNumber, 425, "Duplicate Interchange Control Number", "025") \
  X(kInvalidElementSeparator, 426, "Invalid Data Element Separator", "026") \
  X(kInvalidComponentSeparator, 427, "Invalid Component Element Separator", "027") \
  X(kInvalidIsa, 428, "Invalid ISA segment", "022") \
  X(kIsaNotFound, 429, "Can't find ISA segment", "022") \
  X(kMisplacedSt, 430, "ST segment is misplaced", "024") \
  X(kUnrecognizedSegment, 431, "Unrecognized segment", "024")

namespace x12 {
namespace codes {

// Takes the name and the number of a row and drops both texts, so X(kPrematureEnd, 423, ...) turns
// into a std::int32_t constant kPrematureEnd equal to 423. The semicolon belongs to the macro
// because the rows have no separator of their own. The constants are inline, so that a header
// included in many places still defines each of them once.
#define X12_NAME_CODE(name, code, message, ack) inline constexpr std::int32_t name = code;
// Declares a constant for each row. A repeated name stops compilation, but a repeated number does
// not: two names would share a value and the catalogue would hold two entries for it, so check a
// new number against the table. Commas inside a message, as in 616, are harmless because the
// quotes keep it one argument. Between rows only block comments work: the lines are joined by
// backslashes before comments are removed, so a line comment would swallow every row after it.
X12_RESULT_CODES(X12_NAME_CODE)
#undef X12_NAME_CODE

struct CatalogueEntry {
  // Equal to the named constant, as both come from the same row. It is not the entry's position,
  // and the entries are not sorted by it: kCatalogue[2] holds 501, and 637 is followed by 11.
  // Numbers are also skipped, such as 209 and 620. A lookup therefore has to compare codes, and a
  // binary search over the array as it stands would miss entries.
  std::int32_t Code;
  // Views a string literal, which lives as long as the program, so an entry can be copied or kept
  // without owning the text. The text does not identify the error: 20 and 47 both read "Exclusion
  // condition violated". Tell errors apart by Code.
  std::string_view Message;
  // Kept as text because the leading zeros of "001" and the letter of "I10" are part of the value.
  // It can't be turned back into a Code: 16 and 28 both give "6", and 422, 428 and 429 all give
  // "022". Its meaning also depends on the level: "6" is a data element error for 16 but a
  // transaction set error for 206. The level follows from the range of Code: 11 to 51 elements,
  // 101 to 110 segments, 201 to 213 sets, 301 to 306 groups, 401 to 431 interchanges.
  std::string_view AckCode;  // empty for codes an acknowledgment never carries
};

// Drops the name and lists the values in the order of CatalogueEntry's members, so the row for 429
// becomes CatalogueEntry{429, "Can't find ISA segment", "022"}. Keep both orders in step: Message
// and AckCode have the same type, so swapping them would still compile. The closing comma
// separates the entries, and the one left after the last row is allowed in an initializer list.
#define X12_CATALOGUE_ENTRY(name, code, message, ack) CatalogueEntry{code, message, ack},
// Expands the same table a second time, which keeps constants and entries from drifting apart: a
// new code needs one new row and nothing here. The array takes its length from the number of rows
// and keeps their order. Being constexpr, it is built at compile time, so code that runs during
// static initialization can already read it.
inline constexpr CatalogueEntry kCatalogue[] = {X12_RESULT_CODES(X12_CATALOGUE_ENTRY)};
#undef X12_CATALOGUE_ENTRY

}  // namespace codes
}  // namespace x12
