/*
 * Exercises the contexts that record an ISA, GS or ST header with its trailer, and the checks that
 * turn bad envelopes into error codes. A typical test builds segment text, constructs a context
 * from it, calls AddTrailer where a trailer is wanted, runs ValidateHeader or ValidateTrailer and
 * compares the resulting code and position pairs. Positions go in counted from 0 and come out in
 * the errors counted from 1. Recorded values are views into the text passed in, so the strings
 * have to outlive the contexts built from them. The group's trailer check returns a vector, while
 * the envelope and message checks fill a ValidationSet.
 */
#include "validation/envelope_error_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "translation/errors_list.h"
#include "validation/envelope_segments.h"
#include "validation/error_item.h"
#include "validation/validation_set.h"

namespace x12 {
namespace {

using testing::ControlSegment;
using testing::IsaValues;
using testing::Join;
using testing::SegmentWith;
using testing::SeSegment;
using testing::StarSeparators;
using testing::StSegment;

using Changes = std::vector<std::pair<int, std::string>>;

// Reduces an error to the two facts the tables compare. The defaulted equality lets whole vectors
// be compared, so a missing, extra or misplaced error fails a row.
struct Recorded {
  std::int32_t code;
  std::int32_t index;
  bool operator==(const Recorded&) const = default;
};

// Lets a failed comparison print its lists readably, for example 418@1 for code 418 on the first
// segment.
std::ostream& operator<<(std::ostream& out, const Recorded& r) { return out << r.code << "@" << r.index; }

// Keeps the order of Errors(), so the expected lists also fix the sequence in which a check
// reports.
std::vector<Recorded> RecordedOf(ValidationSet& set) {
  std::vector<Recorded> recorded;
  for (const ErrorSet& e : set.Errors()) recorded.push_back({e.Code, e.Index});
  return recorded;
}

// Counterpart for the group's trailer check, which hands back a vector instead of filling a set.
std::vector<Recorded> RecordedOf(const std::vector<ErrorSet>& errors) {
  std::vector<Recorded> recorded;
  for (const ErrorSet& e : errors) recorded.push_back({e.Code, e.Index});
  return recorded;
}

// Starts from the valid ISA and overwrites single elements. Positions are element numbers from 1
// to 16, so {13, "x"} writes values[12]; a number outside that range would index out of bounds
// unchecked. An empty list gives the valid ISA itself.
std::string IsaWith(const Changes& changes) {
  std::vector<std::string> values = IsaValues();
  for (const auto& [position, value] : changes) values[position - 1] = value;
  return Join("ISA", values);
}

// Copies the recorded views into strings so that they compare by content with the expected lists.
// The segment text must still be alive at this point.
std::vector<std::string> Views(const ErrorItem& item) {
  return std::vector<std::string>(item.Values.begin(), item.Values.end());
}

// ---- Recording a segment

TEST(ErrorItem, KeepsExactlyThePositionsOfTheDefinition) {
  // The definition alone fixes how many values an item holds, whatever the text contains. The tag
  // in the text is passed over without being compared: the definitions here are tagged XX while
  // the texts begin with GE or N1, or are empty.
  struct Case {
    const char* text;
    std::int32_t elements;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"GE*1*7", 2, {"1", "7"}},
      {"GE*1", 2, {"1", ""}},                          // shorter: empty past the end
      {"GE", 2, {"", ""}},
      {"", 2, {"", ""}},                               // empty text
      {"GE*1*7*extra*more", 2, {"1", "7"}},            // longer: the rest is dropped
      {"GE**", 2, {"", ""}},
      {"GE*1*7", 0, {}},                               // a definition without children
      {"XX* a :b^c *", 3, {" a :b^c ", "", ""}},       // separators inside, nothing trimmed
      {"N1*\xC3\xA9t\xC3\xA9*\xF0\x9F\x98\x80", 2, {"\xC3\xA9t\xC3\xA9", "\xF0\x9F\x98\x80"}},
      {"N1*\xFF\xFE*\x80", 2, {"\xFF\xFE", "\x80"}},   // invalid UTF-8 is kept as it is
  };
  for (const Case& c : cases) {
    const ErrorItem item(7, c.text, SegmentWith("XX", c.elements), StarSeparators());
    EXPECT_EQ(item.Position, 7);
    EXPECT_EQ(Views(item), c.values) << c.text;
  }
}

// A separator of several bytes must match in full. Its leading bytes on their own are data and
// stay in the value.
TEST(ErrorItem, CutsAtAMultiByteSeparatorOnly) {
  Separators separators = StarSeparators();
  separators.DataElement = U'\u00A7';  // two bytes in UTF-8
  // The lone C2 before the 7 starts like the separator but no A7 follows, so it is kept. The
  // literals are split because a hex escape takes in all hex digits after it: "\xA71" would be
  // read as one escape.
  const ErrorItem two(0, "GE\xC2\xA7" "1*2\xC2\xA7" "\xC2" "7", SegmentWith("GE", 3), separators);
  EXPECT_EQ(Views(two), (std::vector<std::string>{"1*2", "\xC2" "7", ""}));

  separators.DataElement = U'\U0001F600';  // four bytes
  // F0 9F 98 lacks the closing 80, so "1" and "2" stay in one value. The full sequence at the end
  // opens an empty second element, and the third is empty because the text is over.
  const ErrorItem four(0, "GE\xF0\x9F\x98\x80" "1\xF0\x9F\x98" "2\xF0\x9F\x98\x80", SegmentWith("GE", 3), separators);
  EXPECT_EQ(Views(four), (std::vector<std::string>{"1\xF0\x9F\x98" "2", "", ""}));
}

TEST(ErrorItem, NeverReadsPastTheSegment) {
  // The view ends where the next segment begins; a copy of exactly its size
  // lets the address checker see any read beyond it.
  const std::string input = "GE*1~GE*9*9*9~";
  const std::string_view segment(input.data(), 4);
  // Three positions are wanted but the view holds one element. A scan that ignored the length of
  // the view would run on into the next segment and return "1~GE" and "9" instead of "1" and "".
  const ErrorItem inPlace(0, segment, SegmentWith("GE", 3), StarSeparators());
  EXPECT_EQ(Views(inPlace), (std::vector<std::string>{"1", "", ""}));

  // The block holds the four characters and no terminating zero, so code that relied on a
  // terminator would also leave it.
  const auto exact = std::make_unique<char[]>(4);
  std::memcpy(exact.get(), "GE*1", 4);
  const ErrorItem onHeap(0, std::string_view(exact.get(), 4), SegmentWith("GE", 3), StarSeparators());
  EXPECT_EQ(Views(onHeap), (std::vector<std::string>{"1", "", ""}));
  EXPECT_EQ(onHeap.Values[0].data(), exact.get() + 3);  // a view, not a copy
}

// Value counts elements from 1, as in GE01 and GE02, so Value(2) is the "7" stored at Values[1].
// Zero, negative numbers and numbers past the end give an empty view instead of a failure, which
// lets a check ask for an element without testing the count first.
TEST(ErrorItem, ValueOutsideThePositionsIsEmpty) {
  const ErrorItem item(0, "GE*1*7", SegmentWith("GE", 2), StarSeparators());
  EXPECT_EQ(item.Value(0), "");
  EXPECT_EQ(item.Value(-1), "");
  EXPECT_EQ(item.Value(3), "");
  EXPECT_EQ(item.Value(2), "7");
  // An item built from a position alone has no values at all, not a row of empty ones.
  EXPECT_TRUE(ErrorItem(3).Values.empty());
}

// ---- What the constructors take

TEST(EnvelopeErrorContext, TakesIsa13AndLeavesAcknowledgementRequestedForTheHeaderCheck) {
  // ISA13 is taken when the context is built, because the trailer check needs it even if the
  // header check has not run.
  const std::string isa = IsaWith({{13, "123456789"}});
  const EnvelopeErrorContext context(3, isa, ControlSegment("ISA"), StarSeparators());
  EXPECT_EQ(context.Header.Position, 3);
  EXPECT_EQ(context.Header.Count(), 16);
  EXPECT_EQ(context.InterchangeControlNumber, "123456789");
  // No value here means that ValidateHeader has not run yet. Once it has, even an empty ISA14
  // gives a present but empty value, so the two states can be told apart.
  EXPECT_FALSE(context.AcknowledgementRequested.has_value());
  EXPECT_FALSE(context.Trailer.has_value());
  EXPECT_TRUE(context.Groups.empty());
}

// A group cannot be built without a version, so an empty GS08 throws from the constructor. An
// empty GS06 is accepted here and becomes error 301 in ValidateTrailer. The version is read from
// the recorded values: with a definition of seven positions the "005010" in the text is never
// recorded, and construction fails just as if it were absent.
TEST(GroupErrorContext, TakesGs06AndGs08OrFailsWithoutAVersion) {
  struct Case {
    const char* text;
    std::int32_t elements;
    const char* failure;  // nullptr: built
    const char* control = "";
  };
  const Case cases[] = {
      {"GS*PO*S*R*20210101*1200*17*X*005010", 8, nullptr, "17"},
      {"GS*PO*S*R*20210101*1200**X*005010", 8, nullptr, ""},  // an empty GS06 is the trailer check's
      {"GS*PO*S*R*20210101*1200*17*X*", 8, "No version found in GS."},
      {"GS*PO*S*R*20210101*1200*17*X", 8, "No version found in GS."},
      {"GS*PO*S*R*20210101*1200*17*X*005010", 7, "No version found in GS."},  // definition too short
      {"", 8, "No version found in GS."},
  };
  for (const Case& c : cases) {
    // Eight elements use the built-in GS definition. Another count needs a made-up definition that
    // stops earlier.
    const Segment definition = c.elements == 8 ? ControlSegment("GS") : SegmentWith("GS", c.elements);
    if (c.failure == nullptr) {
      const GroupErrorContext group(5, c.text, definition, StarSeparators());
      EXPECT_EQ(group.Header.Position, 5);
      EXPECT_EQ(group.VersionAndRelease, "005010");
      EXPECT_EQ(group.GroupControlNumber, c.control);
      EXPECT_TRUE(group.Messages.empty());
      EXPECT_FALSE(group.Trailer.has_value());
      continue;
    }
    try {
      const GroupErrorContext group(5, c.text, definition, StarSeparators());
      // Reached only if the constructor did not throw. The failure is recorded without leaving the
      // test, so the remaining rows still run. The explicit try block is there because the message
      // text is compared too.
      ADD_FAILURE() << "built from " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.failure) << c.text;
    }
  }
}

