// The index of a code list must answer exactly as the substring search of
// SegmentHelper::ContainsCode does, for every value and every list: the
// hash lookup of short ASCII values included.
#include "model/code_list_index.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "model/segment_helper.h"

namespace x12 {
namespace {

using namespace std::string_view_literals;

struct IndexCase {
  std::string_view list;
  std::string_view value;
  bool found;
};

TEST(CodeListIndexTest, AnswersAsTheSearchDoes) {
  const IndexCase cases[] = {
      {",00,01,"sv, "00"sv, true},
      {",00,01,"sv, "01"sv, true},
      {",00,01,"sv, "02"sv, false},
      {",00,01,"sv, "0"sv, false},
      {",00,01,"sv, "00,01"sv, false},  // a run of two codes is not a code
      {",00,01,02,"sv, "01,0"sv, false},
      {",00,01,"sv, ""sv, false},
      {",,"sv, ""sv, true},
      {",AA,AB,"sv, "aa"sv, true},
      {",aa,"sv, "AA"sv, true},
      {",aa,"sv, "aA"sv, true},
      {""sv, "00"sv, false},
      {"00,01"sv, "00"sv, false},  // no leading comma: no framed 00
      {",00"sv, "00"sv, false},    // no trailing comma
      {",00,01"sv, "01"sv, false},
      {",\xC3\x89,"sv, "\xC3\xA9"sv, true},  // É and é
      {",I,"sv, "\xC4\xB1"sv, true},         // dotless i upper-cases to I
      {",\xC4\xB1,"sv, "i"sv, true},         // and the other way round
      {",\xC4\xB1\xC4\xB1,"sv, "II"sv, true},
      {",\xC5\xBF,"sv, "s"sv, true},         // long s upper-cases to S
      {",SS,"sv, "\xC3\x9F"sv, false},       // sharp s has no simple upper case
      {",A\xC3\xA9,"sv, "A\xC3\x89"sv, true},
      {",AB,"sv, "A\xC3\x89"sv, false},
      {",\xC3,"sv, "\xC3"sv, true},          // an invalid byte reads as U+FFFD on both sides
      {",A\xC3,"sv, "A"sv, false},
      {",\xEF\xBF\xBD,"sv, "\xC3"sv, true},  // U+FFFD itself and an invalid byte
      {",ABCDEFGH,"sv, "abcdefgh"sv, true},  // the longest packed code
      {",ABCDEFGHI,"sv, "abcdefghi"sv, true},
      {",ABCDEFGHI,"sv, "ABCDEFGH"sv, false},
      {",ABCDEFGH,"sv, "ABCDEFG"sv, false},
      {",ABCDEFG\xC4\xB1,"sv, "ABCDEFGI"sv, true},  // eight characters in nine bytes
      {",A\0B,"sv, "A"sv, false},
      {",A,,B,"sv, "A"sv, true},
      {",A,,B,"sv, ""sv, true},
      {",A,A,"sv, "a"sv, true},  // twice in the list
      {",12,123,1234,"sv, "123"sv, true},
      {",12,123,1234,"sv, "1"sv, false},
      {" ,A,"sv, " "sv, false},
      {", ,A,"sv, " "sv, true},
      {",\t,"sv, "\t"sv, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " / " + std::string(c.value));
    ASSERT_EQ(SegmentHelper::ContainsCode(c.list, c.value), c.found);
    const CodeListIndex index(c.list);
    EXPECT_EQ(index.Contains(c.value), c.found);
    EXPECT_EQ(index.List(), c.list);
  }
}

// Random lists and values over an alphabet chosen to meet every branch:
// commas, both cases, the bytes just outside a-z and A-Z, the two letters
// that upper-case to ASCII, other non-ASCII letters, an invalid byte, NUL
// and lengths around eight bytes.
TEST(CodeListIndexTest, AgreesWithTheSearchOnRandomListsAndValues) {
  const std::string_view alphabet[] = {",",  ",",        ",",        "a", "A",        "b",        "B",    "0",
                                       "1",  " ",        "\0"sv,     "I", "S",        "s",        "i",    "Z",
                                       "z",  "`",        "{",        "@", "[",
                                       "\xC4\xB1", "\xC5\xBF", "\xC3\xA9", "\xC3\x89", "\xC3", "\x80", "\xEF\xBF\xBD"};
  std::mt19937 random(12345);
  const auto text = [&](std::size_t maxPieces) {
    std::string out;
    const std::size_t pieces = random() % (maxPieces + 1);
    for (std::size_t i = 0; i < pieces; ++i) out += alphabet[random() % std::size(alphabet)];
    return out;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string list = "," + text(30);
    if (random() % 4 != 0) list += ",";
    const CodeListIndex index(list);
    for (int probe = 0; probe < 20; ++probe) {
      // Half the values are codes cut from the list, so that hits are common.
      std::string value;
      if (probe % 2 == 0 && list.size() > 2) {
        const std::size_t from = random() % list.size();
        value = list.substr(from, random() % 10);
        for (char& c : value)
          if (random() % 3 == 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      } else {
        value = text(10);
      }
      ASSERT_EQ(index.Contains(value), SegmentHelper::ContainsCode(list, value))
          << "list \"" << list << "\" value \"" << value << "\"";
    }
  }
}

}  // namespace
}  // namespace x12
