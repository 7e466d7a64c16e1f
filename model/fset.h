// A transaction-set model: its definitions, terms, messages and balancing
// rules, the lookups every part of the library navigates it with, and the
// matching of a segment against a candidate term. Also the built-in
// envelope model (CreateInstance) and a reader's merged model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/definitions.h"
#include "model/ordered_map.h"
#include "model/rule.h"
#include "model/separators.h"
#include "model/term.h"
#include "model/term_table.h"
#include "model/text_store.h"

namespace x12 {

class CodeListIndex;

// What FSet::TryMatch gives for one candidate. The follow-up list is First
// then Second: spans into the model's own child lists, valid until the
// model changes (the next merge), so the parse state splices them into its
// candidate list without building a list per segment.
struct MatchResult {
  bool Matched = false;
  std::int32_t Ordinal = 0;  // the matched term; the candidate's when not matched
  std::span<const std::int32_t> First;
  std::span<const std::int32_t> Second;  // only for a loop member of an unordered group
  std::size_t FollowUpCount() const noexcept { return First.size() + Second.size(); }
};

// The identifying values of one segment (the first components of its first
// three elements), cut once for all the candidates it is tried against.
struct SegmentValues {
  bool Cut = false;
  std::string_view First[3];
};

// A number that no other model state in the process has had: a new one for
// every model, every copy or move, and every Touch.
class ModelRevision {
 public:
  ModelRevision() noexcept : value_(Next()) {}
  ModelRevision(const ModelRevision&) noexcept : value_(Next()) {}
  ModelRevision(ModelRevision&& other) noexcept : value_(Next()) { other.value_ = Next(); }
  ModelRevision& operator=(const ModelRevision&) noexcept {
    value_ = Next();
    return *this;
  }
  ModelRevision& operator=(ModelRevision&& other) noexcept {
    value_ = Next();
    other.value_ = Next();
    return *this;
  }
  std::uint64_t Value() const noexcept { return value_; }
  void Renew() noexcept { value_ = Next(); }

 private:
  static std::uint64_t Next() noexcept;
  std::uint64_t value_;
};

class FSet {
 public:
  FSet();

  // What a reader learns of a model (pointers into its tables included) it
  // keeps under this revision; whoever changes the tables after binding
  // (a merge) calls Touch, so that it is learnt again.
  std::uint64_t Revision() const noexcept { return revision_.Value(); }
  void Touch() noexcept { revision_.Renew(); }
  // A value worked out from the terms by every reader part that learns the
  // model (ordinal_cache.h), kept for the revision it was worked out under.
  struct TermsMemo {
    std::uint64_t Revision = 0;  // no model has revision 0
    std::size_t Value = 0;
  };
  mutable TermsMemo SpanMemo;

  // The model file's tables, in the order the file lists their entries.
  OrderedMap<std::int32_t, Code> Codes;  // keyed by element id
  OrderedMap<std::int32_t, Element> Elements;
  OrderedMap<std::int32_t, Composite> Composites;
  OrderedMap<std::int32_t, Segment> Segments;
  OrderedMap<std::int32_t, Group> Groups;
  OrderedMap<std::string, Message> Messages;  // keyed by message key
  TermTable Terms;                            // keyed by ordinal
  TextStore Texts;                            // the bytes of the terms' texts
  std::vector<Rule> Rules;
  std::int32_t OrdinalIndex = 0;  // raises the ordinals of a model merged after this one
  std::string Format;             // never read from a file; "X12" on the envelope model

  // Envelope segments by tag (compared exactly); only the envelope model fills them.
  OrderedMap<std::string, std::int32_t> ControlHeaders;
  OrderedMap<std::string, std::int32_t> ControlTrailers;

  // A fresh envelope model of its own, bound from the built-in text, for
  // "X12" only; any other name fails with "Can't load controls for format ...".
  static std::unique_ptr<FSet> CreateInstance(std::string_view format);
  void SetX12Headers();
  // The ordinal of an envelope header or trailer segment; -1 and false when none.
  bool TryGetFromControls(std::string_view tag, std::int32_t& ordinal) const noexcept;

  // Lookups: each fails with std::runtime_error naming what it missed.
  const Term& GetTerm(std::int32_t ordinal) const;
  const Element& GetElement(std::int32_t id) const;
  const Composite& GetComposite(std::int32_t id) const;
  const Segment& GetSegment(std::int32_t id) const;
  const Group& GetLoop(std::int32_t id) const;  // also fails when the group has no children
  const Message& GetMessage(std::string_view key) const;
  // The element's code list; empty when there is none. Never fails.
  std::string_view GetCodeSet(std::int32_t id) const noexcept;
  // The loop id of a loop term, or of the loop that holds the term.
  std::optional<std::string_view> GetParentLoopId(std::int32_t ordinal) const;
  bool IsTrigger(const Term& term) const;
  // The segment ordinals at which each given term can begin.
  std::vector<std::int32_t> GetSearchOrdinals(std::span<const std::int32_t> ordinals) const;
  // The trigger of the loop that holds the term, or -1.
  std::int32_t GetSeqOrdinal(std::int32_t ordinal) const;
  // For an HL segment term: the HL trigger of the loop enclosing its loop, or -1.
  std::int32_t GetHLParent(const Term& term) const;

  // Whether the segment (text without terminator, tag included) stands at
  // the candidate term, and which candidates follow a match.
  // values, when given, keeps what was cut of this segment for the next
  // candidate; it belongs to one segment and one set of separators.
  MatchResult TryMatch(std::string_view segment, std::string_view tag, std::int32_t candidate,
                       const Separators& separators, SegmentValues* values = nullptr) const;
  // Whether the segment's identifying values suit the definition's code
  // lists. Fails with ArgumentError("separators") without a component separator.
  // firstList and secondList, when given, index the lists of the
  // definition's FC and SC (GetCodeSet), which are then not looked up.
  bool IsMatch(std::string_view segment, const Segment& definition, const Separators& separators,
               SegmentValues* values = nullptr, const CodeListIndex* firstList = nullptr,
               const CodeListIndex* secondList = nullptr) const;

 private:
  ModelRevision revision_;
  bool Fits(std::string_view segment, std::string_view tag, const Term& term, const Separators& separators,
            SegmentValues* values) const;
};

}  // namespace x12
