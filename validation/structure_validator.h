// The checks that run once the input is done: the header and trailer checks
// of every interchange, group and transaction set, duplicate control
// numbers, and every complete set's loops and segments against its model.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/fset.h"
#include "translation/parse_set.h"
#include "validation/validate_options.h"

namespace x12 {

class ValidationSet;

class StructureValidator {
 public:
  StructureValidator(ValidationSet& set, const ValidateOptions& options) noexcept;

  // The whole pass over the set's context tree and the parse's segment map.
  void ValidateStructure(const ParseSet& parseSet);
  // The occurrence checks of one transaction set: the entries of the
  // parse's segment map from its ST to its SE. A set whose segment indexes
  // do not follow one another (a segment the parse did not match lies
  // inside) gets no occurrence check: its records would name the wrong
  // segments.
  void ValidateMessage(std::span<const SegmentOrdinal> segments, const Message& message, const ParseSet& parseSet);

 private:
  struct Plan;
  // Terms still to examine against a slice of the set's segments; or, for
  // Instances, the instances of a loop over the slice, handed out last first
  // so that the stack holds one entry for all of them.
  struct Frame {
    std::span<const std::int32_t> Children;  // a list of the model, or of sorted_
    Plan* Packed = nullptr;                   // Children's plan; none for a list of sorted_
    std::size_t Begin = 0;                   // the slice [Begin, End) of the set
    std::size_t End = 0;
    // Frames in a row over the same slice: only a model whose loops contain
    // themselves lets it pass the number of terms.
    std::size_t Repeats = 0;
    bool Instances = false;
    std::int32_t Trigger = 0;  // of the loop, for Instances
    bool Reordered = false;    // Children is one of sorted_, not a list of the model
  };
  // An unordered group's member starts: in member order, and sorted.
  struct GroupStarts {
    std::vector<std::int32_t> InOrder;
    std::vector<std::int32_t> Sorted;
  };
  // Sorted start ordinals, asked of nearly every segment of a loop's
  // extent: a bit per ordinal when they are few and not negative.
  class OrdinalSet {
   public:
    void Assign(std::vector<std::int32_t> sorted, bool withBits);
    bool Empty() const noexcept { return sorted_.empty(); }
    bool Contains(std::int32_t ordinal) const noexcept {
      if (bits_.empty()) return std::binary_search(sorted_.begin(), sorted_.end(), ordinal);
      const auto at = static_cast<std::uint32_t>(ordinal);
      return at / 64 < bits_.size() && (bits_[at / 64] >> (at % 64) & 1u) != 0;
    }

   private:
    std::vector<std::int32_t> sorted_;
    std::vector<std::uint64_t> bits_;
  };
  // What the walk reads of one child of a list, looked up once per pass.
  struct Step {
    const Term* Child = nullptr;
    const Group* Members = nullptr;  // of a loop or an unordered group
    std::int32_t Max = 0;            // SegmentHelper::GetMax of the term
    // Learnt when first needed, as for a list without a plan.
    bool InnerKnown = false;
    Plan* Inner = nullptr;  // Members->S's plan
    const OrdinalSet* Following = nullptr;
    const GroupStarts* Starts = nullptr;
  };
  // A list of the model whose terms (and groups) were all found. Keys tell
  // the children Examine passes over: an optional segment's key is its
  // ordinal, an optional loop's its trigger's, any other child's kStop.
  struct Plan {
    std::vector<std::int64_t> Keys;
    std::vector<Step> Steps;
  };
  static constexpr std::int64_t kStop = std::numeric_limits<std::int64_t>::min();
  static constexpr std::int64_t kNoSegment = std::numeric_limits<std::int64_t>::max();

