// "build" over truncated, mutated and random JSON: every call returns a code
// and keeps the length protocol; nothing crashes or leaks (the suite also runs
// under the sanitizers).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "x12.h"

namespace {

// A file that cannot be opened yields an empty string instead of an error, so the truncation test
// asserts that the text is not empty before it loops.
std::string Fixture() {
  std::ifstream in(std::string(X12_FIXTURES_DIR) + "/json/purchase_order_850.json", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Calls "build" twice, as a host would: to learn the length, then with a
// buffer of exactly that length. Returns the code of the first call.
int32_t BuildChecked(const std::string& json, const char* postfix) {
  int32_t length = -1;
  const auto* bytes = reinterpret_cast<const uint8_t*>(json.data());
  const int32_t code = build(bytes, static_cast<int32_t>(json.size()), postfix, nullptr, 0, &length);
  EXPECT_TRUE(code == 1 || code == 624 || code == 637) << code << " for [" << json << "]";
  if (code != 1) return code;
  EXPECT_GT(length, 0);
  // The buffer has not one spare byte, so a write past the reported length is a heap overflow that
  // the sanitizers can report.
  std::vector<uint8_t> out(static_cast<std::size_t>(length));
  int32_t again = -1;
  // The two calls succeed with different codes: 1 answers the request for the length, 0 says that
  // the bytes were written.
  EXPECT_EQ(build(bytes, static_cast<int32_t>(json.size()), postfix, out.data(), length, &again), 0);
  EXPECT_EQ(again, length);
  return code;
}

TEST(BuildRobustness, TruncatedAtEveryByte) {
  const std::string json = Fixture();
  ASSERT_FALSE(json.empty());
  std::set<int32_t> codes;
  // The set keeps the distinct codes only, so the comparison below also proves that no prefix
  // gives 624.
  for (std::size_t size = 1; size <= json.size(); ++size) codes.insert(BuildChecked(json.substr(0, size), "\r\n"));
  // Only the whole document builds; every shorter one is cut JSON.
  EXPECT_EQ(codes, (std::set<int32_t>{1, 637}));
}

TEST(BuildRobustness, MutatedDocuments) {
  const std::string json = Fixture();
  static const std::string alphabet = "{}[]:,\"\\ _0123456789-eEtrufalsnu\x01\xC3\xA9\xED\xA0\x80\xFF";
  std::mt19937 rng(12345);
  // Both ends of the distribution are inclusive, hence n - 1: pick(4) gives 0 to 3, which makes 1
  // to 4 edits per document. n must be at least 1, since 0 - 1 wraps round to the largest size_t.
  const auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  for (int k = 0; k < 6000; ++k) {
    std::string doc = json;
    const int edits = 1 + static_cast<int>(pick(4));
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = pick(doc.size());
      switch (pick(5)) {
        case 0: doc[at] = alphabet[pick(alphabet.size())]; break;
        case 1: doc.insert(at, 1, alphabet[pick(alphabet.size())]); break;
        case 2: if (doc.size() > 1) doc.erase(at, 1 + pick(8)); break;
        case 3: doc[at] = static_cast<char>(pick(256)); break;
        // Repeats a slice of 1 to 40 bytes elsewhere, which can double keys, brackets or quotes.
        // substr cuts the slice short at the end of the document.
        default: doc.insert(at, doc.substr(pick(doc.size()), 1 + pick(40))); break;
      }
      // An erase near the start can take everything: with 5 bytes left, at 0 and a count of 8,
      // nothing remains. The next edit calls pick(doc.size()), which needs at least one byte.
      if (doc.empty()) doc = "x";
    }
    BuildChecked(doc, k % 3 == 0 ? nullptr : (k % 3 == 1 ? "" : "\n"));
  }
}

TEST(BuildRobustness, RandomBytes) {
  std::mt19937 rng(777);
  static const std::string alphabet = "{}[]:,\"\\ 0_1aAeISXn~*^>";
  for (int k = 0; k < 6000; ++k) {
    std::string doc(1 + rng() % 64, ' ');
    // Odd rounds use arbitrary bytes, mostly refused early; even rounds draw from JSON punctuation
    // and a few letters and digits to get further into the reader.
    for (char& c : doc) c = (k % 2) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    BuildChecked(doc, "\r\n");
  }
}

TEST(BuildRobustness, HeadsWithRandomMembers) {
  // Valid JSON whose members stress the writer rather than the tokenizer.
  std::mt19937 rng(99);
  const char* names[] = {"N1", "N1_Name", "E98_1", "C040_4", "Loop_N1", "Model", "X_0", "X_-1", "A_2", "",
                         "_1", "SegmentDelimiter", "E_3", "TOOLONG_1"};
  const char* values[] = {"\"a\"", "\"\"", "5", "null", "true", "[\"r\",\"s\"]", "{}", "[]", "[{}]"};
  for (int k = 0; k < 4000; ++k) {
    std::string body;
    // A std::function, because the lambda has to call itself by name. All levels append to the
    // same body, so the text comes out in document order.
    std::function<void(int)> object = [&](int depth) {
      body += '{';
      const int members = static_cast<int>(rng() % 4);
      for (int m = 0; m < members; ++m) {
        if (m) body += ',';
        body += '"';
        body += names[rng() % std::size(names)];
        body += "\":";
        // The depth test ends the recursion: objects at depth 5 take their values from the flat
        // list only. Above that, about one member in three nests, half of those as an array of two
        // objects.
        if (depth < 5 && rng() % 3 == 0) {
          if (rng() % 2) {
            body += '[';
            object(depth + 1);
            body += ',';
            object(depth + 1);
            body += ']';
          } else {
            object(depth + 1);
          }
        } else {
          body += values[rng() % std::size(values)];
        }
      }
      body += '}';
    };
    object(0);
    // The envelope is the same in each round and only the value of "Body" varies, so differing
    // results come from the random members.
    const std::string doc = R"([{"SegmentDelimiter":"~","DataElementDelimiter":"*","ISA":{"A_1":"a","A_2":"b",)"
                            R"("A_3":"c","A_4":"d","A_5":"e","A_6":"f","A_7":"g","A_8":"h","A_9":"i","A_10":"j",)"
                            R"("A_11":"^","A_12":"l","A_13":"m","A_14":"n","A_15":"o","A_16":":"},"Body":)" +
                            body + "}]";
    BuildChecked(doc, "\n");
  }
}

}  // namespace