// When both the control number and the message ID are missing, the control number is the one
// reported: "ST" alone lacks both and gives its message. The ID is blamed only when ST02 is there,
// as in "ST**0001". Values are taken untrimmed, so " 850 " keeps its blanks.
TEST(MessageErrorContext, TakesSt01St02St03AndTestsTheControlNumberFirst) {
  struct Case {
    const char* text;
    std::int32_t elements;
    const char* failure;  // nullptr: built
    const char* id = "";
    const char* control = "";
    // nullopt expects that the definition has no ST03, an empty string that it has one which the
    // text leaves out. Callers can tell the two apart.
    std::optional<std::string> reference = std::nullopt;
  };
  const Case cases[] = {
      {"ST*850*0001*005010X222", 3, nullptr, "850", "0001", "005010X222"},
      {"ST*850*0001", 3, nullptr, "850", "0001", ""},              // the definition reaches ST03
      {"ST*850*0001*005010X222", 2, nullptr, "850", "0001", std::nullopt},
      {"ST* 850 *0001*x:y^z", 3, nullptr, " 850 ", "0001", "x:y^z"},
      {"ST*850", 3, "No control number found in ST."},
      {"ST*850*", 3, "No control number found in ST."},
      {"ST", 3, "No control number found in ST."},                  // ST01 is empty too
      {"", 3, "No control number found in ST."},
      {"ST*850*0001", 1, "No control number found in ST."},        // the definition stops at ST01
      {"ST**0001", 3, "No message ID found in ST."},
  };
  for (const Case& c : cases) {
    const Segment definition = SegmentWith("ST", c.elements);
    // The key comes from the caller and is expected back as given, whatever the ST elements hold.
    const std::string key = "key of " + std::string(c.text);
    if (c.failure == nullptr) {
      const MessageErrorContext message(2, c.text, definition, StarSeparators(), key);
      EXPECT_EQ(message.Header.Position, 2);
      EXPECT_EQ(message.MessageId, c.id);
      EXPECT_EQ(message.ControlNumber, c.control);
      EXPECT_EQ(message.ConventionReference, c.reference) << c.text;
      EXPECT_EQ(message.MessageKey, key);
      EXPECT_FALSE(message.HasParseErrors);
      EXPECT_FALSE(message.Trailer.has_value());
      continue;
    }
    try {
      const MessageErrorContext message(2, c.text, definition, StarSeparators(), key);
      ADD_FAILURE() << "built from " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.failure) << c.text;
    }
  }
}

