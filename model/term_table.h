// The terms of a model keyed by ordinal. Real ordinals are small and dense,
// so they index a vector directly; keys far outside that range (a hostile
// or odd file may use any 32-bit key) go to a hash index instead, so memory
// follows the number of terms, never the largest ordinal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "model/block_recycler.h"
#include "model/ordered_map.h"
#include "model/term.h"

namespace x12 {

class TermTable {
 public:
  struct Entry {
    std::int32_t Key;
    Term Value;
  };

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  auto begin() noexcept { return entries_.begin(); }
  auto end() noexcept { return entries_.end(); }
  auto begin() const noexcept { return entries_.begin(); }
  auto end() const noexcept { return entries_.end(); }
  std::span<Entry> Entries() noexcept { return entries_; }
  std::span<const Entry> Entries() const noexcept { return entries_; }

  const Term* Find(std::int32_t key) const noexcept {
    const std::uint32_t slot = SlotOf(key);
    return slot == 0 ? nullptr : &entries_[slot - 1].Value;
  }
  Term* Find(std::int32_t key) noexcept {
    return const_cast<Term*>(std::as_const(*this).Find(key));
  }
  bool Contains(std::int32_t key) const noexcept { return SlotOf(key) != 0; }

  // Adds the term unless the key is present; the existing term wins.
  std::pair<Term*, bool> TryAdd(std::int32_t key, Term term);
  // Stores the term under the key, replacing a present one in its place.
  Term& Put(std::int32_t key, Term term);
  // The term under the key, made anew to be filled in place; a present key
  // keeps its place.
  Term& Renew(std::int32_t key);

  // Adds every entry of from whose key this table lacks, after this table's
  // own and in from's order: what TryAdd of each would give. When from is
  // the larger, its entries are taken as they are and this table's go
  // before them, one move of bytes instead of an add per term. Leaves from
  // empty.
  void AddMissing(TermTable&& from);

  void Reserve(std::size_t count) { entries_.reserve(count); }
  void Clear() noexcept;

  // Slots of the direct index (for tests: it must follow the term count).
  std::size_t DirectCapacity() const noexcept { return direct_.size(); }

 private:
  std::uint32_t SlotOf(std::int32_t key) const noexcept {
    const auto k = static_cast<std::uint32_t>(key);  // negative keys land far out
    if (k < direct_.size()) return direct_[k];
    if (sparse_.empty()) return 0;
    const std::uint32_t* slot = sparse_.Find(key);
    return slot ? *slot : 0;
  }
  Term& Append(std::int32_t key, Term&& term);
  void GrowDirect(std::size_t size);
  void Reindex();

  std::vector<Entry, RecycledAllocator<Entry>> entries_;  // insertion order
  std::vector<std::uint32_t> direct_;         // key -> entry index + 1, 0 = none
  OrderedMap<std::int32_t, std::uint32_t> sparse_;  // keys beyond direct_
};

}  // namespace x12
