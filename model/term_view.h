// What the reader, the JSON writer and the validator need to know of a
// segment term of a model (its term, parent and grandparent terms,
// definition, loop id, whether it starts its loop, and for the validator
// the facts of its elements), looked up once per ordinal for each revision
// of the model and shared by all three.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/code_list_index.h"
#include "model/fset.h"
#include "model/ordinal_cache.h"
#include "model/syntax_rules.h"

namespace x12 {

// The check a simple element's type text asks for, its code list already
// looked at: an identifier without a list checks nothing, one whose list
// holds nothing but commas is checked as alphanumeric.
enum class ValueCheck : std::uint8_t { None, Numeric, Identifier, Alphanumeric, Decimal, Date, Time };
// Which characters the length check leaves out of the count.
enum class LengthRule : std::uint8_t { Characters, Numeric, Decimal };

// Of an element's type text T, compared with case, and its code list
// (",00,01,", empty for none).
ValueCheck ValueCheckOf(std::string_view type, std::string_view codeList) noexcept;
LengthRule LengthRuleOf(std::string_view type) noexcept;

// One child term of a segment definition (an element or a composite), or
// of a composite (a component), with what the validator's lookups by its
// ordinal and id give. A pointer is none where its lookup fails: the
// validator then makes that lookup itself where it needs it, so that it
// fails there as it must.
struct ElementTermFacts {
  std::int32_t Ordinal = 0;  // as the definition lists it
  const x12::Term* Term = nullptr;
  std::optional<std::int32_t> Repeat;  // the term's R read as a number; none for ">1"
  // The definitions under the term's id, whatever its kind.
  const x12::Element* Element = nullptr;
  ValueCheck Check = ValueCheck::None;  // of Element with the term's code list
  LengthRule Length = LengthRule::Characters;
  const CodeListIndex* Codes = nullptr;  // for ValueCheck::Identifier
  bool DatePeriod = false;               // Element's Tag is "1251"
  const x12::Composite* Composite = nullptr;  // for a composite term only
  // Composite's syntax rules, parsed; none when it has none or one of
  // them is malformed.
  const SyntaxRules* Rules = nullptr;
  // Of a composite term whose definition was found; a component is never
  // walked as a composite, so components have none.
  std::span<const ElementTermFacts> Components;
  // Of a segment's child: this one and every child after it are optional
  // simple elements, so that none of them has anything to say when absent.
  bool QuietFromHere = false;
};

struct SegmentTermFacts {
  const x12::Term* Term = nullptr;
  const x12::Term* Parent = nullptr;       // the term's PId term; none at the top
  const x12::Term* Grandparent = nullptr;  // the parent's PId term
  const x12::Segment* Definition = nullptr;
  std::optional<std::string_view> LoopId;  // FSet::GetParentLoopId of the ordinal
  bool Trigger = false;                    // the term is the first child of its parent loop
  // Of Definition->S in order, for a view that keeps element facts, with
  // Definition's syntax rules parsed (none as for a composite).
  bool ElementsKnown = false;
  std::span<const ElementTermFacts> Elements;
  const SyntaxRules* Rules = nullptr;
};

// The element facts of segment definitions, with the code list indexes they
// point to; kept until Clear.
class ElementFactsTable {
 public:
  // The facts of the definition's children; valid until Clear.
  std::span<const ElementTermFacts> Learn(const FSet& model, const Segment& definition);
  // Parsed rule strings, which must outlive them; none for no strings
  // or a malformed one. Valid until Clear.
  const SyntaxRules* Parse(const std::vector<std::string>& rules);
  void Clear() noexcept;

 private:
  ElementTermFacts Child(const FSet& model, std::int32_t ordinal);
  const CodeListIndex* IndexOf(std::int32_t id, std::string_view list);

  std::vector<std::unique_ptr<ElementTermFacts[]>> lists_;
  std::vector<std::unique_ptr<SyntaxRules>> rules_;
  std::unordered_map<std::int32_t, std::unique_ptr<CodeListIndex>> indexes_;  // by element id
};

class TermView {
 public:
  // The facts of an ordinal of the model; none when one of their lookups
  // fails (a broken model), so that the caller's own lookups fail as they
  // must. Valid until another ordinal is learnt or the model's revision
  // changes: for the handling of one segment.
  const SegmentTermFacts* Of(const FSet& model, std::int32_t ordinal) {
    // Every segment asks: the learnt ordinal of the same revision inline.
    if (cache_.Follows(model)) [[likely]]
      if (const Entry* entry = cache_.Known(ordinal)) [[likely]]
        return entry->Valid ? &entry->Facts : nullptr;
    return Learnt(model, ordinal);
  }

  // Learn the element facts too (for the validator) from now on.
  void KeepElements() noexcept { keepElements_ = true; }

 private:
  struct Entry {
    bool Valid = false;
    SegmentTermFacts Facts;
  };
  [[gnu::noinline]] const SegmentTermFacts* Learnt(const FSet& model, std::int32_t ordinal) {
    if (cache_.Follow(model)) elements_.Clear();
    const Entry* entry = cache_.Get(ordinal, [&] { return Learn(model, ordinal, elements_); });
    if (entry == nullptr) [[unlikely]] {
      uncachedElements_.Clear();
      uncached_ = Learn(model, ordinal, uncachedElements_);
      entry = &uncached_;
    }
    return entry->Valid ? &entry->Facts : nullptr;
  }
  Entry Learn(const FSet& model, std::int32_t ordinal, ElementFactsTable& elements);

  OrdinalCache<Entry> cache_;
  bool keepElements_ = false;
  ElementFactsTable elements_;
  // Of an ordinal the cache does not keep, learnt for each segment.
  Entry uncached_;
  ElementFactsTable uncachedElements_;
};

}  // namespace x12
