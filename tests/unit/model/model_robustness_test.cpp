// Any bytes given as a model must bind or fail with a JSON error, and any
// model that binds must answer every lookup or fail with its text.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "model/envelope_model.h"
#include "model/failures.h"
#include "model/fset.h"
#include "model/fset_context.h"
#include "model_test_util.h"

namespace x12 {
namespace {

using testing::FailureOf;

// One model that binds although its references are broken, the lookup that runs into the break,
// and the text of the expected runtime_error. An empty message means the lookup must return
// without one.
struct BrokenCase {
  const char* json;
  std::function<void(const FSet&)> walk;
  const char* message;
};

const Separators kSeparators = testing::StarSeparators();

// In these models T is 4 for a composite, 5 for a segment, 6 for a loop and 7 for an unordered
// group. The breaks lie in references between tables, so binding accepts them and only a lookup
// meets them. The GetHLParent case has a term that is its own parent, and the lookup must still
// come to an end.
TEST(BrokenModelTest, LookupsNameTheBreak) {
  const BrokenCase cases[] = {
      // A parent ordinal that names no term.
      {R"({"Terms":{"100":{"O":100,"T":5,"Id":1,"PId":77}},"Segments":{"1":{"Tag":"A"}}})",
       [](const FSet& m) { m.GetParentLoopId(100); }, "No term defined for id = 77"},
      // A loop whose first child is a composite.
      {R"({"Terms":{"100":{"O":100,"T":6,"Id":9},"101":{"O":101,"T":4,"Id":3,"PId":100}},
          "Groups":{"9":{"Tag":"L","S":[101]}},"Composites":{"3":{"Tag":"C"}}})",
       [](const FSet& m) { m.TryMatch("A*1", "A", 100, kSeparators); }, "No segment defined for id = 3"},
      // A loop that lists itself as its trigger.
      {R"({"Terms":{"100":{"O":100,"T":6,"Id":9}},"Groups":{"9":{"Tag":"L","S":[100]}}})",
       [](const FSet& m) { m.TryMatch("A*1", "A", 100, kSeparators); }, "No segment defined for id = 9"},
      {R"({"Terms":{"100":{"O":100,"T":6,"Id":9,"PId":100}},"Groups":{"9":{"Tag":"L","S":[100]}}})",
       [](const FSet& m) { m.GetHLParent(m.GetTerm(100)); }, ""},
      // A segment term whose definition is missing.
      {R"({"Terms":{"100":{"O":100,"T":5,"Id":4}}})",
       [](const FSet& m) { m.TryMatch("A*1", "A", 100, kSeparators); }, "No segment defined for id = 4"},
      // A message listing a term that does not exist.
      {R"({"Messages":{"k":{"S":[100,101]}},"Terms":{"100":{"O":100,"T":5,"Id":1}}})",
       [](const FSet& m) { m.GetSearchOrdinals(m.GetMessage("k").S.value()); }, "No term defined for id = 101"},
      // An unordered group whose member is a group without children.
      {R"({"Terms":{"100":{"O":100,"T":7,"Id":9},"101":{"O":101,"T":6,"Id":8,"PId":100}},
          "Groups":{"9":{"Tag":"G","S":[101]},"8":{"Tag":"L","S":null}}})",
       [](const FSet& m) { m.GetSearchOrdinals(std::vector<std::int32_t>{100}); }, "Group is empty for id = 8"},
      // An identifying element whose code list is a lone comma.
      {R"({"Terms":{"100":{"O":100,"T":5,"Id":1}},"Segments":{"1":{"Tag":"A","FC":5,"SC":5}},"Codes":{"5":{"C":","}}})",
       [](const FSet& m) {
         // The value "," is framed as ",,,", which the list "," does not contain, so no match is
         // expected. Throwing turns a wrong match into the text "matched", which differs from the
         // expected "".
         if (m.TryMatch("A*,*,", "A", 100, kSeparators).Matched) throw std::runtime_error("matched");
       },
       ""},
  };
  for (const auto& c : cases) {
    const auto model = FSetContext::FSet(c.json);
    // The lookups dereference the model, so a null one has to stop the test here.
    ASSERT_NE(model, nullptr) << c.json;
    EXPECT_EQ(FailureOf([&] { c.walk(*model); }), c.message) << c.json;
  }
}

