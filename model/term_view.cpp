/*
 * Gathers everything later code needs about one segment term into plain records of pointers, so
 * that repeated segments cost no model lookups. TermView::Learn walks from the term to its parent,
 * grandparent, definition and loop; when element facts are kept, ElementFactsTable::Learn then
 * describes the definition's children and their components. The records own nothing: they point
 * into the model and into the table's blocks, parsed rules and code indexes, so they are usable
 * only until the table is cleared or the model changes.
 */
#include "model/term_view.h"

#include "model/int32_text.h"

namespace x12 {

// Numeric and identifier types match by prefix, so "X12_N2" is Numeric, while the rest must match
// whole. For identifiers the list decides: "" gives None, "," gives Alphanumeric and ",00,01,"
// gives Identifier.
ValueCheck ValueCheckOf(std::string_view type, std::string_view codeList) noexcept {
  if (type.starts_with("X12_N")) return ValueCheck::Numeric;
  if (type.starts_with("X12_ID")) {
    if (codeList.empty()) return ValueCheck::None;
    if (codeList.find_first_not_of(',') == std::string_view::npos) return ValueCheck::Alphanumeric;
    return ValueCheck::Identifier;
  }
  if (type == "X12_AN") return ValueCheck::Alphanumeric;
  if (type == "X12_R") return ValueCheck::Decimal;
  if (type == "X12_DT") return ValueCheck::Date;
  if (type == "X12_TM") return ValueCheck::Time;
  return ValueCheck::None;
}

// Decimal matches by prefix here but exactly in ValueCheckOf, so a type "X12_R2" would get the
// Decimal length rule and no value check.
LengthRule LengthRuleOf(std::string_view type) noexcept {
  if (type.starts_with("X12_N")) return LengthRule::Numeric;
  if (type.starts_with("X12_R")) return LengthRule::Decimal;
  return LengthRule::Characters;
}

// The first pass only counts, because the returned spans point into the block and it can't grow
// later. Three children, one of them a composite of two components, need five slots: children at 0
// to 2, components at 3 and 4.
std::span<const ElementTermFacts> ElementFactsTable::Learn(const FSet& model, const Segment& definition) {
  std::vector<ElementTermFacts> children;
  children.reserve(definition.S.size());
  std::size_t size = definition.S.size();
  for (const std::int32_t ordinal : definition.S) {
    children.push_back(Child(model, ordinal));
    if (children.back().Composite != nullptr) size += children.back().Composite->S.size();
  }
  // One block: the children, then the components of each composite.
  auto& block = lists_.emplace_back(std::make_unique<ElementTermFacts[]>(size));
  // Runs backwards because each flag depends on the one after it. For optional, mandatory,
  // optional, optional elements the flags are false, false, true, true.
  for (std::size_t i = children.size(); i-- > 0;) {
    const x12::Term* term = children[i].Term;
    children[i].QuietFromHere = term != nullptr && term->T == TermType::Element && term->U != u'M' &&
                                (i + 1 == children.size() || children[i + 1].QuietFromHere);
  }
  std::size_t next = children.size();
  for (std::size_t i = 0; i < children.size(); ++i) {
    ElementTermFacts& child = block[i] = children[i];
    if (child.Composite == nullptr) continue;
    const std::size_t first = next;
    for (const std::int32_t ordinal : child.Composite->S) block[next++] = Child(model, ordinal);
    child.Rules = Parse(child.Composite->Rules);
    child.Components = std::span<const ElementTermFacts>(block.get() + first, next - first);
  }
  return std::span<const ElementTermFacts>(block.get(), children.size());
}

// A set result from SyntaxRules::Parse means failure, and nothing is stored then. Holding each
// parsed set by pointer keeps its address fixed while rules_ grows.
const SyntaxRules* ElementFactsTable::Parse(const std::vector<std::string>& rules) {
  if (rules.empty()) return nullptr;
  auto parsed = std::make_unique<SyntaxRules>();
  if (parsed->Parse(rules)) return nullptr;
  return rules_.emplace_back(std::move(parsed)).get();
}

void ElementFactsTable::Clear() noexcept {
  lists_.clear();
  rules_.clear();
  indexes_.clear();
}

// Fills in stages and returns what it has at the first failed lookup. The composite is looked up
// before the element, so a composite whose id is no key of Elements still gets its definition.
ElementTermFacts ElementFactsTable::Child(const FSet& model, std::int32_t ordinal) {
  ElementTermFacts facts;
  facts.Ordinal = ordinal;
  facts.Term = model.Terms.Find(ordinal);
  if (facts.Term == nullptr) return facts;
  const std::int32_t id = facts.Term->Id;
  facts.Repeat = ReadInt32(facts.Term->R);
  if (facts.Term->T == TermType::Composite) facts.Composite = model.Composites.Find(id);
  facts.Element = model.Elements.Find(id);
  if (facts.Element == nullptr) return facts;
  const std::string_view list = model.GetCodeSet(id);
  facts.Check = ValueCheckOf(facts.Element->T, list);
  if (facts.Check == ValueCheck::Identifier) facts.Codes = IndexOf(id, list);
  facts.Length = LengthRuleOf(facts.Element->T);
  facts.DatePeriod = facts.Element->Tag == "1251";
  return facts;
}

// Built on first use and keyed by id alone, so a later call with the same id ignores its list
// argument until Clear.
const CodeListIndex* ElementFactsTable::IndexOf(std::int32_t id, std::string_view list) {
  std::unique_ptr<CodeListIndex>& index = indexes_[id];
  if (!index) index = std::make_unique<CodeListIndex>(list);
  return index.get();
}

// Valid is set only on the last step, so every early return yields an entry that Of reports as
// null, however many facts were already filled.
TermView::Entry TermView::Learn(const FSet& model, std::int32_t ordinal, ElementFactsTable& elements) {
  Entry entry;
  SegmentTermFacts& facts = entry.Facts;
  facts.Term = model.Terms.Find(ordinal);
  if (facts.Term == nullptr) return entry;
  // A PId of zero or less is a top-level term and fine; a positive one that finds no term makes
  // the entry invalid.
  if (facts.Term->PId > 0 && (facts.Parent = model.Terms.Find(facts.Term->PId)) == nullptr) return entry;
  if (facts.Parent != nullptr && facts.Parent->PId > 0 &&
      (facts.Grandparent = model.Terms.Find(facts.Parent->PId)) == nullptr)
    return entry;
  facts.Definition = model.Segments.Find(facts.Term->Id);
  if (facts.Definition == nullptr) return entry;
  // The loop id as FSet::GetParentLoopId gives it, which fails on a loop
  // without children.
  const x12::Term* loop = facts.Term->T == TermType::Loop ? facts.Term : facts.Parent;
  // Under an All group, or with no parent, LoopId stays empty and the entry can still be valid.
  // Trigger needs the loop to be the parent, with this term's ordinal first in its group.
  if (loop != nullptr && loop->T == TermType::Loop) {
    const Group* group = model.Groups.Find(loop->Id);
    if (group == nullptr || group->S.empty()) return entry;
    facts.LoopId = group->Tag;
    facts.Trigger = loop == facts.Parent && group->S.front() == facts.Term->O;
  }
  if (keepElements_) {
    facts.Elements = elements.Learn(model, *facts.Definition);
    facts.Rules = elements.Parse(facts.Definition->Rules);
    facts.ElementsKnown = true;
  }
  entry.Valid = true;
  return entry;
}

}  // namespace x12
