/*
 * Pins the error catalogue's texts and acknowledgment codes, and the error records and exception
 * built on them. The Find lookups answer an absent entry with a null pointer, while GetMessage
 * throws, so callers can probe with the former and rely on the latter. ErrorSet and
 * ParserException are given a code and draw their text from the same catalogue, except where the
 * caller supplies its own. The tests share no state and can run in any order.
 */
#include "translation/errors_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "translation/error_set.h"
#include "translation/parser_exception.h"
#include "translation/result_codes.h"

namespace x12 {
namespace {

// Exact totals make an added or dropped entry show up here. The null lookups differ in kind: 209
// has no message, whereas 501 and 0 have messages but no acknowledgment code.
TEST(ErrorsList, HoldsEveryMessageAndAckCode) {
  EXPECT_EQ(ErrorsList::MessageCount(), 122u);
  EXPECT_EQ(ErrorsList::AckCodeCount(), 100u);
  EXPECT_EQ(ErrorsList::FindMessage(209), nullptr);
  EXPECT_EQ(ErrorsList::FindAckCode(501), nullptr);
  EXPECT_EQ(ErrorsList::FindAckCode(0), nullptr);
}

struct CatalogueCase {
  int code;
  // Owned string, because some expected texts are joined with the support contact at run time.
  std::string message;
  const char* ack;  // nullptr: no acknowledgment code
};

TEST(ErrorsList, TextsAndAckCodes) {
  const std::string contact = SupportContact();
  const CatalogueCase cases[] = {
      {0, "All good, rejoice!", nullptr},
      {1, "The suggested output buffer size is too small", nullptr},
      {20, "Exclusion condition violated", "10"},
      {47, "Exclusion condition violated", "10"},
      {23, "This element must never be sent", "I10"},
      {51, "Balancing items to the total failed", "7"},
      {110, "The sequence value must be numeric", "7"},
      {208, "Transaction set control number not unique", "23"},
      {213, "Transaction set not in functional group", "18"},
      {306, "Group control number violates syntax (a duplicate group control number may have occurred)", "6"},
      {401, "The Interchange Control Numbers in the header ISA13 and trailer IEA02 do not match", "001"},
      {427, "Invalid Component Element Separator", "027"},
      {428, "Invalid ISA segment", "022"},
      {429, "Can't find ISA segment", "022"},
      {430, "ST segment is misplaced", "024"},
      {431, "Unrecognized segment", "024"},
      {501, "Unexpected error! Contact " + contact + " and include a sample project/file to reproduce the issue", nullptr},
      {503, "The model map configuration is invalid. Check the paths and the model file names are correct. Contact " +
                contact + " for assistance", nullptr},
      {624, "The result can't be retrieved. Contact " + contact + " and include a sample project/file to reproduce the issue", nullptr},
      {637, "Invalid JSON. Enable logging for additional details", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // ASSERT ends the whole test at the first missing message, so later cases are not tried.
    ASSERT_NE(ErrorsList::FindMessage(c.code), nullptr);
    EXPECT_EQ(ErrorsList::GetMessage(c.code), c.message);
    const std::string* ack = ErrorsList::FindAckCode(c.code);
    if (c.ack) {
      // Must stop here on null, since the next line dereferences the pointer.
      ASSERT_NE(ack, nullptr);
      EXPECT_EQ(*ack, c.ack);
    } else {
      EXPECT_EQ(ack, nullptr);
    }
  }
}

TEST(ErrorsList, InterchangeNoteCodesAreTheCodeLessFourHundred) {
  // The rule ends at 427, which gives "027"; 428 already breaks it with "022".
  for (int code = 401; code <= 427; ++code) {
    char expected[12];  // room for any int, so the compiler sees no truncation
    // Zero padding to three digits matters: 401 - 400 = 1 must read "001".
    std::snprintf(expected, sizeof expected, "%03d", code - 400);
    ASSERT_NE(ErrorsList::FindAckCode(code), nullptr) << code;
    EXPECT_EQ(*ErrorsList::FindAckCode(code), expected) << code;
  }
}

// Every named code reads back from the catalogue with its text, each code
// is named once, and exactly the element, segment, set, group and
// interchange codes carry an acknowledgment code.
TEST(ErrorsList, EveryNamedCodeHasItsTextAndAckCode) {
  std::set<int> seen;
  for (const codes::CatalogueEntry& entry : codes::kCatalogue) {
    SCOPED_TRACE(entry.Code);
    // The second part of insert's result is false when the code is already in the set.
    EXPECT_TRUE(seen.insert(entry.Code).second) << "named twice";
    EXPECT_FALSE(entry.Message.empty());
    EXPECT_EQ(ErrorsList::GetMessage(entry.Code), entry.Message);
    // Codes outside 11 to 431, such as 1 or 501, must have an empty AckCode in the table and a
    // null lookup.
    const bool acknowledged = entry.Code >= 11 && entry.Code <= 431;
    const std::string* ack = ErrorsList::FindAckCode(entry.Code);
    if (acknowledged) {
      ASSERT_NE(ack, nullptr);
      EXPECT_EQ(*ack, entry.AckCode);
    } else {
      EXPECT_EQ(ack, nullptr);
      EXPECT_TRUE(entry.AckCode.empty());
    }
  }
  // The loop shows that the named codes have texts; equal sizes show that no text lacks a named
  // code.
  EXPECT_EQ(seen.size(), ErrorsList::MessageCount());
}

TEST(ErrorsList, UnknownCodeIsAProgrammingFault) {
  EXPECT_THROW(ErrorsList::GetMessage(9999), std::logic_error);
}

TEST(ErrorSet, FormsFillTheirFields) {
  const ErrorSet envelope = ErrorSet::Envelope(3, 202);
  EXPECT_EQ(envelope.Index, 3);
  EXPECT_EQ(envelope.Code, 202);
  EXPECT_EQ(envelope.Message, "Transaction set trailer missing");
  // An envelope error has no segment, so its tag stays empty and is not padded to two blanks.
  EXPECT_EQ(envelope.Tag, "");

  // 501 has a catalogue text of its own, but the caller's text wins.
  const ErrorSet own = ErrorSet::WithMessage(4, 501, "boom");
  EXPECT_EQ(own.Message, "boom");

  const ErrorSet element = ErrorSet::ForElement(7, "H", std::string("2000A"), 38, 2, "628", 1, 0, std::string("x"));
  EXPECT_EQ(element.Tag, "H ");
  EXPECT_EQ(element.LoopId, "2000A");
  EXPECT_EQ(element.ElementIndex, 2);
  EXPECT_EQ(element.ETag, "628");
  EXPECT_EQ(element.RepetitionIndex, 1);
  EXPECT_EQ(element.Data, "x");
  EXPECT_EQ(element.Message, "No parent found by ID");
}

// Tags are padded with blanks to at least two characters and longer ones are kept whole. The width
// counts letters, not bytes: a two-byte letter alone still gets one blank, and two of them get
// none.
TEST(ErrorSet, TagPadding) {
  EXPECT_EQ(ErrorSet::ForSegment(1, "", 103, std::nullopt).Tag, "  ");
  EXPECT_EQ(ErrorSet::ForSegment(1, "N", 103, std::nullopt).Tag, "N ");
  EXPECT_EQ(ErrorSet::ForSegment(1, "NM1", 103, std::nullopt).Tag, "NM1");
  EXPECT_EQ(ErrorSet::ForSegment(1, "\xC3\x89", 103, std::nullopt).Tag, "\xC3\x89 ");  // one letter, two bytes
  EXPECT_EQ(ErrorSet::ForSegment(1, "\xC3\x89\xC3\x89", 103, std::nullopt).Tag, "\xC3\x89\xC3\x89");
}

TEST(ErrorSet, EnvelopeAndMessageFormsRefuseSegmentAndElementCodes) {
  // Samples from 10 to 199 are refused and 201 is accepted below, so the boundary lies between 199
  // and 201.
  for (int code : {10, 11, 102, 199}) {
    try {
      (void)ErrorSet::Envelope(1, code);
      // Reached only when nothing was thrown; FAIL then leaves the test.
      FAIL() << code;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Can't be error code for segment or element");
    }
    EXPECT_THROW((void)ErrorSet::WithMessage(1, code, "x"), std::runtime_error);
  }
  EXPECT_NO_THROW((void)ErrorSet::Envelope(1, 201));
}

TEST(ParserException, CarriesIndexAndCode) {
  const ParserException e(5, 431);
  EXPECT_EQ(e.Index, 5);
  EXPECT_EQ(e.Code, 431);
  // The text is looked up from code 431; STREQ compares characters, where EXPECT_EQ would compare
  // pointers.
  EXPECT_STREQ(e.what(), "Unrecognized segment");
}

}  // namespace
}  // namespace x12
