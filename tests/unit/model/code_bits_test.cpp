// A code list kept as bits must answer as the substring search does for
// every value, in place and copied among other tables; a list the bits
// cannot hold, or would hold in more than twice the words of its hash
// table's slots (and than all codes of one or two bytes take), keeps the
// hash table.
#include "model/code_bits.h"

#include <gtest/gtest.h>

#include "model/code_list_index.h"
#include "model/segment_helper.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace x12 {
namespace {

using namespace std::string_view_literals;

std::string ListOf(const std::vector<std::string>& codes) {
  std::string list = ",";
  for (const std::string& code : codes) list += code + ",";
  return list;
}

// Every text of one to three of the bytes; with four, some of four bytes.
std::vector<std::string> TextsOf(std::string_view bytes, bool four) {
  std::vector<std::string> out;
  for (char a : bytes) {
    out.emplace_back(1, a);
    for (char b : bytes) {
      out.push_back(std::string{a, b});
      for (char c : bytes) out.push_back(std::string{a, b, c});
      if (four) out.push_back(std::string{a, b, 'A', '0'});
    }
  }
  return out;
}

// The alphabet's ends, the bytes just outside it, lower case.
std::vector<std::string> Probes() { return TextsOf("09AZaz/:@[`{ -", true); }

struct BitsCase {
  const char* name;
  std::vector<std::string> codes;
  bool bits;            // held as bits
  std::uint32_t words;  // in so many
};

TEST(CodeBitsTest, AnswersAsTheSlotsDoOrRefuses) {
  const BitsCase cases[] = {
      {"two-byte codes up to the last place of two", {"00", "01", "AA", "ZZ", "9Z", "Z9"}, true, 22},
      {"one to three bytes",
       {"A", "0", "AB", "Z0", "000", "ZZ0", "100", "200", "300", "400", "500", "600", "700", "800", "900", "A00", "B00"},
       true, 43},
      {"lower case codes", {"ab", "zz", "a1"}, true, 22},
      {"the first place", {"0"}, true, 1},
      {"one code", {"X"}, true, 1},
      {"no code", {}, true, 0},
      {"a multi-byte letter that upper-cases to ASCII", {"A\xC4\xB1"}, true, 12},
      {"a few three-byte codes that differ in their first byte", {"A00", "B00", "Z00", "900", "000"}, true, 23},
      {"three-byte codes in more than twice the slots' words", {"00", "Z00", "ZZ0"}, false, 0},
      {"the last place alone", {"ZZZ"}, false, 0},
      {"a four-byte code", {"AB", "ABCD"}, false, 0},
      {"a byte outside", {"AB", "A-"}, false, 0},
      {"a space", {"A ", "B"}, false, 0},
      {"punctuation next to digits and letters", {"A@", "B"}, false, 0},
  };
  const std::vector<std::string> probes = Probes();
  for (const BitsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string list = ListOf(c.codes);
    const CodeListIndex index(list);
    ASSERT_EQ(index.Bits(), c.bits);
    if (c.bits) {
      EXPECT_EQ(index.Slots().size(), c.words);
    }
    // A copy after another table, all bits set, and before one.
    std::vector<std::uint64_t> words(5, ~std::uint64_t{0});
    words.insert(words.end(), index.Slots().begin(), index.Slots().end());
    words.resize(words.size() + 3, ~std::uint64_t{0});
    const CodeBits::Table copy{5, static_cast<std::uint32_t>(index.Slots().size())};
    for (const std::string& value : probes) {
      const bool found = SegmentHelper::ContainsCode(list, value);
      ASSERT_EQ(index.Contains(value), found) << "\"" << value << "\"";
      if (c.bits) {
        ASSERT_EQ(CodeBits::Find(words.data(), copy, CodeListIndex::Key(value)), found) << "\"" << value << "\"";
        ASSERT_EQ(CodeBits::FindText(words.data(), copy, value), found) << "\"" << value << "\"";
      }
    }
  }
}

// A text's place read from its bytes is its key's, for every text of one
// to three bytes of any value; reading from the text gives no place to one
// that is not all digits and letters, nor to a longer or empty text, so a
// value of bytes of 0x80 and up that the search matches (a dotless i for
// I) is left to the search.
TEST(CodeBitsTest, PlacesFromTheTextAreTheKeys) {
  std::string text;
  for (int n = 1; n <= 3; ++n)
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < (n > 1 ? 256 : 1); b += n > 2 ? 7 : 1)
        for (int c = 0; c < (n > 2 ? 256 : 1); ++c) {
          const char bytes[3] = {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
          const std::string_view value(bytes, static_cast<std::size_t>(n));
          const std::uint64_t place = CodeBits::PlaceOf(value.data(), value.size());
          const std::uint64_t key = CodeListIndex::Key(value);
          const bool plain = std::all_of(value.begin(), value.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0; });
          ASSERT_EQ(place < CodeBits::kPlaces, plain) << a << " " << b << " " << c;
          if (plain) {
            ASSERT_EQ(place, CodeBits::Place(key)) << a << " " << b << " " << c;
          }
        }
  const CodeListIndex index(",I,AB,");
  ASSERT_TRUE(index.Bits());
  const CodeBits::Table table{0, static_cast<std::uint32_t>(index.Slots().size())};
  for (const std::string_view value : {"\xC4\xB1"sv, "ABC"sv, "ABCD"sv, "A,"sv, "I "sv}) {
    EXPECT_FALSE(CodeBits::FindText(index.Slots().data(), table, value)) << value;
  }
  EXPECT_TRUE(index.Contains("\xC4\xB1"));
  EXPECT_TRUE(CodeBits::FindText(index.Slots().data(), table, "ab"));
  EXPECT_TRUE(CodeBits::FindText(index.Slots().data(), table, "i"));
}

// Random lists over digits and capitals of one to three bytes, from a few
// codes to every text of them, against the search.
TEST(CodeBitsTest, RandomListsAgreeWithTheSearch) {
  std::mt19937 random(4242);
  const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const auto code = [&](std::size_t length) {
    std::string out;
    for (std::size_t k = 0; k < length; ++k) out += alphabet[random() % alphabet.size()];
    return out;
  };
  std::vector<std::vector<std::string>> lists = {TextsOf(alphabet, false)};
  for (const std::size_t count : {3u, 40u, 300u, 1500u, 20000u})
    for (const std::size_t longest : {1u, 2u, 3u}) {
      lists.emplace_back();
      for (std::size_t k = 0; k < count; ++k) lists.back().push_back(code(1 + random() % longest));
    }
  std::size_t held = 0;
  for (const std::vector<std::string>& codes : lists) {
    const std::string list = ListOf(codes);
    const CodeListIndex index(list);
    held += index.Bits() ? 1 : 0;
    std::set<std::string> probes;
    for (std::size_t k = 0; k < 1000; ++k) probes.insert(codes[random() % codes.size()]);
    for (int k = 0; k < 1000; ++k) probes.insert(code(1 + random() % 4));
    for (const std::string_view value : {"ABCD"sv, "A-"sv, "@"sv, "a b"sv, "zz"sv, "z0z"sv}) probes.emplace(value);
    for (const std::string& value : probes)
      ASSERT_EQ(index.Contains(value), SegmentHelper::ContainsCode(list, value))
          << codes.size() << " codes, \"" << value << "\"";
  }
  EXPECT_GE(held, lists.size() - 2);  // all but the few three-byte codes spread wide
}

}  // namespace
}  // namespace x12
