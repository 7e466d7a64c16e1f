/*
 * Holds the text of each result code and, for errors that can be acknowledged, the acknowledgment
 * code to report. Both sit in one Catalogue object that fills two maps in its constructor, on the
 * first lookup, and is constant from then on. The lookups search those maps and hand out pointers
 * or references into them, without copying a string. A code with a text but no acknowledgment code
 * is normal, so callers of FindAckCode must handle nullptr.
 */
#include "translation/errors_list.h"

#include <stdexcept>
#include <unordered_map>

#ifndef X12_SUPPORT_CONTACT
// A build that defines the macro itself overrides this default. The value must be a string literal
// or otherwise convert to const char*, because SupportContact returns it as it is.
#define X12_SUPPORT_CONTACT "support@example.com"
#endif

namespace x12 {
namespace {

// Each key in ackCodes is also in messages, because the three-argument Add fills both maps. The
// reverse does not hold: 501 has a text and no acknowledgment code.
struct Catalogue {
  std::unordered_map<std::int32_t, ErrorContext> messages;
  std::unordered_map<std::int32_t, std::string> ackCodes;

  // emplace leaves an existing entry alone, so if a code were listed twice the first text would
  // win without an error.
  void Add(std::int32_t code, std::string message) { messages.emplace(code, ErrorContext{std::move(message)}); }
  // For codes that an acknowledgment can report. The text goes through the two-argument overload,
  // so the two maps can't drift apart.
  void Add(std::int32_t code, std::string message, std::string ack) {
    Add(code, std::move(message));
    ackCodes.emplace(code, std::move(ack));
  }

