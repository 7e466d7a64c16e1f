#include "model/text_store.h"

#include <algorithm>
#include <cstring>

#include "model/block_recycler.h"

namespace x12 {
namespace {

// Blocks of the size the thread's recycler keeps, so that a model's texts
// are not written into fresh pages on every bind; a large model's texts
// (about 90 KB for the 837) take a few.
constexpr std::size_t kBlock = 64 * 1024;

}  // namespace

ModelText TextStore::Keep(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > left_) {
    const std::size_t size = std::max(kBlock, text.size());
    blocks_.emplace_back(static_cast<char*>(BlockRecycler::Allocate(size)),
                         [size](char* block) { BlockRecycler::Deallocate(block, size); });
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
