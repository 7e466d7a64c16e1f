// A shared pointer that threads load and replace whole, without the process
// lock: whoever loaded an object keeps it alive until done with it. A small
// mutex of its own guards only the copy of the pointer (the standard
// library's atomic shared pointer is not race-free under ThreadSanitizer in
// this toolchain); objects are released outside it.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace x12 {

template <class T>
class SharedSlot {
 public:
  std::shared_ptr<T> load() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return value_;
  }

  void store(std::shared_ptr<T> value) { exchange(std::move(value)); }

  std::shared_ptr<T> exchange(std::shared_ptr<T> value) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      value_.swap(value);
    }
    return value;  // the old object, released by the caller outside the lock
  }

  // Replaces the value only while it is still `expected`; otherwise
  // `expected` becomes the current value.
  bool compare_exchange_strong(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
    std::shared_ptr<T> old;
    std::lock_guard<std::mutex> guard(mutex_);
    if (value_ != expected) {
      expected = value_;
      return false;
    }
    old = std::move(value_);
    value_ = std::move(desired);
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<T> value_;
};

}  // namespace x12