// Every lookup on every term; lookups may fail with their text only.
void Walk(const FSet& m) {
  // Besides ordinary segments these cover empty elements, a tag without separators, an empty
  // string and a byte that is not valid UTF-8.
  const char* segments[] = {"HL*1**20*1", "N1*ST*X", "ST*850*0001", "A", "", "PO1*1*2**3", "\xC3\xA9*\xFF*"};
  // Swallows runtime_error only. Another exception type, such as std::out_of_range, escapes and
  // fails the test.
  auto guarded = [](auto&& f) {
    try {
      f();
    } catch (const std::runtime_error&) {
    }
  };
  for (const auto& e : m.Terms) {
    const std::int32_t o = e.Key;
    guarded([&] { m.GetParentLoopId(o); });
    guarded([&] { m.IsTrigger(e.Value); });
    guarded([&] { m.GetSeqOrdinal(o); });
    guarded([&] { m.GetHLParent(e.Value); });
    // The span covers the single local ordinal, which outlives the call because guarded runs the
    // lambda at once.
    guarded([&] { m.GetSearchOrdinals(std::span<const std::int32_t>(&o, 1)); });
    for (const char* s : segments) {
      const std::string_view seg(s);
      // Without a '*' find returns npos and substr takes the whole text, so "A" is its own tag;
      // "HL*1**20*1" gives "HL".
      guarded([&] { m.TryMatch(seg, seg.substr(0, seg.find('*')), o, kSeparators); });
    }
  }
  // A message may lack its list, in which case an empty one is searched.
  for (const auto& e : m.Messages) guarded([&] { m.GetSearchOrdinals(e.Value.S.value_or(std::vector<std::int32_t>{})); });
  for (const auto& e : m.Segments) guarded([&] { m.IsMatch("X*00*01*02", e.Value, kSeparators); });
  for (const Rule& r : m.Rules) {
    Rule copy = r;
    guarded([&] { copy.Init(); });
  }
}

// JsonError is the one accepted way for binding to fail. A null model is accepted too and simply
// not walked.
void BindAndWalk(const std::string& bytes) {
  std::unique_ptr<FSet> model;
  try {
    model = FSetContext::FSet(bytes);
  } catch (const JsonError&) {
    return;
  }
  if (model) Walk(*model);
}

TEST(BindingFuzzTest, MutatedModelsBindOrFailCleanly) {
  // Starting from valid models lets many mutations get past the parser and reach binding and the
  // lookups.
  std::vector<std::string> seeds = {std::string(kEnvelopeModel)};
  for (const char* f : {"po850.json", "claim837.json", "unordered.json"}) seeds.push_back(testing::ReadFixture(f));
  const char* tokens[] = {"null", "-1", "0", "2147483648", "-2147483649", "1.5", "1e9", "{", "}", "[", "]", "\"",
                          ",", ":", "\"\\u0000\"", "\"\\ud800\"", "\xC3", "\xEF\xBB\xBF", "{\"S\":[1,1,1]}",
                          "\"-2147483648\":{}", "\"Terms\":{\"1\":{\"T\":6,\"Id\":1}}", "[[[[[[[[", "\"MO\""};
  // A fixed seed repeats the same inputs on each run, so a failure can be reproduced.
  std::mt19937 rng(20240601);
  for (int i = 0; i < 5000; ++i) {
    std::string bytes = seeds[rng() % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    // Erasing or truncating can empty the text, and the modulo by its size would then divide by
    // zero, so the loop stops early.
    for (int k = 0; k < edits && !bytes.empty(); ++k) {
      const std::size_t at = rng() % bytes.size();
      switch (rng() % 5) {
        case 0: bytes[at] = static_cast<char>(rng()); break;
        case 1: bytes.erase(at, 1 + rng() % 16); break;
        case 2: bytes.insert(at, tokens[rng() % std::size(tokens)]); break;
        // Repeats up to 63 bytes from elsewhere in the text, which can produce duplicate keys and
        // misplaced nesting.
        case 3: bytes.insert(at, bytes.substr(rng() % bytes.size(), rng() % 64)); break;
        default: bytes.resize(at); break;
      }
    }
    BindAndWalk(bytes);
  }
}

TEST(BindingFuzzTest, RandomBytesBindOrFailCleanly) {
  const char alphabet[] = "{}[]\":,0123456789-+.eE nulltrfas\\u\"TermsIdLTOPURDPIdSGroupsSegments\xC3\xA9\x80\xFF";
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    // Lengths run from 0 to 95, so empty input is possible as well.
    std::string bytes(rng() % 96, ' ');
    // About seven bytes in eight come from the alphabet and the rest are arbitrary. The - 1 leaves
    // out the literal's terminating zero.
    for (char& c : bytes) c = (rng() % 8) ? alphabet[rng() % (sizeof alphabet - 1)] : static_cast<char>(rng());
    BindAndWalk(bytes);
  }
}

}  // namespace
}  // namespace x12
