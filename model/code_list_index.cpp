#include "model/code_list_index.h"

#include <cstring>

#include "model/segment_helper.h"
#include "model/unicode_text.h"

namespace x12 {
namespace {

// The key of no code: the empty one, which is never looked up.
constexpr std::uint64_t kEmpty = 0x8080808080808080ull;

inline std::uint64_t Slot(std::uint64_t key, std::uint64_t mask) noexcept {
  return ((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

inline char AsciiUpper(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The key of an ASCII text of 1 to kMaxPacked bytes without a comma,
// upper-cased; kEmpty for any other text. The bytes are read with two
// overlapping loads and looked at eight at a time.
inline std::uint64_t Pack(std::string_view text) noexcept {
  const std::size_t n = text.size();
  if (n - 1 >= CodeListIndex::kMaxPacked) return kEmpty;  // empty, or too long
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::uint64_t key;
  if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    key = head | static_cast<std::uint64_t>(tail) << (8 * (n - 4));  // the bytes both hold are equal
  } else {
    key = p[0] | (n > 1 ? static_cast<std::uint64_t>(p[1]) << 8 : 0) | (n > 2 ? static_cast<std::uint64_t>(p[2]) << 16 : 0);
  }
  if ((key & kHighs) != 0) return kEmpty;  // a byte of 0x80 and up
  // A comma is a zero byte of key ^ ','; the zero bytes past n stay non-zero.
  const std::uint64_t commas = key ^ (kOnes * ',');
  if (((commas - kOnes) & ~commas & kHighs) != 0) return kEmpty;
  // Bytes below 0x80 do not carry: the high bit tells a byte from 'a' on, and one past 'z'.
  const std::uint64_t lower = ((key + kOnes * (0x80 - 'a')) & ~(key + kOnes * (0x80 - 'z' - 1))) & kHighs;
  key -= lower >> 2;
  return n == 8 ? key : key | (kEmpty << (8 * n));
}

}  // namespace

// A value matches the list's search form ",value," only as one whole run
// between two commas: an ASCII value holds no comma, and a multi-byte
// character holds no comma byte. The run matches when each of its
// characters, decoded as the search decodes them, upper-cases to the
// value's character there; so the runs whose characters all upper-case to
// ASCII are kept in that upper-cased form.
CodeListIndex::CodeListIndex(std::string_view list) : list_(list) {
  std::size_t runs = 0;
  for (const char c : list_) runs += c == ',' ? 1 : 0;
  std::size_t size = 8;
  while (size < runs * 2) size *= 2;
  slots_.assign(size, kEmpty);
  mask_ = size - 1;

  const std::string_view text = list_;
  std::size_t comma = text.find(',');
  while (comma != std::string_view::npos) {
    const std::size_t next = text.find(',', comma + 1);
    if (next == std::string_view::npos) break;
    const std::string_view run = text.substr(comma + 1, next - comma - 1);
    comma = next;
    char upper[kMaxPacked];
    std::size_t length = 0;
    bool packable = !run.empty();
    for (std::size_t pos = 0; packable && pos < run.size();) {
      char32_t cp;
      if (static_cast<unsigned char>(run[pos]) < 0x80) {
        cp = static_cast<unsigned char>(AsciiUpper(run[pos]));
        ++pos;
      } else {
        cp = text::ToUpperInvariant(text::DecodeUtf8(run, pos));
      }
      packable = cp < 0x80 && length < kMaxPacked;
      if (packable) upper[length++] = static_cast<char>(cp);
    }
    if (packable) Insert(Pack(std::string_view(upper, length)));
  }
}

void CodeListIndex::Insert(std::uint64_t key) {
  for (std::uint64_t at = Slot(key, mask_);; at = (at + 1) & mask_) {
    if (slots_[at] == key) return;
    if (slots_[at] == kEmpty) {
      slots_[at] = key;
      return;
    }
  }
}

bool CodeListIndex::Contains(std::string_view value) const noexcept {
  const std::uint64_t key = Pack(value);
  if (key == kEmpty) return SegmentHelper::ContainsCode(list_, value);
  for (std::uint64_t at = Slot(key, mask_);; at = (at + 1) & mask_) {
    if (slots_[at] == key) return true;
    if (slots_[at] == kEmpty) return false;
  }
}

}  // namespace x12
