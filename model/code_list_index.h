// The codes of one code list (",00,01,"), upper-cased once, so that the
// usual search of a code list, for a short ASCII value without a comma, is
// one hash lookup instead of a walk of the list. Every other value takes the
// substring search; the answer is SegmentHelper::ContainsCode's either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace x12 {

class CodeListIndex {
 public:
  explicit CodeListIndex(std::string_view list);

  // SegmentHelper::ContainsCode(list, value).
  bool Contains(std::string_view value) const noexcept;
  std::string_view List() const noexcept { return list_; }

  // Values of at most this many bytes are looked up; longer ones searched.
  static constexpr std::size_t kMaxPacked = 8;

 private:
  void Insert(std::uint64_t key);

  std::string list_;
  // Open addressing; a key is the upper-cased code's bytes, padded with
  // 0x80 (never an ASCII byte), so codes of different lengths differ.
  std::vector<std::uint64_t> slots_;
  std::uint64_t mask_ = 0;
};

}  // namespace x12