// AddTrailer records and does not judge. It neither throws on a short trailer nor compares control
// numbers; both are left to ValidateTrailer.
TEST(EnvelopeContexts, AddTrailerRecordsTheTrailerAndChangesNothingElse) {
  const std::string isa = IsaWith({});
  EnvelopeErrorContext envelope(0, isa, ControlSegment("ISA"), StarSeparators());
  // The built-in IEA has two positions, so "extra" is dropped like any element beyond the
  // definition.
  envelope.AddTrailer(9, "IEA*1*000000001*extra", ControlSegment("IEA"), StarSeparators());
  ASSERT_TRUE(envelope.Trailer.has_value());
  EXPECT_EQ(envelope.Trailer->Position, 9);
  EXPECT_EQ(Views(*envelope.Trailer), (std::vector<std::string>{"1", "000000001"}));
  EXPECT_EQ(envelope.InterchangeControlNumber, "000000001");
  EXPECT_EQ(envelope.Header.Position, 0);

  GroupErrorContext group(1, "GS*PO*S*R*20210101*1200*17*X*005010", ControlSegment("GS"), StarSeparators());
  // A bare GE is recorded as two empty values. The missing GE02 becomes an error only when the
  // trailer is validated.
  group.AddTrailer(8, "GE", ControlSegment("GE"), StarSeparators());
  ASSERT_TRUE(group.Trailer.has_value());
  EXPECT_EQ(Views(*group.Trailer), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(group.GroupControlNumber, "17");

  MessageErrorContext message(2, "ST*850*0001", StSegment(), StarSeparators(), "k");
  message.AddTrailer(5, "SE*4*0001", SeSegment(), StarSeparators());
  ASSERT_TRUE(message.Trailer.has_value());
  EXPECT_EQ(message.Trailer->Position, 5);
  EXPECT_EQ(Views(*message.Trailer), (std::vector<std::string>{"4", "0001"}));
  EXPECT_EQ(message.ControlNumber, "0001");
}

// ---- The ISA value checks

TEST(ValidateHeader, TestsEachIsaValue) {
  // A row lists what differs from the valid ISA and the codes expected, in reporting order.
  // Lengths count characters, not bytes: ten two-byte letters in ISA02 take 20 bytes and pass as
  // 10. Fixed-width values fail when short and when long, since "SENDER" has 6 characters and the
  // "RECEIVER" row has 16 where 15 are required.
  struct Case {
    Changes changes;
    std::vector<std::int32_t> codes;
  };
  // ISA12 decides what ISA11 may be. Read as an integer, a version up to 401 requires exactly "U"
  // and a higher one forbids it. Code 416 therefore can appear twice: "UU" with 00401 fails the
  // length of one character and then the match. Code 403 means the version is not in the list, 417
  // that it is no integer, in which case the match is skipped. " 0501" reads as 501 but is not a
  // listed text, so it gives 403 alone.
  const Case cases[] = {
      {{}, {}},
      // ISA01: one code of the list, letter case aside.
      {{{1, "00"}}, {}},
      {{{1, "08"}}, {}},
      {{{1, "ab"}}, {410}},
      {{{1, "09"}}, {410}},
      {{{1, ""}}, {410}},
      {{{1, "0"}}, {410}},
      {{{1, "00 "}}, {410}},
      {{{1, "00,01"}}, {410}},  // a run of two codes is no code
      {{{1, ",00"}}, {410}},
      // ISA02 and ISA04: exact lengths in characters, nothing trimmed.
      {{{2, "123456789"}}, {411}},
      {{{2, "12345678901"}}, {411}},
      {{{2, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"}}, {}},
      {{{4, ""}}, {413}},
      // ISA03.
      {{{3, "03"}}, {}},
      {{{3, "02"}}, {412}},
      // ISA05 and ISA07 share their list; 05 and 06 are not in it.
      {{{5, "05"}}, {405}},
      {{{5, "06"}}, {405}},
      {{{5, "zz"}}, {}},
      {{{5, "ZZ "}}, {405}},
      {{{5, "Am"}}, {}},
      {{{5, "38"}}, {}},
      {{{5, "39"}}, {405}},
      {{{5, "01,02"}}, {405}},
      {{{7, "05"}}, {407}},
      {{{7, "sn"}}, {}},
      {{{7, ""}}, {407}},
      // ISA06 and ISA08.
      {{{6, "SENDER"}}, {406}},
      {{{8, "RECEIVER        "}}, {408}},
      // ISA09: six characters and an integer.
      {{{9, "-12345"}}, {}},
      {{{9, "+12345"}}, {}},
      {{{9, " 12345"}}, {}},
      {{{9, "1234567"}}, {414}},
      {{{9, "12345a"}}, {414}},
      {{{9, "12 345"}}, {414}},
      {{{9, ""}}, {414}},
      // ISA10: four characters and an integer.
      {{{10, "-123"}}, {}},
      {{{10, "12a4"}}, {415}},
      {{{10, "123"}}, {415}},
      // ISA11 against ISA12.
      {{{11, "U"}, {12, "00401"}}, {}},
      {{{11, "^"}, {12, "00401"}}, {416}},
      {{{11, "u"}, {12, "00401"}}, {416}},  // "U" exactly
      {{{11, "U"}, {12, "00501"}}, {416}},
      {{{11, "^"}, {12, "00501"}}, {}},
      {{{11, "U"}, {12, "00200"}}, {}},
      {{{11, "U"}, {12, "00402"}}, {416}},
      {{{11, "^"}, {12, "00700"}}, {403}},
      {{{11, "^"}, {12, "ABCDE"}}, {403, 417}},
      {{{11, "U"}, {12, "-0401"}}, {403}},
      {{{11, "^"}, {12, "-0401"}}, {403, 416}},
      {{{11, "^"}, {12, " 0501"}}, {403}},
      {{{11, "^"}, {12, "99999999999"}}, {403, 417}},  // beyond 32 bits
      {{{11, "^"}, {12, ""}}, {403, 417}},
      {{{11, "UU"}, {12, "00401"}}, {416, 416}},
      {{{11, ""}, {12, "00501"}}, {416}},
      {{{11, ""}, {12, "00401"}}, {416, 416}},
      // ISA13: nine characters, no leading minus.
      {{{13, "-00000001"}}, {418}},
      {{{13, "00000000A"}}, {}},
      {{{13, "12345678"}}, {418}},
      {{{13, ""}}, {418}},
      // ISA14: one decimal digit.
      {{{14, "1"}}, {}},
      {{{14, "Y"}}, {419}},
      {{{14, ""}}, {419}},
      {{{14, "+"}}, {419}},
      {{{14, " "}}, {419}},
      {{{14, "01"}}, {419}},
      // ISA15.
      {{{15, "t"}}, {}},
      {{{15, "X"}}, {420}},
      {{{15, ""}}, {420}},
      {{{15, "I,P"}}, {420}},
      {{{15, "\xC4\xB1"}}, {420}},  // dotless i is no I
      {{{5, "\xC5\xBFN"}}, {405}},  // nor is long s an S
      // ISA16: one character.
      {{{16, ""}}, {427}},
      {{{16, "::"}}, {427}},
      {{{16, "\xC2\xA7"}}, {}},
      // Every failure of one ISA, in the order of the positions.
      {{{1, "x"}, {2, ""}, {3, "x"}, {4, ""}, {5, "x"}, {6, ""}, {7, "x"}, {8, ""}, {9, ""}, {10, ""},
        {11, ""}, {12, ""}, {13, ""}, {14, ""}, {15, ""}, {16, ""}},
       {410, 411, 412, 413, 405, 406, 407, 408, 414, 415, 416, 403, 417, 418, 419, 420, 427}},
  };
  for (const Case& c : cases) {
    const std::string isa = IsaWith(c.changes);
    // The context sits at position 4, so its errors are expected at 5, whichever element failed.
    EnvelopeErrorContext context(4, isa, ControlSegment("ISA"), StarSeparators());
    ValidationSet set;
    context.ValidateHeader(set);
    std::vector<Recorded> expected;
    for (const std::int32_t code : c.codes) expected.push_back({code, 5});
    EXPECT_EQ(RecordedOf(set), expected) << isa;
    // Ties the message to the code, so that a record cannot carry the text of another error.
    for (const ErrorSet& e : set.Errors()) EXPECT_EQ(e.Message, ErrorsList::GetMessage(e.Code));
  }
}

TEST(ValidateHeader, AcceptsEveryListedVersion) {
  const char* const versions[] = {"00200", "00201", "00204", "00300", "00301", "00302", "00303", "00304", "00305",
                                  "00306", "00307", "00400", "00401", "00402", "00403", "00404", "00405", "00406",
                                  "00500", "00501", "00502", "00503", "00504", "00505", "00601", "00602", "00603"};
  for (const char* version : versions) {
    // The versions have five digits with leading zeros, so comparing them as text orders them like
    // numbers: "00307" gets "U" and "00402" gets "^". The wrong choice would add a 416 and hide
    // whether the version itself was accepted.
    const std::string isa = IsaWith({{11, std::string(version) <= "00401" ? "U" : "^"}, {12, version}});
    EnvelopeErrorContext context(0, isa, ControlSegment("ISA"), StarSeparators());
    ValidationSet set;
    context.ValidateHeader(set);
    EXPECT_EQ(set.ErrorsCount(), 0) << version;
  }
}

// Storing ISA14 does not depend on its being valid. "Y" and "" are reported as 419 in the table
// above and must still be kept as sent.
TEST(ValidateHeader, StoresIsa14WhateverItHolds) {
  const char* const values[] = {"1", "Y", "", " ", "12", "\xC3\xA9"};
  for (const char* value : values) {
    const std::string isa = IsaWith({{14, value}});
    EnvelopeErrorContext context(0, isa, ControlSegment("ISA"), StarSeparators());
    ValidationSet set;
    context.ValidateHeader(set);
    // An assertion that ends the test, because the next line dereferences the optional.
    ASSERT_TRUE(context.AcknowledgementRequested.has_value()) << value;
    EXPECT_EQ(*context.AcknowledgementRequested, value);
  }
}

TEST(ValidateHeader, AnIsaOfTwelveElementsFailsTheRest) {
  std::vector<std::string> values = IsaValues();
  // Cuts off ISA13 to ISA16. The definition still gives 16 positions, so the missing ones are
  // tested as empty values and fail with 418, 419, 420 and 427, while the first twelve pass.
  values.resize(12);
  const std::string isa = Join("ISA", values);
  EnvelopeErrorContext context(0, isa, ControlSegment("ISA"), StarSeparators());
  EXPECT_EQ(context.Header.Count(), 16);
  ValidationSet set;
  context.ValidateHeader(set);
  EXPECT_EQ(RecordedOf(set), (std::vector<Recorded>{{418, 1}, {419, 1}, {420, 1}, {427, 1}}));
  EXPECT_EQ(context.AcknowledgementRequested, std::optional<std::string_view>(""));

  // The context took an empty ISA13, so the trailer check stops at 422 although IEA02 holds a
  // number. The error sits at 1, the header, and not at 4, where the trailer is.
  context.AddTrailer(3, "IEA*0*000000001", ControlSegment("IEA"), StarSeparators());
  ValidationSet trailer;
  context.ValidateTrailer(trailer);
  EXPECT_EQ(RecordedOf(trailer), (std::vector<Recorded>{{422, 1}}));
}

TEST(ValidateHeader, ElementsHoldingSeparatorsAndExtraElementsAreTestedAsTheyAre) {
  // A component or repetition separator stays in the value; a seventeenth
  // element is not recorded, so it is not tested.
  std::vector<std::string> values = IsaValues();
  // Index 0 is ISA01 and index 2 is ISA03, hence 410 and 412. The whole text "00:01" is looked up,
  // so its valid first part does not help.
  values[0] = "00:01";
  values[2] = "00^01";
  values.push_back("17th");
  const std::string isa = Join("ISA", values);
  EnvelopeErrorContext context(0, isa, ControlSegment("ISA"), StarSeparators());
  ValidationSet set;
  context.ValidateHeader(set);
  EXPECT_EQ(RecordedOf(set), (std::vector<Recorded>{{410, 1}, {412, 1}}));
}

TEST(ValidateHeader, ReadsAnIsaCutAtAMultiByteSeparator) {
  Separators separators = StarSeparators();
  separators.DataElement = U'\u00A7';
  std::vector<std::string> values = IsaValues();
  // ISA15 becomes "*", which is no usage code and gives 420. If the text were also cut at "*",
  // ISA15 and ISA16 would both come out empty and 427 would appear as well.
  values[14] = "*";  // the usual separator is data here
  const std::string isa = Join("ISA", values, "\xC2\xA7");
  EnvelopeErrorContext context(0, isa, ControlSegment("ISA"), separators);
  EXPECT_EQ(context.InterchangeControlNumber, "000000001");
  ValidationSet set;
  context.ValidateHeader(set);
  EXPECT_EQ(RecordedOf(set), (std::vector<Recorded>{{420, 1}}));
}

// ---- The trailer checks

TEST(EnvelopeValidateTrailer, FollowsItsOrder) {
  // Errors about something missing sit on the header: 423 for no IEA or an empty IEA02, 422 for an
  // empty ISA13. Errors from comparing values sit on the trailer: 401 for the control number and
  // 421 for the group count.
  struct Case {
    const char* isa13;
    std::optional<std::string> iea;
    int groups;
    std::vector<Recorded> errors;  // header at 1, trailer at 10
  };
  // Control numbers are compared as exact text, the count as an integer. Blanks, tabs and line
  // ends around it, a plus sign and leading zeros are accepted, so " 1 ", "+1" and "01" all match
  // one group. Empty, blank, negative or non-numeric counts give 421.
  const Case cases[] = {
      {"000000001", std::nullopt, 0, {{423, 1}}},
      {"000000001", std::nullopt, 1, {{423, 1}}},
      {"", "IEA*0*", 0, {{422, 1}}},                        // before IEA02 is looked at
      {"", "IEA*0*000000001", 0, {{422, 1}}},
      {"000000001", "IEA*0", 0, {{423, 1}}},
      {"000000001", "IEA*0*", 0, {{423, 1}}},
      {"000000001", "IEA", 0, {{423, 1}}},
      {"000000001", "IEA*0*000000001", 0, {}},
      {"000000001", "IEA*0*000000002", 0, {{401, 10}}},
      {"000000001", "IEA*9*000000002", 0, {{401, 10}, {421, 10}}},  // the count is still tested
      {"00000000A", "IEA*0*00000000a", 0, {{401, 10}}},            // case counts
      {"000000001", "IEA*0*000000001 ", 0, {{401, 10}}},           // nothing trimmed
      {"000000001", "IEA**000000001", 0, {{421, 10}}},
      {"000000001", "IEA* *000000001", 0, {{421, 10}}},
      {"000000001", "IEA* 1 *000000001", 1, {}},
      {"000000001", "IEA*+1*000000001", 1, {}},
      {"000000001", "IEA*01*000000001", 1, {}},
      {"000000001", "IEA*\t2\r\n*000000001", 2, {}},
      {"000000001", "IEA*1*000000001", 0, {{421, 10}}},
      {"000000001", "IEA*0*000000001", 1, {{421, 10}}},
      {"000000001", "IEA*-1*000000001", 0, {{421, 10}}},
      {"000000001", "IEA*x*000000001", 0, {{421, 10}}},
      {"000000001", "IEA*4294967296*000000001", 0, {{421, 10}}},  // wraps to 0 in 32 bits
      {"000000001", "IEA*1:1*000000001", 1, {{421, 10}}},
  };
  // Declared outside the loop because the groups of the rows keep views into it.
  const std::string gs = "GS*PO*S*R*20210101*1200*17*X*005010";
  for (const Case& c : cases) {
    const std::string isa = IsaWith({{13, c.isa13}});
    EnvelopeErrorContext context(0, isa, ControlSegment("ISA"), StarSeparators());
    // Groups are pushed in directly, since the check needs just their number. They are identical
    // and have no GE, which the envelope check does not report.
    for (int i = 0; i < c.groups; ++i)
      context.Groups.push_back(std::make_unique<GroupErrorContext>(1, gs, ControlSegment("GS"), StarSeparators()));
    // A row without an IEA never calls AddTrailer, so Trailer stays unset as in an interchange
    // that breaks off.
    if (c.iea) context.AddTrailer(9, *c.iea, ControlSegment("IEA"), StarSeparators());
    ValidationSet set;
    context.ValidateTrailer(set);
    EXPECT_EQ(RecordedOf(set), c.errors) << c.isa13 << " / " << c.iea.value_or("(none)");
  }
}

// A missing GE is tested before an empty GS06: with both, 303 is reported and not 301. An empty
// GE02 also gives 303. These end the check, while a control number mismatch (304) goes on to the
// message count (305).
TEST(GroupValidateTrailer, FollowsItsOrderAndCanBeAskedAgain) {
  struct Case {
    const char* gs06;
    std::optional<std::string> ge;
    int messages;
    std::vector<Recorded> errors;  // header at 2, trailer at 9
  };
  const Case cases[] = {
      {"17", std::nullopt, 0, {{303, 2}}},
      {"", "GE*0*17", 0, {{301, 2}}},
      {"", std::nullopt, 0, {{303, 2}}},
      {"17", "GE*0", 0, {{303, 2}}},
      {"17", "GE*0*", 0, {{303, 2}}},
      {"17", "GE*0*17", 0, {}},
      {"17", "GE*0*18", 0, {{304, 9}}},
      {"17", "GE*3*18", 1, {{304, 9}, {305, 9}}},  // the count is still tested
      {"17", "GE*1*17 ", 1, {{304, 9}}},
      {"17", "GE**17", 0, {{305, 9}}},
      {"17", "GE* *17", 0, {{305, 9}}},
      {"17", "GE* 2 *17", 2, {}},
      {"17", "GE*-2*17", 2, {{305, 9}}},
      {"17", "GE*1*17", 2, {{305, 9}}},
  };
  for (const Case& c : cases) {
    const std::string gs = "GS*PO*S*R*20210101*1200*" + std::string(c.gs06) + "*X*005010";
    GroupErrorContext group(1, gs, ControlSegment("GS"), StarSeparators());
    for (int i = 0; i < c.messages; ++i)
      group.Messages.push_back(
          std::make_unique<MessageErrorContext>(2, "ST*850*0001", StSegment(), StarSeparators(), "k"));
    if (c.ge) group.AddTrailer(8, *c.ge, ControlSegment("GE"), StarSeparators());
    const std::vector<ErrorSet> first = group.ValidateTrailer();
    EXPECT_EQ(RecordedOf(first), c.errors) << gs << " / " << c.ge.value_or("(none)");
    // The second call must return the same list, so the check may not collect errors in the group
    // between calls.
    EXPECT_EQ(RecordedOf(group.ValidateTrailer()), c.errors);
    for (const ErrorSet& e : first) {
      EXPECT_EQ(e.Message, ErrorsList::GetMessage(e.Code));
      // Trailer errors concern the segment as a whole, so they name no element and no loop.
      EXPECT_EQ(e.ElementIndex, 0);
      EXPECT_FALSE(e.LoopId.has_value());
    }
  }
}

// Unlike the group and envelope checks, this one stops at a control number mismatch: "SE*9*0002"
// gives 203 and its wrong count is not reported. An empty SE02 gives 202 on the ST, while 203 and
// 204 sit on the SE.
TEST(MessageValidateTrailer, FollowsItsOrder) {
  struct Case {
    std::optional<std::string> se;
    std::vector<Recorded> errors;  // ST at 3, SE at 6: four segments
  };
  // The right count is 4, from SE at 5 and ST at 2: 5 - 2 + 1. One sign is read at most, so "+4"
  // passes and "+-4" does not.
  const Case cases[] = {
      {std::nullopt, {}},  // a missing SE is reported elsewhere
      {"SE*4*0001", {}},
      {"SE*4", {{202, 3}}},
      {"SE*4*", {{202, 3}}},
      {"SE", {{202, 3}}},
      {"SE*4*0002", {{203, 6}}},
      {"SE*9*0002", {{203, 6}}},  // and no 204
      {"SE**0002", {{203, 6}}},
      {"SE*4* 0001", {{203, 6}}},
      {"SE**0001", {{204, 6}}},
      {"SE* *0001", {{204, 6}}},
      {"SE* 4 *0001", {}},
      {"SE*+4*0001", {}},
      {"SE*0004*0001", {}},
      {"SE*-4*0001", {{204, 6}}},
      {"SE*3*0001", {{204, 6}}},
      {"SE*5*0001", {{204, 6}}},
      {"SE*4x*0001", {{204, 6}}},
      {"SE*+-4*0001", {{204, 6}}},
  };
  for (const Case& c : cases) {
    MessageErrorContext message(2, "ST*850*0001", StSegment(), StarSeparators(), "k");
    if (c.se) message.AddTrailer(5, *c.se, SeSegment(), StarSeparators());
    ValidationSet set;
    // The const view keeps the build from passing if ValidateTrailer ever loses its const.
    std::as_const(message).ValidateTrailer(set);
    EXPECT_EQ(RecordedOf(set), c.errors) << c.se.value_or("(none)");
  }
}

// Both ends count, so the expected number is the SE position minus the ST position plus one: 13 -
// 10 + 1 = 4, which is why "3" fails. Equal positions give 1, and 100 to 2099 gives 2000.
TEST(MessageValidateTrailer, CountsTheSegmentsFromStToSe) {
  struct Case {
    std::int32_t st, se;
    const char* se01;
    bool passes;
  };
  const Case cases[] = {
      {0, 1, "2", true}, {10, 13, "4", true}, {10, 13, "3", false}, {7, 7, "1", true}, {100, 2099, "2000", true},
  };
  for (const Case& c : cases) {
    MessageErrorContext message(c.st, "ST*850*0001", StSegment(), StarSeparators(), "k");
    const std::string se = "SE*" + std::string(c.se01) + "*0001";
    message.AddTrailer(c.se, se, SeSegment(), StarSeparators());
    ValidationSet set;
    message.ValidateTrailer(set);
    EXPECT_EQ(set.ErrorsCount(), c.passes ? 0 : 1) << c.st << ".." << c.se;
  }
}

}  // namespace
}  // namespace x12
