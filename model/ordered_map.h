// Hash map that keeps its entries in the order they were first added: the
// model's tables, whose order merging relies on. Entries live in one vector
// (no node per entry); an open-addressing index finds them by key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace x12 {

// Hash of the 32-bit keys of the model: ids of real models are hash-like,
// ordinals dense; a finalizer spreads both over the index.
struct IntKeyHash {
  std::size_t operator()(std::int32_t key) const noexcept {
    std::uint64_t x = static_cast<std::uint32_t>(key);
    x ^= x >> 16;
    x *= 0x45d9f3bu;
    x ^= x >> 16;
    x *= 0x45d9f3bu;
    x ^= x >> 16;
    return static_cast<std::size_t>(x);
  }
};

struct TextKeyHash {
  std::size_t operator()(std::string_view key) const noexcept {
    return std::hash<std::string_view>{}(key);
  }
};

template <class K>
struct DefaultKeyHash;
template <>
struct DefaultKeyHash<std::int32_t> : IntKeyHash {};
template <>
struct DefaultKeyHash<std::string> : TextKeyHash {};

template <class K, class V, class Hash = DefaultKeyHash<K>>
class OrderedMap {
 public:
  struct Entry {
    K Key;
    V Value;
  };

  OrderedMap() = default;
  explicit OrderedMap(std::size_t capacity) { Reserve(capacity); }

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }

  auto begin() noexcept { return entries_.begin(); }
  auto end() noexcept { return entries_.end(); }
  auto begin() const noexcept { return entries_.begin(); }
  auto end() const noexcept { return entries_.end(); }
  std::span<Entry> Entries() noexcept { return entries_; }
  std::span<const Entry> Entries() const noexcept { return entries_; }

  template <class Q>
  const V* Find(const Q& key) const noexcept {
    const std::uint32_t slot = FindSlot(key);
    return slot_value(slot);
  }
  template <class Q>
  V* Find(const Q& key) noexcept {
    return const_cast<V*>(std::as_const(*this).Find(key));
  }
  template <class Q>
  bool Contains(const Q& key) const noexcept {
    return Find(key) != nullptr;
  }

  // Adds the entry unless the key is present; the existing entry wins.
  // Gives the value now stored and whether it was added.
  std::pair<V*, bool> TryAdd(K key, V value) {
    if (V* existing = Find(key)) return {existing, false};
    return {&Append(std::move(key), std::move(value)), true};
  }

  // Stores the value under the key: a present key keeps its place and takes
  // the new value.
  V& Put(K key, V value) {
    if (V* existing = Find(key)) {
      *existing = std::move(value);
      return *existing;
    }
    return Append(std::move(key), std::move(value));
  }

  // The value under the key, made anew for a binder to fill in place: a
  // present key keeps its place and its value is reset.
  V& Renew(K key) {
    if (V* existing = Find(key)) {
      *existing = V{};
      return *existing;
    }
    return Append(std::move(key), V{});
  }

  // Adds every entry of from whose key this map lacks, after this map's own
  // and in from's order, each value passed through adjust first: what
  // TryAdd of each would give. When from is the larger (a message model
  // merged into the envelope model), its entries stay where they are and
  // this map's few go before them, instead of copying the many over.
  // Leaves from empty.
  template <class Adjust>
  void AddMissing(OrderedMap&& from, Adjust&& adjust) {
    if (from.size() <= size()) {
      Reserve(size() + from.size());
      for (Entry& entry : from.entries_) {
        if (Contains(entry.Key)) continue;
        adjust(entry.Value);
        Append(std::move(entry.Key), std::move(entry.Value));
      }
    } else {
      std::vector<Entry> entries = std::move(from.entries_);
      std::erase_if(entries, [&](const Entry& entry) { return Contains(entry.Key); });
      for (Entry& entry : entries) adjust(entry.Value);
      entries.insert(entries.begin(), std::make_move_iterator(entries_.begin()),
                     std::make_move_iterator(entries_.end()));
      entries_ = std::move(entries);
      Rehash(IndexSizeFor(entries_.size()));
    }
    from.Clear();
  }

  void Reserve(std::size_t capacity) {
    entries_.reserve(capacity);
    if (IndexSizeFor(capacity) > slots_.size()) Rehash(IndexSizeFor(capacity));
  }

  void Clear() noexcept {
    entries_.clear();
    slots_.clear();
  }

 private:
  static std::size_t IndexSizeFor(std::size_t count) {
    std::size_t size = 8;
    while (size < count * 2) size *= 2;  // load factor at most one half
    return size;
  }

  const V* slot_value(std::uint32_t slot) const noexcept {
    return slot == 0 ? nullptr : &entries_[slot - 1].Value;
  }

  template <class Q>
  std::uint32_t FindSlot(const Q& key) const noexcept {
    if (slots_.empty()) return 0;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash{}(key) & mask;; i = (i + 1) & mask) {
      const std::uint32_t slot = slots_[i];
      if (slot == 0) return 0;
      if (entries_[slot - 1].Key == key) return slot;
    }
  }

  V& Append(K key, V value) {
    if ((entries_.size() + 1) * 2 > slots_.size()) Rehash(IndexSizeFor(entries_.size() + 1));
    entries_.push_back(Entry{std::move(key), std::move(value)});
    Place(static_cast<std::uint32_t>(entries_.size()));
    return entries_.back().Value;
  }

  void Place(std::uint32_t slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Hash{}(entries_[slot - 1].Key) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }

  void Rehash(std::size_t size) {
    slots_.assign(size, 0);
    for (std::uint32_t n = 1; n <= entries_.size(); ++n) Place(n);
  }

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // 0 = free, else entry index + 1
};

}  // namespace x12