  // The occurrence checks over setOrdinals_, whose first segment has the index.
  void Walk(std::int32_t firstIndex, const Message& message, const FSet& model);
  // The last instance of an Instances frame, the others left on the stack.
  Frame LastInstance(const Frame& instances);
  void Examine(Frame& frame);
  // Examine over a frame's plan, and for a list without one.
  void ExaminePlanned(Frame& frame);
  void ExamineEach(Frame& frame);
  // One child; step: its plan's step, none for a list without a plan.
  void Dispatch(Frame& frame, std::size_t child, std::int32_t ordinal, const Term& term, bool& handedWhole,
                Step* step);
  void SegmentStep(Frame& frame, std::int32_t ordinal, const Term& term, std::int32_t missingAt,
                   const Step* step);
  void LoopStep(Frame& frame, std::size_t child, const Term& term, bool& handedWhole, std::int32_t missingAt,
                Step* step);
  void AllStep(Frame& frame, std::size_t child, const Term& term, bool& handedWhole, std::int32_t missingAt,
               Step* step);
  // Where the extent of the term at `child` ends; takes it out of the
  // frame's slice unless it is all of it (handedWhole then).
  std::size_t TakeExtent(Frame& frame, std::size_t child, bool& handedWhole, Step* step);
  void Push(std::span<const std::int32_t> children, Plan* plan, std::size_t begin, std::size_t end);
  // An extent of one segment is one frame, whatever the term; false for a longer one.
  bool PushSingle(std::span<const std::int32_t> children, Plan* plan, std::size_t begin, std::size_t end);
  // One occurrence of an unordered group: its members met first, in the
  // order met, then the others.
  void PushOccurrence(std::span<const std::int32_t> members, Plan* plan, std::size_t begin, std::size_t end);
  // The plan of a list of the model, made on first asking; none when one of
  // its terms or groups cannot be found, so that the list is walked as it
  // is and fails where it would.
  Plan* PlanOf(std::span<const std::int32_t> children);
  // The plan of a group's members, kept in its step when it has one.
  Plan* InnerOf(const Group& group, Step* step);
  void Consume(std::size_t begin, std::size_t end) noexcept;
  bool AtLimit() const noexcept;

  ValidationSet& set_;
  const ValidateOptions& options_;

  // The walk of one set; the buffers keep their capacity from set to set.
  const FSet* model_ = nullptr;
  // The set's segments: their ordinals, out of the parse's map, and the
  // index of the first (the indexes follow one another).
  std::vector<std::int32_t> setOrdinals_;
  std::span<const std::int32_t> ordinals_;
  std::int32_t firstIndex_ = 0;
  std::int32_t IndexAt(std::size_t position) const noexcept {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(firstIndex_) + static_cast<std::int64_t>(position));
  }
  std::vector<Frame> stack_;
  std::vector<std::vector<std::int32_t>> sorted_;  // member lists of the group occurrences reordered
  std::vector<std::uint8_t> consumed_;  // taken by a segment step
  // A segment term's maximum, read from its text once per pass; the model
  // does not change while the pass runs.
  std::int32_t MaxOf(std::int32_t ordinal, const Term& term);
  static constexpr std::size_t kMaxKeptOrdinals = 1u << 16;
  static constexpr std::int32_t kUnread = std::numeric_limits<std::int32_t>::min();
  std::vector<std::int32_t> maxes_;  // by ordinal
  std::size_t consumedCount_ = 0;
  std::int32_t last_ = 0;
  // The frame being examined, as it was popped.
  std::size_t poppedBegin_ = 0;
  std::size_t poppedEnd_ = 0;
  std::size_t poppedRepeats_ = 0;
  // The start ordinals of the children after one, sorted; learnt once per
  // place in a list of the model (keyed by the child's entry), and for a
  // reordered list each time.
  const OrdinalSet& Following(const Frame& frame, std::size_t child);
  const GroupStarts& StartsOf(const Group& group);
  std::unordered_map<const std::int32_t*, OrdinalSet> following_;
  OrdinalSet reorderedFollowing_;
  // Keyed by the list's data; none for a list that has none.
  std::unordered_map<const std::int32_t*, std::unique_ptr<Plan>> plans_;
  std::unordered_map<const std::int32_t*, GroupStarts> groupStarts_;  // keyed by the group's S
  const GroupStarts* starts_ = nullptr;  // of the unordered group being cut into occurrences
  std::vector<std::int32_t> seenOrder_;  // member starts of one occurrence, first met first
  std::unordered_set<std::int32_t> seen_;
};

}  // namespace x12
