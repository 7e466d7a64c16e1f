// The writer's transitions: a nesting is kept once however often it is met,
// a transition gives back its bytes and where it leads, and a table that is
// full refuses more instead of growing with the input.
#include "translation/transition_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace x12 {
namespace {

using T = TransitionTable;

TEST(TransitionTableTest, KeepsEachNestingOnceAndTellsThemApart) {
  T table;
  const std::vector<std::uint64_t> a = {T::Slot(45), T::kEmpty, T::Slot(50), T::Slot(49)};
  const std::vector<std::uint64_t> b = {T::Slot(45), T::kEmpty, T::Slot(50), T::Slot(-3)};
  const std::uint32_t first = table.Intern(a, false);
  EXPECT_EQ(table.Intern(a, false), first);
  EXPECT_NE(table.Intern(a, true), first);  // the skip is part of it
  EXPECT_NE(table.Intern(b, false), first);
  EXPECT_NE(table.Intern({}, false), first);
  const T::Nesting kept = table.NestingOf(table.Intern(b, false));
  EXPECT_EQ(kept.Depth, 2u);
  EXPECT_FALSE(kept.Skip);
  EXPECT_EQ(std::vector<std::uint64_t>(kept.Levels.begin(), kept.Levels.end()), b);
  EXPECT_EQ(T::OrdinalOf(kept.Levels[3]), -3);
  // Enough nestings to grow the table keep their ids.
  for (std::int32_t o = 0; o < 1000; ++o) table.Intern(std::vector<std::uint64_t>{T::Slot(o), T::kEmpty}, false);
  EXPECT_EQ(table.Intern(a, false), first);
}

TEST(TransitionTableTest, GivesBackWhatWasAddedByStateAndOrdinal) {
  T table;
  table.Reserve();
  const std::uint32_t nesting = table.Intern(std::vector<std::uint64_t>{T::Slot(7), T::kEmpty}, false);
  const std::uint32_t from = T::StateOf(nesting, true), to = T::StateOf(nesting, false);
  EXPECT_EQ(T::NestingOfState(from), nesting);
  EXPECT_TRUE(T::CommaOf(from));
  EXPECT_EQ(table.Find(from, 12), nullptr);
  table.Add(from, 12, to, true, "},\"Loop\":[{");
  table.Add(from, 13, from, false, "");
  for (std::int32_t o = 100; o < 2000; ++o) table.Add(to, o, from, false, std::to_string(o));
  const T::Transition* known = table.Find(from, 12);
  ASSERT_NE(known, nullptr);
  EXPECT_EQ(table.BytesOf(*known), "},\"Loop\":[{");
  EXPECT_EQ(known->Next, to);
  EXPECT_TRUE(known->Members);
  ASSERT_NE(table.Find(from, 13), nullptr);
  EXPECT_EQ(table.BytesOf(*table.Find(from, 13)), "");
  EXPECT_EQ(table.Find(to, 12), nullptr);
  EXPECT_EQ(table.BytesOf(*table.Find(to, 1234)), "1234");
  table.Clear();
  EXPECT_EQ(table.Find(from, 12), nullptr);
}

TEST(TransitionTableTest, AFullTableRefusesMore) {
  T table;
  for (std::size_t o = 0; o < T::kMaxEntries; ++o)
    ASSERT_NE(table.Intern(std::vector<std::uint64_t>{T::Slot(static_cast<std::int32_t>(o))}, false), T::kNone);
  EXPECT_EQ(table.Intern(std::vector<std::uint64_t>{T::Slot(-1)}, false), T::kNone);
  EXPECT_EQ(table.Intern(std::vector<std::uint64_t>{T::Slot(0)}, false), 0u);  // a known one is still found
  // Bytes beyond the bound are not kept either.
  const std::string large(T::kMaxBytes / 2 + 1, 'x');
  table.Add(0, 1, 0, false, large);
  table.Add(0, 2, 0, false, large);
  EXPECT_NE(table.Find(0, 1), nullptr);
  EXPECT_EQ(table.Find(0, 2), nullptr);
  for (std::int32_t o = 3; o < static_cast<std::int32_t>(T::kMaxEntries) + 10; ++o) table.Add(0, o, 0, false, "");
  EXPECT_EQ(table.Find(0, static_cast<std::int32_t>(T::kMaxEntries) + 5), nullptr);
}

}  // namespace
}  // namespace x12
