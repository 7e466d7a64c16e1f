// A code list's bits must answer as its index's slots do for every key,
// and be refused for a list they cannot hold or would hold in more words
// than the slots.
#include "model/code_bits.h"

#include <gtest/gtest.h>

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

// Every text of one to three of these bytes, and some of four: the
// alphabet's ends, the bytes just outside it, lower case.
std::vector<std::string> Probes() {
  const std::string bytes = "09AZaz/:@[`{ -";
  std::vector<std::string> out;
  for (char a : bytes) {
    out.emplace_back(1, a);
    for (char b : bytes) {
      out.push_back(std::string{a, b});
      for (char c : bytes) out.push_back(std::string{a, b, c});
      out.push_back(std::string{a, b, 'A', '0'});
    }
  }
  return out;
}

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
      {"a few three-byte codes", {"A00", "B00", "Z00", "900", "000"}, false, 0},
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
    std::vector<std::uint64_t> words(5, ~std::uint64_t{0});  // another table before, all bits set
    const std::optional<CodeBits::Table> table = CodeBits::Append(index.Slots(), words);
    ASSERT_EQ(table.has_value(), c.bits);
    if (!table) {
      EXPECT_EQ(words.size(), 5u);
      continue;
    }
    EXPECT_EQ(table->First, 5u);
    EXPECT_EQ(words.size(), 5u + table->Count);
    EXPECT_EQ(table->Count, c.words);
    words.resize(words.size() + 3, ~std::uint64_t{0});  // and one after
    for (const std::string& value : probes) {
      const std::uint64_t key = CodeListIndex::Key(value);
      ASSERT_NE(key, CodeListIndex::kNoKey) << value;
      EXPECT_EQ(CodeBits::Find(words.data(), *table, key), index.Contains(value)) << "\"" << value << "\"";
    }
  }
}

// Random lists over digits and capitals of one to three bytes, from a few
// codes to all 50,652 texts, each appended after another list's words.
TEST(CodeBitsTest, RandomListsAgreeWithTheIndex) {
  std::mt19937 random(4242);
  const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const auto code = [&](std::size_t length) {
    std::string out;
    for (std::size_t k = 0; k < length; ++k) out += alphabet[random() % alphabet.size()];
    return out;
  };
  std::vector<std::uint64_t> words;
  for (const std::size_t count : {3u, 40u, 300u, 1500u, 20000u}) {
    for (const std::size_t longest : {1u, 2u, 3u}) {
      std::vector<std::string> codes;
      for (std::size_t k = 0; k < count; ++k) codes.push_back(code(1 + random() % longest));
      const CodeListIndex index(ListOf(codes));
      const std::optional<CodeBits::Table> table = CodeBits::Append(index.Slots(), words);
      if (!table) continue;  // a few codes spread wide: the slots serve
      std::set<std::string> probes(codes.begin(), codes.end());
      for (int k = 0; k < 3000; ++k) probes.insert(code(1 + random() % 4));
      for (const std::string& value : probes)
        ASSERT_EQ(CodeBits::Find(words.data(), *table, CodeListIndex::Key(value)), index.Contains(value))
            << count << " codes of up to " << longest << " bytes, \"" << value << "\"";
    }
  }
  // Every text of one to three bytes, all in one table.
  std::vector<std::string> all;
  for (char a : alphabet) {
    all.emplace_back(1, a);
    for (char b : alphabet) {
      all.push_back(std::string{a, b});
      for (char c : alphabet) all.push_back(std::string{a, b, c});
    }
  }
  const CodeListIndex index(ListOf(all));
  const std::optional<CodeBits::Table> table = CodeBits::Append(index.Slots(), words);
  ASSERT_TRUE(table.has_value());
  for (const std::string& value : all) ASSERT_TRUE(CodeBits::Find(words.data(), *table, CodeListIndex::Key(value)));
  for (const std::string_view value : {"ABCD"sv, "A-"sv, "@"sv, "a b"sv})
    EXPECT_FALSE(CodeBits::Find(words.data(), *table, CodeListIndex::Key(value))) << value;
}

}  // namespace
}  // namespace x12
