#include "model/text_store.h"

#include <algorithm>
#include <cstring>

namespace x12 {
namespace {

// Blocks grow from small (the envelope model's texts are about 1.5 KB) to
// a size that holds a large model's texts in a few of them.
constexpr std::size_t kFirstBlock = 2 * 1024;
constexpr std::size_t kLargestBlock = 64 * 1024;

}  // namespace

ModelText TextStore::Keep(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > left_) {
    next_ = next_ == 0 ? kFirstBlock : std::min(next_ * 2, kLargestBlock);
    const std::size_t size = std::max(next_, text.size());
    blocks_.emplace_back(new char[size]);
    free_ = blocks_.back().get();
    left_ = size;
  }
  char* const at = free_;
  std::memcpy(at, text.data(), text.size());
  free_ += text.size();
  left_ -= text.size();
  return ModelText(std::string_view(at, text.size()));
}

void TextStore::Take(TextStore& other) {
  blocks_.insert(blocks_.end(), other.blocks_.begin(), other.blocks_.end());
}

}  // namespace x12
