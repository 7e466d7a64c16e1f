#include "model/term_table.h"

#include <algorithm>

namespace x12 {

std::pair<Term*, bool> TermTable::TryAdd(std::int32_t key, Term term) {
  if (Term* existing = Find(key)) return {existing, false};
  return {&Append(key, std::move(term)), true};
}

Term& TermTable::Put(std::int32_t key, Term term) {
  if (Term* existing = Find(key)) {
    *existing = std::move(term);
    return *existing;
  }
  return Append(key, std::move(term));
}

Term& TermTable::Renew(std::int32_t key) {
  if (Term* existing = Find(key)) {
    *existing = Term{};
    return *existing;
  }
  return Append(key, Term{});
}

void TermTable::AddMissing(TermTable&& from) {
  if (from.size() <= size()) {
    Reserve(size() + from.size());
    for (Entry& entry : from.entries_) TryAdd(entry.Key, entry.Value);
  } else {
    auto entries = std::move(from.entries_);
    std::erase_if(entries, [&](const Entry& entry) { return Contains(entry.Key); });
    entries.insert(entries.begin(), entries_.begin(), entries_.end());
    entries_ = std::move(entries);
    Reindex();
  }
  from.Clear();
}

// The index of the entries as they stand, sized as Append would keep it.
void TermTable::Reindex() {
  direct_.clear();
  sparse_.Clear();
  const std::size_t limit = 2 * entries_.size() + 256;
  std::size_t size = 0;
  for (const Entry& entry : entries_) {
    const auto k = static_cast<std::uint32_t>(entry.Key);
    if (k < limit) size = std::max<std::size_t>(size, std::size_t{k} + 1);
  }
  direct_.assign(size, 0);
  for (std::size_t n = 0; n < entries_.size(); ++n) {
    const auto k = static_cast<std::uint32_t>(entries_[n].Key);
    const auto slot = static_cast<std::uint32_t>(n + 1);
    if (k < size)
      direct_[k] = slot;
    else
      sparse_.Put(entries_[n].Key, slot);
  }
}

void TermTable::Clear() noexcept {
  entries_.clear();
  direct_.clear();
  sparse_.Clear();
}

Term& TermTable::Append(std::int32_t key, Term&& term) {
  entries_.push_back(Entry{key, std::move(term)});
  const auto slot = static_cast<std::uint32_t>(entries_.size());
  const auto k = static_cast<std::uint32_t>(key);
  // The direct index holds at most about twice as many slots as there are
  // terms, and grows by doubling so that moving keys over stays rare.
  if (k >= direct_.size()) {
    const std::size_t limit = 2 * entries_.size() + 256;
    const std::size_t size = std::max<std::size_t>(std::size_t{k} + 1, 2 * direct_.size());
    if (size <= limit) GrowDirect(size);
  }
  if (k < direct_.size())
    direct_[k] = slot;
  else
    sparse_.Put(key, slot);
  return entries_.back().Value;
}

void TermTable::GrowDirect(std::size_t size) {
  direct_.resize(size, 0);
  if (sparse_.empty()) return;
  // Keys that the larger index now covers move over from the hash index.
  OrderedMap<std::int32_t, std::uint32_t> rest;
  for (const auto& e : sparse_) {
    const auto k = static_cast<std::uint32_t>(e.Key);
    if (k < direct_.size())
      direct_[k] = e.Value;
    else
      rest.Put(e.Key, e.Value);
  }
  sparse_ = std::move(rest);
}

}  // namespace x12
