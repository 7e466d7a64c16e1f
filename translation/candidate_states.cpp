/*
 * Gives each distinct list of numbers a small id, so that equal lists are stored once and work
 * done for a list can be kept under its id. Find looks a list up by hash and appends it when it is
 * new, Index builds a per-tag table for one state from keys_, and SetAnswer stores results in a
 * hash table of its own. States refer to the shared vectors by offset, so those may reallocate as
 * they grow.
 */
#include "translation/candidate_states.h"

#include <algorithm>
#include <cstring>

namespace x12 {
namespace {

constexpr std::size_t kFirstAnswerSlots = 256;
constexpr std::size_t kFirstStates = 64;

}  // namespace

void CandidateStates::Reset(std::size_t states) {
  states_.clear();
  lists_.clear();
  next_.clear();
  tables_.clear();
  positions_.clear();
  answers_.assign(kFirstAnswerSlots, AnswerSlot{});
  answerCount_ = 0;
  // Room for the lists a small input meets; the tables grow (each lookup
  // grows its own) as a larger one meets more. Sized to the model, they
  // would be zero-filled and faulted in on every call for a few lists used.
  states = std::min(states, kFirstStates);
  // Doubling from 16 keeps the size a power of two, which the masks in HeadOf need: 10 states give
  // 32 slots, 64 or more give 128.
  std::size_t slots = 16;
  while (slots < 2 * states) slots *= 2;
  byHash_.assign(slots, HashSlot{});
  states_.reserve(states);
  // Lists are a few dozen candidates long.
  lists_.reserve(states * 32);
  next_.reserve(states * 32);
  positions_.reserve(states * 32);
  tables_.reserve(states * 16);
}

std::uint64_t CandidateStates::HashOf(std::span<const std::int32_t> list) noexcept {
  std::uint64_t h = 0x243F6A8885A308D3ull ^ list.size();
  for (const std::int32_t v : list) h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001B3ull + (h >> 29);
  return h;
}

// Settles what a hash cannot: two different lists may share one, so Find tests each state of the
// chain. Comparing sizes first keeps memcmp within the stored list.
bool CandidateStates::Holds(std::uint32_t state, std::span<const std::int32_t> list) const noexcept {
  const State& s = states_[state];
  return s.Size == list.size() && std::memcmp(lists_.data() + s.List, list.data(), list.size_bytes()) == 0;
}

std::uint32_t& CandidateStates::HeadOf(std::uint64_t hash) {
  // At most half the slots are in use, so a probe always meets a free one: with 128 slots, the
  // call made when 64 states exist doubles them.
  if (2 * (states_.size() + 1) > byHash_.size()) {
    // Grow, placing every head again.
    std::vector<HashSlot> old(byHash_.size() * 2, HashSlot{});
    old.swap(byHash_);
    // Only heads move; the chains behind them link states by id and stay as they are.
    for (const HashSlot& slot : old)
      if (slot.State != kNone) HeadOf(slot.Hash) = slot.State;
  }
  const std::size_t mask = byHash_.size() - 1;
  for (std::size_t at = static_cast<std::size_t>(hash >> 32) & mask;; at = (at + 1) & mask) {
    HashSlot& slot = byHash_[at];
    // The slot still counts as free until the caller stores an id through the returned reference,
    // so a Find that gives up leaves nothing behind. The next growth invalidates that reference.
    if (slot.State == kNone) slot.Hash = hash;
    if (slot.Hash == hash) return slot.State;
  }
}

std::uint32_t CandidateStates::Find(std::span<const std::int32_t> list) {
  if (list.empty() || list.size() > kMaxList) return kNone;
  const std::uint64_t hash = HashOf(list);
  std::uint32_t& head = HeadOf(hash);
  for (std::uint32_t at = head; at != kNone; at = states_[at].SameHash)
    if (Holds(at, list)) return at;
  // Tested after the search, so lists already stored are still found when there is no room for new
  // ones.
  if (Entries() + list.size() > kMaxEntries) return kNone;
  State state;
  state.List = static_cast<std::uint32_t>(lists_.size());
  state.Size = static_cast<std::uint32_t>(list.size());
  state.SameHash = head;
  lists_.insert(lists_.end(), list.begin(), list.end());
  // Keeps next_ parallel to lists_, one entry per candidate.
  next_.resize(lists_.size(), kUnknown);
  states_.push_back(state);
  head = static_cast<std::uint32_t>(states_.size() - 1);
  return head;
}

// keys_ holds the tag key of each position. Each tag of the list gets the
// positions of its own candidates and of the kAnyTag ones, merged in order.
bool CandidateStates::Index(std::uint32_t id) {
  if (states_[id].Unindexable) return false;
  distinct_.clear();
  std::size_t any = 0;
  for (const std::uint32_t key : keys_) {
    if (key == kAnyTag)
      ++any;
    else
      distinct_.push_back(key);
  }
  std::sort(distinct_.begin(), distinct_.end());
  distinct_.erase(std::unique(distinct_.begin(), distinct_.end()), distinct_.end());
  const std::size_t tags = distinct_.size();
  // More slots than twice the tags leaves a free one to end each probe: 3 tags take 8 slots, none
  // take 1.
  std::size_t slots = 1;
  while (slots <= 2 * tags) slots *= 2;
  // For keys A, any, B, A this is 4 + 2 * 1 = 6: the any list {1}, A's run {0, 1, 3} and B's {1,
  // 2}.
  const std::size_t positions = keys_.size() + tags * any;
  if (Entries() + slots + positions > kMaxEntries) {
    // Remembered, so that later calls return at once.
    states_[id].Unindexable = true;
    return false;
  }

  State& state = states_[id];
  state.Table = static_cast<std::uint32_t>(tables_.size());
  state.Mask = static_cast<std::uint32_t>(slots - 1);
  tables_.resize(tables_.size() + slots);
  state.Any = static_cast<std::uint32_t>(positions_.size());
  state.AnyCount = static_cast<std::uint32_t>(any);
  for (std::uint32_t i = 0; i < keys_.size(); ++i)
    if (keys_[i] == kAnyTag) positions_.push_back(i);
  // Gives the key's entry, or the free slot where it belongs; kAnyTag marks a free slot and so is
  // never looked up here.
  const auto entryOf = [&](std::uint32_t key) -> TagEntry& {
    std::uint32_t at = SlotOf(key, state.Mask);
    while (tables_[state.Table + at].Key != key && tables_[state.Table + at].Key != kAnyTag)
      at = (at + 1) & state.Mask;
    return tables_[state.Table + at];
  };
  for (const std::uint32_t key : distinct_) entryOf(key).Key = key;
  // Each tag's run is laid out whole, then filled in list order.
  for (const std::uint32_t key : keys_)
    if (key != kAnyTag) ++entryOf(key).Count;
  const std::span<TagEntry> table(tables_.data() + state.Table, slots);
  std::size_t begin = positions_.size();
  for (TagEntry& entry : table) {
    if (entry.Key == kAnyTag) continue;
    entry.Begin = static_cast<std::uint32_t>(begin);
    begin += entry.Count + any;
    // Count has served as the tally that sizes the run; from here it is the fill cursor and ends
    // as the run's full length.
    entry.Count = 0;
  }
  positions_.resize(begin);
  for (std::uint32_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] != kAnyTag) {
      TagEntry& entry = entryOf(keys_[i]);
      positions_[entry.Begin + entry.Count++] = i;
      continue;
    }
    // Going through positions in rising order and adding this one to every run keeps each run
    // sorted without a merge.
    for (TagEntry& entry : table)
      if (entry.Key != kAnyTag) positions_[entry.Begin + entry.Count++] = i;
  }
  state.Indexed = true;
  return true;
}

void CandidateStates::SetAnswer(std::uint32_t entry, const AnswerKey& key, const Answer& answer) {
  // At the limit even a new value for a stored key is dropped.
  if (answerCount_ >= kMaxAnswers) return;
  if (2 * (answerCount_ + 1) > answers_.size()) {
    std::vector<AnswerSlot> old(answers_.size() * 2, AnswerSlot{});
    old.swap(answers_);
    // The count is rebuilt as the old answers are inserted again; the doubled table has room for
    // them, so these calls do not grow it.
    answerCount_ = 0;
    for (const AnswerSlot& slot : old)
      if (slot.Entry != kNone) SetAnswer(slot.Entry, slot.Key, slot.Value);
  }
  const std::size_t mask = answers_.size() - 1;
  for (std::size_t at = HashOf(entry, key) & mask;; at = (at + 1) & mask) {
    AnswerSlot& slot = answers_[at];
    if (slot.Entry == kNone) {
      slot = AnswerSlot{key, entry, answer};
      ++answerCount_;
      return;
    }
    if (slot.Entry == entry && slot.Key.First == key.First && slot.Key.Second == key.Second &&
        slot.Key.Lengths == key.Lengths) {
      slot.Value = answer;
      return;
    }
  }
}

}  // namespace x12
