// What readers learn of a model they keep under its revision, so no two
// model states may share one: not two models, not a copy and its original,
// not a model before and after Touch or a move.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "model/fset.h"

namespace x12 {
namespace {

TEST(ModelRevisionTest, NoTwoModelStatesShareARevision) {
  std::set<std::uint64_t> seen;
  const auto fresh = [&](const FSet& model) { return seen.insert(model.Revision()).second; };
  FSet a, b;
  EXPECT_TRUE(fresh(a));
  EXPECT_TRUE(fresh(b));
  EXPECT_NE(a.Revision(), 0u);  // 0 stands for "nothing learnt yet"
  a.Touch();
  EXPECT_TRUE(fresh(a));
  FSet copy(a);
  EXPECT_TRUE(fresh(copy));
  const std::uint64_t before = a.Revision();
  FSet moved(std::move(a));
  EXPECT_TRUE(fresh(moved));
  EXPECT_NE(a.Revision(), before);  // the moved-from model changed too
  EXPECT_TRUE(fresh(a));
  b = copy;
  EXPECT_TRUE(fresh(b));
  b = std::move(moved);
  EXPECT_TRUE(fresh(b));
  EXPECT_TRUE(fresh(moved));
}

}  // namespace
}  // namespace x12
