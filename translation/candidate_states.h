// The candidate lists a parse state has met, each kept once: for each, the
// positions worth trying for a segment of a given tag, the list that a match
// at a position leads to, and the answers already given for the identifying
// values met. A segment whose tag and values were seen in the same list
// before then costs a lookup instead of a match, and no splice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace x12 {

class CandidateStates {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // A transition or an answer not worked out yet.
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFEu;
  // The tag key of a candidate that has to be tried whatever the tag. No
  // tag packs to it.
  static constexpr std::uint32_t kAnyTag = 0xFFFFFFFFu;
  // Lists longer than this, and lists met once the tables hold this many
  // entries in all, are not kept: a hostile model could make them grow
  // with the square of its size. Their segments take the walk.
  static constexpr std::size_t kMaxList = 4096;
  static constexpr std::size_t kMaxEntries = std::size_t{1} << 20;
  // At most this many answers are kept; values met after that are matched.
  static constexpr std::size_t kMaxAnswers = std::size_t{1} << 16;

  // Forgets every list (the model they were learnt from changed) and makes
  // room, at a merge, for the first few of about this many lists.
  void Reset(std::size_t states);

  // The state of this list, kept now if it is new; kNone when it is not kept.
  std::uint32_t Find(std::span<const std::int32_t> list);
  // Whether the state's list is this one.
  bool Holds(std::uint32_t state, std::span<const std::int32_t> list) const noexcept;
  std::span<const std::int32_t> List(std::uint32_t state) const noexcept {
    const State& s = states_[state];
    return {lists_.data() + s.List, s.Size};
  }

  // The positions of a state's list to try for one tag.
  struct Run {
    std::span<const std::uint32_t> Positions;
    // Of the state's own candidates of the tag; kNone for the positions
    // that any tag must try (kAnyTag ones), which keep no answers.
    std::uint32_t Entry = kNone;
  };
  // The positions of the state's list whose candidate has this tag key or
  // kAnyTag, in list order. keyOf gives a candidate ordinal's tag key; it
  // is asked once per position, the first time the state is asked. False
  // when the state's index would not fit the tables.
  template <class KeyOf>
  bool Positions(std::uint32_t state, std::uint32_t tagKey, KeyOf&& keyOf, Run& out) {
    if (!states_[state].Indexed) {
      keys_.clear();
      for (const std::int32_t ordinal : List(state)) keys_.push_back(keyOf(ordinal));
      if (!Index(state)) return false;
    }
    out = Lookup(states_[state], tagKey);
    return true;
  }

  // What the caller noted of a run's entry (0 until noted).
  std::uint32_t Note(std::uint32_t entry) const noexcept { return tables_[entry].Note; }
  void SetNote(std::uint32_t entry, std::uint32_t note) noexcept { tables_[entry].Note = note; }

  // The run of the state's own candidates of a tag, for a state already
  // indexed; Entry is kNone otherwise, and for a tag none of them has.
  Run RunOf(std::uint32_t state, std::uint32_t tagKey) const noexcept {
    const State& s = states_[state];
    return s.Indexed ? Lookup(s, tagKey) : Run{};
  }

  // What matched a segment of an entry's tag whose identifying values made
  // a key: the term matched and the state its list leads to.
  struct AnswerKey {
    std::uint64_t First = 0, Second = 0;
    std::uint32_t Lengths = 0;
  };
  struct Answer {
    std::int32_t Ordinal = 0;
    std::uint32_t Next = kNone;
  };
  // None when not answered yet.
  const Answer* AnswerOf(std::uint32_t entry, const AnswerKey& key) const noexcept {
    const std::size_t mask = answers_.size() - 1;
    for (std::size_t at = HashOf(entry, key) & mask;; at = (at + 1) & mask) {
      const AnswerSlot& slot = answers_[at];
      if (slot.Entry == entry && slot.Key.First == key.First && slot.Key.Second == key.Second &&
          slot.Key.Lengths == key.Lengths)
        return &slot.Value;
      if (slot.Entry == kNone) return nullptr;
    }
  }
  void SetAnswer(std::uint32_t entry, const AnswerKey& key, const Answer& answer);
  // The answer of an entry whose values do not matter; none until set.
  const Answer* FixedAnswer(std::uint32_t entry) const noexcept {
    const Answer& fixed = tables_[entry].Fixed;
    return fixed.Next != kNone ? &fixed : nullptr;
  }
  void SetFixedAnswer(std::uint32_t entry, const Answer& answer) noexcept { tables_[entry].Fixed = answer; }

  // Where a match at the position leads: kUnknown until SetNext.
  std::uint32_t Next(std::uint32_t state, std::uint32_t position) const noexcept {
    return next_[states_[state].List + position];
  }
  void SetNext(std::uint32_t state, std::uint32_t position, std::uint32_t next) noexcept {
    next_[states_[state].List + position] = next;
  }

 private:
  struct State {
    std::uint32_t List = 0, Size = 0;  // lists_[List, List + Size), next_ alike
    bool Indexed = false;
    bool Unindexable = false;
    std::uint32_t Table = 0, Mask = 0;    // tables_[Table, Table + Mask + 1)
    std::uint32_t Any = 0, AnyCount = 0;  // positions_: the kAnyTag positions alone
    std::uint32_t SameHash = kNone;       // the next state of the same hash
  };
  struct TagEntry {
    std::uint32_t Key = kAnyTag;         // kAnyTag: empty slot
    std::uint32_t Begin = 0, Count = 0;  // in positions_
    std::uint32_t Note = 0;
    Answer Fixed;
  };
  struct HashSlot {
    std::uint64_t Hash = 0;
    std::uint32_t State = kNone;  // the first state of the hash; kNone: empty
  };
  struct AnswerSlot {
    AnswerKey Key;
    std::uint32_t Entry = kNone;  // kNone: empty
    Answer Value;
  };

  static std::uint64_t HashOf(std::span<const std::int32_t> list) noexcept;
  static std::uint64_t HashOf(std::uint32_t entry, const AnswerKey& key) noexcept {
    std::uint64_t h = (key.First ^ (static_cast<std::uint64_t>(entry) << 32 | key.Lengths)) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ key.Second) * 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
  }
  static std::uint32_t SlotOf(std::uint32_t key, std::uint32_t mask) noexcept {
    return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
  }
  std::uint32_t& HeadOf(std::uint64_t hash);
  bool Index(std::uint32_t state);
  Run Lookup(const State& state, std::uint32_t tagKey) const noexcept {
    // A table always has an empty slot.
    for (std::uint32_t at = SlotOf(tagKey, state.Mask);; at = (at + 1) & state.Mask) {
      const TagEntry& entry = tables_[state.Table + at];
      if (entry.Key == tagKey) return {{positions_.data() + entry.Begin, entry.Count}, state.Table + at};
      if (entry.Key == kAnyTag) return {{positions_.data() + state.Any, state.AnyCount}, kNone};
    }
  }
  std::size_t Entries() const noexcept { return lists_.size() + positions_.size() + tables_.size(); }

  std::vector<State> states_;
  std::vector<std::int32_t> lists_;
  std::vector<std::uint32_t> next_;
  std::vector<TagEntry> tables_;
  std::vector<std::uint32_t> positions_;
  std::vector<HashSlot> byHash_;      // open addressing by list hash
  std::vector<AnswerSlot> answers_;   // open addressing by entry and key
  std::size_t answerCount_ = 0;
  std::vector<std::uint32_t> keys_;      // scratch of Positions: the tag key at each position
  std::vector<std::uint32_t> distinct_;  // scratch of Index
};

}  // namespace x12
