// The index of a code list must answer exactly as the substring search of
// SegmentHelper::ContainsCode does, for every value and every list: the
// hash lookup of short ASCII values included.
#include "model/code_list_index.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>

#include <random>
#include <set>
#include <vector>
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

// Lists of hundreds to thousands of codes of every length from 0 to 10
// bytes, some with bytes of 0x80 and up, so that keys collide and probe
// on; each is looked up in place and as a copy among other tables, against
// the substring search.
TEST(CodeListIndexTest, LargeListsAgreeWithTheSearchInPlaceAndCopied) {
  std::mt19937 random(777);
  const std::string_view bytes[] = {"A", "B", "Z", "a", "z", "0", "9", " ", "-", "\xC3\xA9", "\x80", "\xFF"};
  const auto code = [&](std::size_t length, bool ascii) {
    std::string out;
    while (out.size() < length) out += bytes[random() % (ascii ? 9 : std::size(bytes))];
    return out;
  };
  std::vector<std::uint64_t> arena(24, CodeListIndex::kNoKey);  // other tables before the copy
  for (const std::size_t codes : {8u, 9u, 31u, 200u, 1000u, 5000u}) {
    std::vector<std::string> list;
    std::string text = ",";
    for (std::size_t k = 0; k < codes; ++k) {
      list.push_back(code(random() % 11, random() % 8 != 0));
      text += list.back() + ",";
    }
    const CodeListIndex index(text);
    const auto first = static_cast<std::uint32_t>(arena.size());
    const auto size = static_cast<std::uint32_t>(index.Slots().size());
    arena.insert(arena.end(), index.Slots().begin(), index.Slots().end());
    const auto copied = [&](std::uint64_t key) {
      return index.Bits() ? CodeBits::Find(arena.data(), {first, size}, key)
                          : CodeListIndex::Find(arena.data(), {first, size - 1}, key);
    };
    std::set<std::string> probes(list.begin(), list.end());
    for (int k = 0; k < 2000; ++k) probes.insert(code(random() % 11, random() % 4 != 0));
    for (const std::string& value : probes) {
      const bool found = SegmentHelper::ContainsCode(text, value);
      ASSERT_EQ(index.Contains(value), found) << codes << " codes, value \"" << value << "\"";
      const std::uint64_t key = CodeListIndex::Key(value);
      if (key != CodeListIndex::kNoKey) {
        ASSERT_EQ(copied(key), found)
            << codes << " codes, copied, value \"" << value << "\"";
      }
    }
  }
}

// A key is a text's bytes, upper-cased and padded; none for the empty
// text, for nine bytes and more, a comma or a byte of 0x80 and up.
TEST(CodeListIndexTest, KeysOfEveryLength) {
  const std::string text = "aBcDeFgHi";
  std::set<std::uint64_t> keys;
  for (std::size_t n = 1; n <= CodeListIndex::kMaxPacked; ++n) {
    // In a block of its own size, so that a read past it is caught.
    const std::unique_ptr<char[]> own(new char[n]);
    std::memcpy(own.get(), text.data(), n);
    const std::string_view value(own.get(), n);
    const std::uint64_t key = CodeListIndex::Key(value);
    ASSERT_NE(key, CodeListIndex::kNoKey) << n;
    for (std::size_t k = 0; k < 8; ++k) {
      const auto byte = static_cast<unsigned char>(key >> (8 * k));
      EXPECT_EQ(byte, k < n ? static_cast<unsigned char>(std::toupper(text[k])) : 0x80) << n << " " << k;
    }
    keys.insert(key);
    std::string comma(value), high(value);
    comma[n - 1] = ',';
    high[n / 2] = '\xC3';
    EXPECT_EQ(CodeListIndex::Key(comma), CodeListIndex::kNoKey) << n;
    EXPECT_EQ(CodeListIndex::Key(high), CodeListIndex::kNoKey) << n;
  }
  EXPECT_EQ(keys.size(), CodeListIndex::kMaxPacked);
  EXPECT_EQ(CodeListIndex::Key(""), CodeListIndex::kNoKey);
  EXPECT_EQ(CodeListIndex::Key(text), CodeListIndex::kNoKey);
  EXPECT_EQ(CodeListIndex::Key("ab`{@["), CodeListIndex::Key("AB`{@["));
  EXPECT_NE(CodeListIndex::Key("`"), CodeListIndex::Key("@"));
  EXPECT_NE(CodeListIndex::Key("{"), CodeListIndex::Key("["));
}

}  // namespace
}  // namespace x12
