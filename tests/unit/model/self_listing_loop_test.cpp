// Loops and unordered groups that list themselves, directly or through
// nested loops, are found; models that merely share or repeat members are
// not refused.
#include "model/self_listing_loop.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace x12 {
namespace {

struct Node {
  std::int32_t ordinal;
  TermType kind;
  std::vector<std::int32_t> members;  // of a loop or group
  std::int32_t group = 0;             // its group id; 0: one of its own
};

// Segment, loop and group terms; each loop or group gets the members given.
FSet ModelOf(std::initializer_list<Node> nodes) {
  FSet model;
  for (const Node& node : nodes) {
    Term term;
    term.O = node.ordinal;
    term.T = node.kind;
    term.Id = node.group != 0 ? node.group : 1000 + node.ordinal;
    model.Terms.Put(node.ordinal, term);
    if (node.kind != TermType::Segment && !node.members.empty())
      model.Groups.Put(term.Id, Group{"G" + std::to_string(node.ordinal), node.members});
  }
  return model;
}

constexpr TermType kSegment = TermType::Segment, kLoop = TermType::Loop, kAll = TermType::All;

TEST(FindSelfListingLoop, FindsALoopThatContainsItself) {
  const struct {
    const char* name;
    FSet model;
    std::vector<std::int32_t> top;
    std::optional<std::int32_t> found;
  } cases[] = {
      {"directly", ModelOf({{1, kSegment, {}}, {10, kLoop, {11, 10}}, {11, kSegment, {}}}), {1, 10}, 10},
      {"as its own trigger", ModelOf({{10, kLoop, {10}}}), {10}, 10},
      {"through a nested loop",
       ModelOf({{10, kLoop, {11, 20}}, {11, kSegment, {}}, {20, kLoop, {21, 10}}, {21, kSegment, {}}}), {10}, 10},
      {"through an unordered group",
       ModelOf({{30, kAll, {31, 40}}, {31, kSegment, {}}, {40, kLoop, {41, 30}}, {41, kSegment, {}}}), {30}, 30},
      {"an unordered group in itself", ModelOf({{30, kAll, {31, 30}}, {31, kSegment, {}}}), {30}, 30},
      {"deeper down, below a sound loop",
       ModelOf({{10, kLoop, {11, 20}}, {11, kSegment, {}}, {20, kLoop, {21, 30}}, {21, kSegment, {}},
                {30, kLoop, {31, 20}}, {31, kSegment, {}}}),
       {10}, 20},
      // Two loops of one group, a segment listed twice, a sibling listed by
      // two loops: no loop inside itself.
      {"a shared group",
       ModelOf({{10, kLoop, {11}, 77}, {20, kLoop, {}, 77}, {11, kSegment, {}}}), {10, 20}, std::nullopt},
      {"repeated members", ModelOf({{10, kLoop, {11, 11, 12}}, {11, kSegment, {}}, {12, kSegment, {}}}), {10, 10},
       std::nullopt},
      {"a loop listed by two loops",
       ModelOf({{10, kLoop, {11, 30}}, {20, kLoop, {11, 30}}, {30, kLoop, {11}}, {11, kSegment, {}}}), {10, 20},
       std::nullopt},
      // What matching reports itself.
      {"missing terms and groups", ModelOf({{10, kLoop, {11, 99}}, {11, kLoop, {}}}), {10, 98}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindSelfListingLoop(c.model, c.top), c.found);
  }
}

TEST(FindSelfListingLoop, WalksDeepNestingWithoutRecursion) {
  constexpr std::int32_t kDepth = 200000;
  FSet model;
  for (std::int32_t level = 0; level < kDepth; ++level) {
    Term loop;
    loop.O = 2 * level + 10;
    loop.T = TermType::Loop;
    loop.Id = loop.O;
    model.Terms.Put(loop.O, loop);
    std::vector<std::int32_t> members{1};
    if (level + 1 < kDepth) members.push_back(loop.O + 2);
    model.Groups.Put(loop.Id, Group{"L", members});
  }
  const std::vector<std::int32_t> top{10};
  EXPECT_EQ(FindSelfListingLoop(model, top), std::nullopt);
  // Closed at the bottom: the innermost loop lists the outermost.
  model.Groups.Find(2 * (kDepth - 1) + 10)->S.push_back(10);
  EXPECT_EQ(FindSelfListingLoop(model, top), 10);
}

}  // namespace
}  // namespace x12
