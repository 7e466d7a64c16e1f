/*
 * Collects the HL segments in the order they come and checks their IDs, parent links and child
 * codes. Add stores each one and keeps two indexes: from ID text to the first holder and the
 * number of holders, and from term ordinal to the latest entry. Validate walks the list and writes
 * faults to the set. It must run after the last Add, since whether an HL has children depends on
 * parent IDs named by later segments.
 */
#include "validation/hl_context.h"

#include <stdexcept>
#include <string>

#include "model/delimiter.h"
#include "translation/result_codes.h"
#include "model/int32_text.h"
#include "validation/validation_set.h"

namespace x12 {
namespace {

// The pieces after the tag that the checks read: HL01, HL02 and HL04.
constexpr std::size_t kIdPiece = 0, kParentIdPiece = 1, kChildCodePiece = 3;

// Throws when the text has a piece the definition lacks: with two defined elements, reaching HL04
// (piece 3) raises the error.
std::int32_t ElementOrdinal(const Segment& definition, std::size_t piece) {
  if (piece >= definition.S.size())
    throw std::out_of_range("HL segment text reaches element " + std::to_string(piece + 1) + ", beyond the " +
                            std::to_string(definition.S.size()) + " elements of its definition.");
  return definition.S[piece];
}

// An error on HL01 (1), HL02 (2) or HL04 (4); its data is that element's
// text, the value a trading partner can recognise.
void Record(const HlContext& hl, std::int32_t element, std::int32_t code, ValidationSet& set, const FSet& model) {
  std::int32_t ordinal = hl.IdOrdinal;
  std::string_view text = hl.Id;
  if (element == 2) {
    ordinal = hl.ParentIdOrdinal;
    text = hl.ParentId;
  } else if (element == 4) {
    ordinal = hl.ChildCodeOrdinal;
    text = hl.ChildCode;
  }
  // The element form counts element and composite from 0: HL errors name
  // composite 1 and repetition 1.
  set.AddError(hl.Ordinal, hl.Position, ordinal, element - 1, /*compositeIndex=*/0, /*repetitionIndex=*/1, code,
               text, model);
}

}  // namespace

std::optional<std::int32_t> HlContext::GetIdInt() const noexcept { return ReadInt32(Id); }

void HlContextList::Add(std::string_view segment, const Segment& definition, const Term& term,
                        std::int32_t position, char32_t dataElement, std::int32_t modelParent) {
  HlContext hl;
  hl.Position = position;
  hl.Ordinal = term.O;
  const Delimiter delimiter(dataElement);
  PieceCursor cursor(segment, delimiter);
  std::string_view piece;
  cursor.Next(piece);  // the tag
  // Ends after HL04. HL03 is not stored but still advances the index, and pieces the text does not
  // reach leave their fields empty.
  for (std::size_t index = 0; index <= kChildCodePiece && cursor.Next(piece); ++index) {
    if (index == kIdPiece) {
      hl.IdOrdinal = ElementOrdinal(definition, index);
      hl.Id = piece;
    } else if (index == kParentIdPiece) {
      hl.ParentIdOrdinal = ElementOrdinal(definition, index);
      hl.ParentId = piece;
    } else if (index == kChildCodePiece) {
      hl.ChildCodeOrdinal = ElementOrdinal(definition, index);
      hl.ChildCode = piece;
    }
  }

  const std::size_t index = items_.size();
  if (modelParent != -1) {
    // Looked up before this HL is entered below, so it cannot find itself. The parent is kept as
    // an index, which stays valid when the vector grows.
    if (const std::size_t* parent = lastByOrdinal_.Find(modelParent)) {
      hl.Parent = *parent;
      anyParent_ = true;
    }
  }
  items_.push_back(hl);
  IdEntry& id = *byId_.TryAdd(hl.Id, IdEntry{}).first;
  // If entries 1 and 4 share an ID, First stays 1 and Count becomes 2.
  if (id.Count++ == 0) id.First = index;
  // The named parent may have no HL of its own, so an entry can exist with a count of zero;
  // ValidateOne tests for that.
  byId_.TryAdd(hl.ParentId, IdEntry{}).first->NamedAsParent = true;
  lastByOrdinal_.Put(hl.Ordinal, index);
}

void HlContextList::Validate(bool skipHlSeq, ValidationSet& set, const FSet& model) const {
  for (std::size_t i = 0; i < items_.size(); ++i) ValidateOne(i, skipHlSeq, set, model);
}

bool HlContextList::HasChildHL(const HlContext& hl) const noexcept {
  const IdEntry* entry = byId_.Find(hl.Id);
  return entry != nullptr && entry->NamedAsParent;
}

// Each path ends at its first fault, so one HL yields at most one error. The cases turn on whether
// a parent was found and whether an HL came before.
void HlContextList::ValidateOne(std::size_t index, bool skipHlSeq, ValidationSet& set, const FSet& model) const {
  const HlContext& hl = items_[index];
  const auto fail = [&](std::int32_t element, std::int32_t code) { Record(hl, element, code, set, model); };
  // A child code of "1" promises children.
  const auto childless = [&] { return hl.ChildCode == "1" && !HasChildHL(hl); };

  const HlContext* parent = nullptr;
  // The parent found through the model wins; the ID in HL02 is searched only without one, and then
  // must belong to a single HL.
  if (hl.Parent) {
    parent = &items_[*hl.Parent];
  } else if (const IdEntry* candidates = byId_.Find(hl.ParentId); candidates != nullptr && candidates->Count > 0) {
    if (candidates->Count > 1) return fail(2, codes::kHlParentNotUnique);
    parent = &items_[candidates->First];
  }
  // The neighbour in segment order, whatever its level; the sequence test compares with it.
  const HlContext* previous = index > 0 ? &items_[index - 1] : nullptr;

  if (parent != nullptr && previous != nullptr) {
    if (hl.ParentId.empty()) return fail(2, codes::kHlNoParentId);
    if (hl.ParentId != parent->Id) return fail(2, codes::kHlParentIdMismatch);
    if (!parent->ChildCode.empty() && parent->ChildCode != "1") return fail(4, codes::kHlParentChildCodeNotOne);
    if (childless()) return fail(4, codes::kHlParentWithoutChildren);
    if (skipHlSeq) return;
    const std::optional<std::int32_t> id = hl.GetIdInt(), previousId = previous->GetIdInt();
    if (!id || !previousId) return fail(1, codes::kHlIdNotNumeric);
    // ID 4 after 3 passes, 5 after 3 does not. The sum is taken in 64 bits so that the largest
    // 32-bit ID cannot overflow.
    if (std::int64_t{*id} != std::int64_t{*previousId} + 1) fail(1, codes::kHlIdNotSequential);
  } else if (parent != nullptr) {
    // The first HL has no earlier entry to link to, so its parent came from the ID search: it
    // names itself or a later HL.
    fail(2, codes::kHlRootParentIdNotBlank);
  } else if (previous != nullptr) {
    if (!IsHipaa()) return fail(2, codes::kHlParentNotFound);
    if (!hl.ParentId.empty()) return fail(2, codes::kHlParentIdOnlyInChildren);
    if (childless()) fail(4, codes::kHlParentWithoutChildren);
  } else {
    if (!hl.ParentId.empty()) return fail(2, codes::kHlParentIdOnlyInChildren);
    // Compared as text, so "01" is refused.
    if (!skipHlSeq && hl.Id != "1") return fail(1, codes::kHlFirstIdNotOne);
    if (childless()) fail(4, codes::kHlParentWithoutChildren);
  }
}

void HlContextList::Clear() noexcept {
  items_.clear();
  byId_.Clear();
  lastByOrdinal_.Clear();
  anyParent_ = false;
}

std::size_t HlContextList::size() const noexcept { return items_.size(); }

const HlContext& HlContextList::operator[](std::size_t index) const noexcept { return items_[index]; }

}  // namespace x12
