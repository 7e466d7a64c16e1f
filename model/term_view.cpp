#include "model/term_view.h"

namespace x12 {

TermView::Entry TermView::Learn(const FSet& model, std::int32_t ordinal) noexcept {
  Entry entry;
  SegmentTermFacts& facts = entry.Facts;
  facts.Term = model.Terms.Find(ordinal);
  if (facts.Term == nullptr) return entry;
  if (facts.Term->PId > 0 && (facts.Parent = model.Terms.Find(facts.Term->PId)) == nullptr) return entry;
  if (facts.Parent != nullptr && facts.Parent->PId > 0 &&
      (facts.Grandparent = model.Terms.Find(facts.Parent->PId)) == nullptr)
    return entry;
  facts.Definition = model.Segments.Find(facts.Term->Id);
  if (facts.Definition == nullptr) return entry;
  // The loop id as FSet::GetParentLoopId gives it, which fails on a loop
  // without children.
  const x12::Term* loop = facts.Term->T == TermType::Loop ? facts.Term : facts.Parent;
  if (loop != nullptr && loop->T == TermType::Loop) {
    const Group* group = model.Groups.Find(loop->Id);
    if (group == nullptr || group->S.empty()) return entry;
    facts.LoopId = group->Tag;
    facts.Trigger = loop == facts.Parent && group->S.front() == facts.Term->O;
  }
  entry.Valid = true;
  return entry;
}

}  // namespace x12
