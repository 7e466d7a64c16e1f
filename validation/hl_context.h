// The HL segments of one transaction set and the checks of their
// hierarchy, run at the set's SE: every HL against the whole list.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/definitions.h"
#include "model/fset.h"
#include "model/ordered_map.h"
#include "model/term.h"

namespace x12 {

class ValidationSet;

// One HL segment: its ID, parent ID and child code, views into the segment
// text, and the HL the model says must be its parent.
struct HlContext {
  std::optional<std::size_t> Parent;  // index in the list; the structural parent
  std::int32_t Position = 0;          // the validator's position of the segment
  std::int32_t Ordinal = 0;           // the segment's term ordinal
  std::int32_t IdOrdinal = 0;         // term ordinals of HL01, HL02, HL04; 0 when the text lacks it
  std::int32_t ParentIdOrdinal = 0;
  std::int32_t ChildCodeOrdinal = 0;
  std::string_view Id;
  std::string_view ParentId;
  std::string_view ChildCode;

  // The ID as a 32-bit integer; none when empty or not an integer.
  std::optional<std::int32_t> GetIdInt() const noexcept;
};

// The HLs of the open set, in input order, with what their checks look up
// kept indexed, so that a set of many HLs is checked in linear time.
class HlContextList {
 public:
  // Builds the context of an HL segment and finds its structural parent:
  // the last HL recorded whose ordinal is modelParent (FSet::GetHLParent;
  // -1 for none). A text reaching an element its definition lacks fails.
  void Add(std::string_view segment, const Segment& definition, const Term& term, std::int32_t position,
           char32_t dataElement, std::int32_t modelParent);
  // Every HL in order; each records at most one error.
  void Validate(bool skipHlSeq, ValidationSet& set, const FSet& model) const;
  // Forgets every HL (at SE, and at an ST that opens a set).
  void Clear() noexcept;

  std::size_t size() const noexcept;
  const HlContext& operator[](std::size_t index) const noexcept;

  // Whether some HL of the list names the HL's ID as its parent ID.
  bool HasChildHL(const HlContext& hl) const noexcept;
  // Whether some HL of the list has a structural parent.
  bool IsHipaa() const noexcept { return anyParent_; }

 private:
  // What the list holds of one ID text: the HLs that carry it, and whether
  // some HL names it as its parent ID.
  struct IdEntry {
    std::size_t First = 0;  // the first HL carrying it
    std::size_t Count = 0;  // 0: only named as a parent ID
    bool NamedAsParent = false;
  };

  void ValidateOne(std::size_t index, bool skipHlSeq, ValidationSet& set, const FSet& model) const;

  std::vector<HlContext> items_;
  // Keyed by views into the segment texts, which outlive the set.
  OrderedMap<std::string_view, IdEntry, TextKeyHash> byId_;
  OrderedMap<std::int32_t, std::size_t> lastByOrdinal_;
  bool anyParent_ = false;
};

}  // namespace x12
