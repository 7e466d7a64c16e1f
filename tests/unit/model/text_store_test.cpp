#include "model/text_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "model/fset.h"
#include "model/fset_context.h"

namespace x12 {
namespace {

// A term's text never holds on to a std::string's bytes.
static_assert(!std::is_constructible_v<ModelText, std::string>);
static_assert(!std::is_constructible_v<ModelText, const std::string&>);
static_assert(!std::is_assignable_v<std::optional<ModelText>&, std::string>);
static_assert(std::is_trivially_copyable_v<Term>);

// Texts of every size, kept while the store moves, is copied or hands its
// blocks on; each stays as it was kept (ASan sees a text that outlives its block).
TEST(TextStoreTest, TextsStayWhereverTheBlocksGo) {
  std::vector<std::string> originals;
  for (std::size_t n = 0; n < 3000; ++n) originals.push_back(std::string(n % 40 + (n % 500 == 0 ? 70000 : 0), 'a' + n % 26));
  std::vector<ModelText> kept;
  TextStore merged;
  {
    TextStore store;
    for (std::size_t n = 0; n < originals.size() / 2; ++n) kept.push_back(store.Keep(originals[n]));
    TextStore moved = std::move(store);
    TextStore copy = moved;
    for (std::size_t n = originals.size() / 2; n < originals.size(); ++n)
      kept.push_back((n % 2 ? copy : moved).Keep(originals[n]));
    merged.Take(moved);
    merged.Take(copy);
  }
  for (std::size_t n = 0; n < originals.size(); ++n) ASSERT_EQ(std::string_view(kept[n]), originals[n]) << n;
  EXPECT_TRUE(merged.Keep("").empty());
}

// A bound model's names are its own: the file's bytes may go once it is bound.
TEST(TextStoreTest, ABoundModelOutlivesItsFile) {
  for (bool direct : {true, false}) {
    auto json = std::make_unique<std::string>(
        R"({"Terms":{"1":{"Id":1,"L":0,"T":5,"O":1,"P":1,"U":"M","R":">1","D":"Name_1","PId":0}}})");
    const auto model = direct ? FSetContext::FSetDirect(*json) : FSetContext::FSetChecked(*json);
    ASSERT_NE(model, nullptr);
    json->assign(json->size(), 'x');
    json.reset();
    EXPECT_EQ(model->GetTerm(1).D, "Name_1");
    EXPECT_EQ(std::string_view(model->GetTerm(1).R), ">1");
  }
}

}  // namespace
}  // namespace x12
