/*
 * Checks how a segment's tag is found: the text before the first data element separator or,
 * failing that, a whole segment of at most three characters. A table covers accepted and refused
 * segments with ASCII separators, then multi-byte and incomplete separator sets follow. A refused
 * segment gives a ParserException, a refused separator set a std::runtime_error.
 */
#include "translation/segment_helper.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "translation/parser_exception.h"

namespace x12 {
namespace {

TEST(SegmentHelper, GetTag) {
  struct Case {
    std::string segment;
    // An empty string is a real result, that of the empty segment, so it cannot stand for a
    // refusal.
    std::optional<std::string> tag;  // none: 431
  };
  const Case cases[] = {
      {"ST*837*0001", "ST"},
      {"NM1*IL*1", "NM1"},
      {"GE", "GE"},
      {"IEA", "IEA"},
      {"S*", "S"},
      {"ST**", "ST"},
      {"", ""},
      {"ABCD", std::nullopt},       // four letters, no separator
      {"ABCDEFG", std::nullopt},
      {"*GS*1", std::nullopt},      // starts with the separator
      {"*GS", "*GS"},               // short, and holds no terminator or component separator
      {"GE:", std::nullopt},        // holds the component separator
      {"G~", std::nullopt},         // holds the terminator
      {"\u00C4\u00D6\u00DC", "\u00C4\u00D6\u00DC"},  // three characters in six bytes
      {"\u00C4\u00D6\u00DC\u00C9", std::nullopt},
      {"\U0001F600" "A", "\U0001F600" "A"},          // an astral character counts two
      {"\U0001F600" "AB", std::nullopt},
      {"\xFF\xFE\xFD", "\xFF\xFE\xFD"},              // three invalid bytes, three characters
  };
  const Separators separators{U'*', U'~', U':', U'^'};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segment);
    try {
      const std::string_view tag = SegmentHelper::GetTag(c.segment, separators, 7);
      // ASSERT leaves the test here, so the next line never dereferences an empty optional.
      ASSERT_TRUE(c.tag.has_value()) << "tag " << tag;
      EXPECT_EQ(tag, *c.tag);
    } catch (const ParserException& e) {
      EXPECT_FALSE(c.tag.has_value());
      EXPECT_EQ(e.Code, 431);
      // The ordinal passed to GetTag must come back unchanged.
      EXPECT_EQ(e.Index, 7);
    }
  }
}

TEST(SegmentHelper, GetTagWithMultiByteSeparators) {
  // These take two, four and three bytes in UTF-8.
  const Separators separators{U'\u00A6', U'\U0001F600', U'\u2192', std::nullopt};
  EXPECT_EQ(SegmentHelper::GetTag("ST\u00A6837", separators, 0), "ST");
  EXPECT_THROW(SegmentHelper::GetTag("ST*837", separators, 0), ParserException);  // '*' is data here
  EXPECT_EQ(SegmentHelper::GetTag("SE", separators, 0), "SE");
  EXPECT_THROW(SegmentHelper::GetTag("GE\u2192", separators, 0), ParserException);
  // G counts one and the astral terminator two: three fits the length limit, so only the
  // terminator causes the refusal.
  EXPECT_THROW(SegmentHelper::GetTag("G\U0001F600", separators, 0), ParserException);
}

TEST(SegmentHelper, GetTagRefusesInvalidSeparators) {
  const std::optional<Separators> cases[] = {
      std::nullopt,
      Separators{U'*', std::nullopt, U':', std::nullopt},
      Separators{U'*', U'~', std::nullopt, std::nullopt},
  };
  for (const auto& separators : cases) {
    try {
      // The first case passes a null pointer.
      SegmentHelper::GetTag("ST*1", separators ? &*separators : nullptr, 0);
      ADD_FAILURE() << "accepted invalid separators";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Invalid separators");
    }
  }
}

}  // namespace
}  // namespace x12
