// The parse state passes over candidates of another tag without asking the
// model: that must never change an answer, nor hide a failure of a broken
// model, and it must follow the model it was learnt from.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/fset_context.h"
#include "parse_test_util.h"

namespace x12 {
namespace {

std::unique_ptr<FSet> Model(const std::string& sections) {
  return FSetContext::FSet(R"({"Segments":{"1001":{"Tag":"AAA"},"1002":{"Tag":"BB"}},)" + sections + "}");
}

TEST(ParseShortcutTest, BrokenCandidatesFailAsTheModelDoesWhateverTheTag) {
  struct Case {
    const char* name;
    std::string sections;
    std::string failure;
  } cases[] = {
      {"no such term", R"("Terms":{"101":{"Id":1001,"T":5,"O":101}})", "No term defined for id = 100"},
      {"loop without a group", R"("Terms":{"100":{"Id":2001,"T":6,"O":100}})", "No group defined for id = 2001"},
      {"loop of an empty group", R"("Groups":{"2001":{"Tag":"L","S":[]}},"Terms":{"100":{"Id":2001,"T":6,"O":100}})",
       "Group is empty for id = 2001"},
      {"trigger without a term",
       R"("Groups":{"2001":{"Tag":"L","S":[105]}},"Terms":{"100":{"Id":2001,"T":6,"O":100}})",
       "No term defined for id = 105"},
      {"segment without a definition", R"("Terms":{"100":{"Id":1009,"T":5,"O":100}})",
       "No segment defined for id = 1009"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* segment : {"AAA*1", "ZZ*1"}) {
      ParseSet set = testing::NewParseSet(testing::FixtureClient());
      set.Format = Model(c.sections);
      set.SetCandidates({100});
      const std::string text = segment;
      EXPECT_EQ(testing::FailureOf([&] {
                  set.Parse(0, text, text.substr(0, text.find('*')), testing::StarSeparators());
                }),
                c.failure);
    }
  }
}

TEST(ParseShortcutTest, CandidatesAreJudgedByTheModelNowInPlace) {
  const Separators separators = testing::StarSeparators();
  ParseSet set = testing::NewParseSet(testing::FixtureClient());
  auto first = Model(R"("Terms":{"100":{"Id":1001,"T":5,"O":100}})");
  auto second = Model(R"("Terms":{"100":{"Id":1002,"T":5,"O":100}})");
  set.Format = std::move(first);
  set.SetCandidates({100});
  EXPECT_EQ(set.Parse(0, "AAA*1", "AAA", separators), (ParseResult{true, 100}));
  EXPECT_EQ(set.Parse(1, "BB*1", "BB", separators), (ParseResult{}));
  // Another model in place, the first one still alive: term 100 is BB now.
  std::swap(set.Format, second);
  EXPECT_EQ(set.Parse(2, "BB*1", "BB", separators), (ParseResult{true, 100}));
  EXPECT_EQ(set.Parse(3, "AAA*1", "AAA", separators), (ParseResult{}));
}

TEST(ParseShortcutTest, TagsOfEveryLengthAreToldApart) {
  const Separators separators = testing::StarSeparators();
  // Tags that share their first bytes, one longer than a packed tag holds.
  const char* const tags[] = {"A", "AA", "AAA", "AAAA", "AAAB"};
  for (const char* defined : tags) {
    ParseSet set = testing::NewParseSet(testing::FixtureClient());
    set.Format = FSetContext::FSet(std::string(R"({"Segments":{"1001":{"Tag":")") + defined +
                                   R"("}},"Terms":{"100":{"Id":1001,"T":5,"O":100}}})");
    for (const char* tag : tags) {
      set.SetCandidates({100});
      const std::string text = std::string(tag) + "*1";
      EXPECT_EQ(set.Parse(0, text, tag, separators).Matched, std::string(tag) == defined) << defined << " " << tag;
      set.Data.reset();
    }
  }
}

}  // namespace
}  // namespace x12
