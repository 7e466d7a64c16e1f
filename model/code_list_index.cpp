#include "model/code_list_index.h"

#include <algorithm>

#include "model/segment_helper.h"
#include "model/unicode_text.h"

namespace x12 {
namespace {

inline char AsciiUpper(char c) noexcept { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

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
  std::vector<std::uint64_t> keys;
  keys.reserve(runs);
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
    if (packable) {
      const std::uint64_t key = Key(std::string_view(upper, length));
      if (key != kNoKey) keys.push_back(key);  // a comma-free ASCII run always has one; kept safe regardless
    }
  }

  // Half full or less, so that a key nearly always lies in its first slot.
  std::size_t size = 8;
  while (size < runs * 2) size *= 2;
  // Bits where they take no more than twice the words the slots would (a
  // list of some hundred three-byte codes then touches fewer lines than
  // its slots, a handful of them stays in one or two lines of slots), or no
  // more than all codes of one or two bytes do (three cache lines).
  const std::size_t words = CodeBits::WordsFor(keys);
  if (words <= std::max(2 * size, CodeBits::kShortWords)) {
    bits_ = true;
    slots_.assign(words, 0);
    extent_ = static_cast<std::uint32_t>(words);
    CodeBits::Set(keys, slots_.data());
    return;
  }
  slots_.assign(size, kNoKey);
  extent_ = static_cast<std::uint32_t>(size - 1);
  for (const std::uint64_t key : keys) Insert(key);
}

void CodeListIndex::Insert(std::uint64_t key) {
  for (std::uint32_t at = Home(key, extent_);; at = (at + 1) & extent_) {
    if (slots_[at] == key) return;
    if (slots_[at] == kNoKey) {
      slots_[at] = key;
      return;
    }
  }
}

bool CodeListIndex::Search(std::string_view value) const noexcept { return SegmentHelper::ContainsCode(list_, value); }

}  // namespace x12