  Catalogue() {
    // A std::string rather than the bare literal, because two literals can't be joined with +.
    const std::string contact = X12_SUPPORT_CONTACT;
    const std::string reproduce = " and include a sample project/file to reproduce the issue";

    // Codes added with two arguments have no acknowledgment code, so FindAckCode gives nullptr for
    // them. They are 0, 1 and those from 501 up.
    Add(0, "All good, rejoice!");
    Add(1, "The suggested output buffer size is too small");
    Add(501, "Unexpected error! Contact " + contact + reproduce);
    Add(502, "No connection to Sardune API");
    Add(503, "The model map configuration is invalid. Check the paths and the model file names are correct. Contact " +
                 contact + " for assistance");
    Add(611, "The input buffer is either null or its size is nill");
    Add(612, "The logger failed to log");
    Add(613, "The map configuration file is invalid");
    Add(614, "The output capacity must be positive");
    Add(615, "Models map must be set before parsing or splitting");
    Add(616, "Mode must be any of: 1 - Parse, 2 - Parse and Validate, 3 - Parse and Validate and Acknowledge");
    Add(617, "Parser failed. Contact " + contact + reproduce);
    Add(618, "Validation failed. Contact " + contact + reproduce);
    Add(619, "Validation serializer failed. Contact " + contact + reproduce);
    Add(621, "The configuration file is invalid");
    Add(622, "The split segment ID must not be blank");
    Add(623, "Call start_split before splitting");
    Add(624, "The result can't be retrieved. Contact " + contact + reproduce);
    Add(625, "Result buffer size mismatched");
    Add(626, "Call start_merge before merging");
    Add(627, "The output buffer is either null or its size is nill");
    Add(637, "Invalid JSON. Enable logging for additional details");

    // Data element errors.
    Add(11, "Mandatory data element is missing", "1");
    // Codes 11 to 51 concern data elements. Several share one acknowledgment code, for example 12,
    // 44, 45, 46 and 48 all give "2", so the way back from acknowledgment code to result code is
    // not unique.
    Add(12, "Conditional required data element missing", "2");
    Add(13, "Too many data elements", "3");
    Add(14, "The length of data element is shorter than the minimum", "4");
    Add(15, "The length of data element is longer than the maximum", "5");
    Add(16, "Invalid value according to the syntax set", "6");
    Add(17, "Invalid EDI code", "7");
    Add(18, "Invalid date - the length must be either 6 or 8", "8");
    Add(19, "Invalid time - the length must be 4, 6, 7 or 8", "9");
    Add(20, "Exclusion condition violated", "10");
    Add(21, "Data element exceeded the maximum allowed repetitions", "12");
    Add(22, "Component exceeded the maximum allowed repetitions", "13");
    // Values such as "I10" are why acknowledgment codes are stored as text and not as integers.
    Add(23, "This element must never be sent", "I10");
    Add(24, "Too few repetitions", "I11");
    Add(25, "Implementation Dependent Data Element Present", "I13");
    // Codes 18, 26, 31 and 32 tell date faults apart in the text, yet all are acknowledged as "8";
    // the time codes 19 and 27 share "9" in the same way.
    Add(26, "Invalid date - the date format is incorrect", "8");
    Add(27, "Invalid time - the time format is incorrect", "9");
    Add(28, "Invalid alphabetic value", "6");
    Add(29, "Invalid numeric value", "6");
    Add(30, "Invalid decimal value", "6");
    Add(31, "Invalid date - the date format must be range", "8");
    Add(32, "Invalid date - the date format must not be range", "8");
    Add(33, "Parent must be only one", "6");
    Add(34, "Parent ID must be populated only in children", "6");
    Add(35, "The parent ID must be 1", "6");
    Add(36, "Parent has no children", "6");
    Add(37, "Parent ID must be blank in the root HL", "6");
    Add(38, "No parent found by ID", "6");
    Add(39, "No parent ID", "6");
    Add(40, "Parent and child IDs don't match", "6");
    Add(41, "Parent must be marked with 1 for children", "6");
    Add(42, "ID must be numeric", "6");
    Add(43, "ID must be sequential", "6");
    Add(44, "Paired data element missing", "2");
    Add(45, "Conditional data element missing", "2");
    Add(46, "ConditionalAny data element missing", "2");
    Add(47, "Exclusion condition violated", "10");
    Add(48, "RequiredAny data element missing", "2");
    Add(49, "Situational exclusion condition violated", "I9");
    Add(50, "Situational required data element missing", "I9");
    Add(51, "Balancing items to the total failed", "7");

    // Segment errors.
    Add(101, "Can't determine segment tag", "1");
    // An acknowledgment code has a meaning only together with its level: "2" is a misplaced
    // segment here, a missing conditional element for 12 and a missing trailer for 202. These
    // codes and the data element codes lie within 10 to 199, the range that ErrorSet::Envelope
    // refuses, so a new one must stay inside it.
    Add(102, "Segment not expected at this position", "2");
    Add(103, "Mandatory segment missing", "3");
    Add(104, "Loop occurs over maximum times", "4");
    Add(105, "Segment exceeds maximum use", "5");
    Add(106, "Segment not in proper sequence", "7");
    Add(107, "The segment has data element errors", "8");
    Add(108, "Loop occurs under minimum times", "I7");
    Add(109, "Segment occurs under minimum times", "I8");
    Add(110, "The sequence value must be numeric", "7");

    // Transaction set errors; there is no 209.
    Add(201, "Transaction set not supported", "1");
    // From here on the codes lie above 199, so ErrorSet::Envelope accepts them.
    Add(202, "Transaction set trailer missing", "2");
    Add(203, "Transaction set control number in header and trailer do not match", "3");
    Add(204, "Number of included segments does not match actual count", "4");
    Add(205, "One or more segments in error", "5");
    Add(206, "Missing or invalid transaction set identifier", "6");
    Add(207, "Missing or invalid transaction set control number", "7");
    Add(208, "Transaction set control number not unique", "23");
    // 210, 211 and 212 separate what could not be determined, but are acknowledged like 206, with
    // "6".
    Add(210, "Can't determine message type", "6");
    Add(211, "Can't determine message version", "6");
    Add(212, "Can't determine message type, version and agency from ST and GS", "6");
    Add(213, "Transaction set not in functional group", "18");

    // Functional group errors.
    Add(301, "The functional group not supported", "1");
    // The numbering of acknowledgment codes starts again at "1" for groups, independent of the
    // transaction set codes above.
    Add(302, "Functional group version not supported", "2");
    Add(303, "Functional group trailer missing", "3");
    Add(304, "Group control number in the functional group header and trailer do not agree", "4");
    Add(305, "The number of included transaction sets does not match the actual count", "5");
    Add(306, "Group control number violates syntax (a duplicate group control number may have occurred)", "6");

    // Interchange errors; the TA1 note code.
    Add(401, "The Interchange Control Numbers in the header ISA13 and trailer IEA02 do not match", "001");
    // The note codes keep their leading zeros, another reason for text: "002" as an integer would
    // lose its three-digit form.
    Add(402, "Standard in ISA11 (Control Standards) is not supported", "002");
    Add(403, "The version of the controls is not supported", "003");
    // ReadIsaSeparators raises this one, and also 426 to 429, while it reads the head of the
    // input.
    Add(404, "Can't determine segment delimiter in ISA", "004");
    Add(405, "Invalid Interchange ID Qualifier for Sender", "005");
    Add(406, "Invalid Interchange Sender ID", "006");
    Add(407, "Invalid Interchange ID Qualifier for Receiver", "007");
    Add(408, "Invalid Interchange Receiver ID", "008");
    Add(409, "Unknown Interchange Receiver ID", "009");
    Add(410, "Invalid Authorization Information Qualifier value", "010");
    Add(411, "Invalid Authorization Information value", "011");
    Add(412, "Invalid Security Information Qualifier value", "012");
    Add(413, "Invalid Security Information value", "013");
    Add(414, "Invalid Interchange Date value", "014");
    Add(415, "Invalid Interchange Time value", "015");
    Add(416, "Invalid Interchange Standards Identifier value", "016");
    Add(417, "Invalid Interchange Version ID value", "017");
    Add(418, "Invalid Interchange Control Number value", "018");
    Add(419, "Invalid Acknowledgment Requested value", "019");
    Add(420, "Invalid Test Indicator value", "020");
    Add(421, "Invalid Number of Included Groups value", "021");
    Add(422, "Invalid Control Structure", "022");
    Add(423, "Improper (Premature) End-of-File (Transmission)", "023");
    Add(424, "Invalid Interchange Content (e.g., Invalid GS segment)", "024");
    Add(425, "Duplicate Interchange Control Number", "025");
    Add(426, "Invalid Data Element Separator", "026");
    Add(427, "Invalid Component Element Separator", "027");
    // From 428 on the note codes repeat earlier ones: 428 and 429 give "022" like 422, while 430
    // and 431 give "024" like 424.
    Add(428, "Invalid ISA segment", "022");
    Add(429, "Can't find ISA segment", "022");
    Add(430, "ST segment is misplaced", "024");
    Add(431, "Unrecognized segment", "024");
  }
};

// Initialization of a function-local static is thread-safe, so concurrent first calls still build
// one catalogue. It is const afterwards, which lets threads read it without a lock.
const Catalogue& TheCatalogue() {
  static const Catalogue catalogue;  // built once, on first use
  return catalogue;
}

}  // namespace

const char* SupportContact() noexcept { return X12_SUPPORT_CONTACT; }

const ErrorContext* ErrorsList::FindMessage(std::int32_t code) noexcept {
  const auto& messages = TheCatalogue().messages;
  const auto it = messages.find(code);
  // The pointer refers to the map's own entry. It stays valid as long as the catalogue, since no
  // entry is added or removed after construction.
  return it == messages.end() ? nullptr : &it->second;
}

// Code 209 has no entry, so asking for it throws; use FindMessage where a code may be unknown.
const std::string& ErrorsList::GetMessage(std::int32_t code) {
  const ErrorContext* context = FindMessage(code);
  if (!context) throw std::logic_error("No catalogue entry for code " + std::to_string(code));
  return context->Message;
}

// nullptr has two causes that look alike here: the code is unknown, or it is known but has no
// acknowledgment code, as with 617.
const std::string* ErrorsList::FindAckCode(std::int32_t code) noexcept {
  const auto& ackCodes = TheCatalogue().ackCodes;
  const auto it = ackCodes.find(code);
  return it == ackCodes.end() ? nullptr : &it->second;
}

// Counts distinct codes, 122 with the entries above, of which 100 also have an acknowledgment
// code.
std::size_t ErrorsList::MessageCount() noexcept { return TheCatalogue().messages.size(); }
std::size_t ErrorsList::AckCodeCount() noexcept { return TheCatalogue().ackCodes.size(); }

}  // namespace x12
