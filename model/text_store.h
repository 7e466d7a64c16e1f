// The bytes of a model's texts (its terms' names and repeats): copied into
// a few blocks as the model is bound, instead of one allocation per text.
// A merge hands a model's blocks on with its terms; copies of a model share
// them. Only the models holding a block keep it.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "model/model_text.h"

namespace x12 {

class TextStore {
 public:
  TextStore() = default;
  // A copy shares the blocks but adds its own texts to a block of its own.
  TextStore(const TextStore& other) : blocks_(other.blocks_) {}
  TextStore& operator=(const TextStore& other) {
    if (this != &other) {
      blocks_ = other.blocks_;
      free_ = nullptr;
      left_ = 0;
    }
    return *this;
  }
  TextStore(TextStore&& other) noexcept
      : blocks_(std::move(other.blocks_)),
        free_(std::exchange(other.free_, nullptr)),
        left_(std::exchange(other.left_, 0)) {}
  TextStore& operator=(TextStore&& other) noexcept {
    blocks_ = std::move(other.blocks_);
    free_ = std::exchange(other.free_, nullptr);
    left_ = std::exchange(other.left_, 0);
    return *this;
  }

  // A copy of the text, kept as long as this store or one it is handed to.
  ModelText Keep(std::string_view text);
  // Keeps other's blocks too, so that texts moved from it stay valid.
  void Take(TextStore& other);

 private:
  std::vector<std::shared_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
};

}  // namespace x12
