/*
 * Interns nestings and remembers, for a state and a segment term, the bytes to write and the state
 * that follows. Levels lie in one shared word array and written bytes in another, each found
 * through a hash table with linear probing. Both tables have a power-of-two size and stay at most
 * half full, so a probe ends at a free slot. Ids from Intern go into the states given to Add, and
 * Clear ends the meaning of both.
 */
#include "translation/transition_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace x12 {

// The depth and the skip flag enter through the seed, so the same levels with another flag start
// from another value.
std::uint64_t TransitionTable::HashOf(std::span<const std::uint64_t> levels, bool skip) noexcept {
  std::uint64_t h = 0x243F6A8885A308D3ull ^ (levels.size() << 1 | (skip ? 1 : 0));
  for (const std::uint64_t v : levels) h = (h ^ v) * 0x100000001B3ull + (h >> 29);
  return h;
}

std::uint32_t TransitionTable::Intern(std::span<const std::uint64_t> levels, bool skip) {
  const std::uint64_t hash = HashOf(levels, skip);
  if (!byHash_.empty()) {
    const std::size_t mask = byHash_.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(hash >> 20) & mask;; at = (at + 1) & mask) {
      const Head& head = byHash_[at];
      if (head.Id == kNone) break;
      if (head.Hash != hash) continue;
      const Kept& kept = nestings_[head.Id];
      if (kept.Skip == skip && kept.Size == levels.size() &&
          std::equal(levels.begin(), levels.end(), words_.begin() + kept.First))
        return head.Id;
    }
  }
  // The word limit is 2^20 / 8 = 131072. A full table still finds the nestings it has, since the
  // search comes first.
  if (nestings_.size() >= kMaxEntries || words_.size() + levels.size() > kMaxBytes / sizeof(std::uint64_t))
    return kNone;
  // Grown before the insert: 64 slots take 32 nestings, and the 33rd doubles them to 128. The
  // stored hashes are enough to place the heads again.
  if (2 * (nestings_.size() + 1) > byHash_.size()) {
    std::vector<Head> grown(std::max<std::size_t>(64, byHash_.size() * 2));
    grown.swap(byHash_);
    const std::size_t mask = byHash_.size() - 1;
    for (const Head& head : grown) {
      if (head.Id == kNone) continue;
      std::size_t at = static_cast<std::size_t>(head.Hash >> 20) & mask;
      while (byHash_[at].Id != kNone) at = (at + 1) & mask;
      byHash_[at] = head;
    }
  }
  Kept kept;
  kept.First = static_cast<std::uint32_t>(words_.size());
  kept.Size = static_cast<std::uint32_t>(levels.size());
  kept.Skip = skip;
  kept.Hash = hash;
  words_.insert(words_.end(), levels.begin(), levels.end());
  const auto id = static_cast<std::uint32_t>(nestings_.size());
  nestings_.push_back(kept);
  const std::size_t mask = byHash_.size() - 1;
  std::size_t at = static_cast<std::size_t>(hash >> 20) & mask;
  while (byHash_[at].Id != kNone) at = (at + 1) & mask;
  byHash_[at] = {hash, id};
  return id;
}

void TransitionTable::GrowTransitions() {
  std::vector<Entry> grown(std::max<std::size_t>(256, transitions_.size() * 2));
  grown.swap(transitions_);
  const std::size_t mask = transitions_.size() - 1;
  for (const Entry& entry : grown) {
    if (entry.Key == kFree) continue;
    std::size_t at = HashOf(entry.Key) & mask;
    while (transitions_[at].Key != kFree) at = (at + 1) & mask;
    transitions_[at] = entry;
  }
}

void TransitionTable::Add(std::uint32_t state, std::int32_t ordinal, std::uint32_t next, bool members,
                          std::string_view bytes, std::uint32_t plan) {
  if (transitionCount_ >= kMaxEntries || bytesUsed_ + bytes.size() > kMaxBytes) return;
  if (Find(state, ordinal) != nullptr) return;
  if (2 * (transitionCount_ + 1) > transitions_.size()) GrowTransitions();
  Entry entry;
  entry.Key = KeyOf(state, ordinal);
  entry.Value.Next = next;
  entry.Value.Bytes = static_cast<std::uint32_t>(bytesUsed_);
  entry.Value.Size = static_cast<std::uint32_t>(bytes.size());
  entry.Value.Plan = plan;
  entry.Value.Members = members;
  // The new bytes overwrite the old padding and fresh zeros follow: with 10 bytes used and 5 to
  // add, the array grows from 58 to 63. It may move here, so a view from BytesOf does not outlive
  // this.
  bytes_.resize(bytesUsed_ + bytes.size() + kPadding, 0);
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(bytesUsed_));
  bytesUsed_ += bytes.size();
  const std::size_t mask = transitions_.size() - 1;
  std::size_t at = HashOf(entry.Key) & mask;
  while (transitions_[at].Key != kFree) at = (at + 1) & mask;
  transitions_[at] = entry;
  ++transitionCount_;
}

void TransitionTable::Clear() noexcept {
  nestings_.clear();
  words_.clear();
  // Filled with free slots rather than emptied, which keeps the grown sizes. Ids start again at 0.
  std::fill(byHash_.begin(), byHash_.end(), Head{});
  std::fill(transitions_.begin(), transitions_.end(), Entry{});
  transitionCount_ = 0;
  bytes_.clear();
  bytesUsed_ = 0;
}

void TransitionTable::Reserve() {
  constexpr std::size_t kNestings = 256, kTransitions = 512;
  nestings_.reserve(kNestings);
  words_.reserve(kNestings * 16);
  bytes_.reserve(kTransitions * 32);
  // By the half-full rule these sizes take 256 nestings and 512 transitions without a rehash.
  // Enlarging wipes the slots, so this is for an empty table.
  if (byHash_.size() < 2 * kNestings) byHash_.assign(2 * kNestings, Head{});
  if (transitions_.size() < 2 * kTransitions) transitions_.assign(2 * kTransitions, Entry{});
}

void TransitionTable::swap(TransitionTable& other) noexcept {
  nestings_.swap(other.nestings_);
  words_.swap(other.words_);
  byHash_.swap(other.byHash_);
  transitions_.swap(other.transitions_);
  std::swap(transitionCount_, other.transitionCount_);
  bytes_.swap(other.bytes_);
  std::swap(bytesUsed_, other.bytesUsed_);
}

}  // namespace x12
