// What the reader, the JSON writer and the validator need to know of a
// segment term of a model (its term, parent and grandparent terms,
// definition, loop id, whether it starts its loop), looked up once per
// ordinal for each revision of the model and shared by all three.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/fset.h"
#include "model/ordinal_cache.h"

namespace x12 {

struct SegmentTermFacts {
  const x12::Term* Term = nullptr;
  const x12::Term* Parent = nullptr;       // the term's PId term; none at the top
  const x12::Term* Grandparent = nullptr;  // the parent's PId term
  const x12::Segment* Definition = nullptr;
  std::optional<std::string_view> LoopId;  // FSet::GetParentLoopId of the ordinal
  bool Trigger = false;                    // the term is the first child of its parent loop
};

class TermView {
 public:
  // The facts of an ordinal of the model; none when one of their lookups
  // fails (a broken model), so that the caller's own lookups fail as they
  // must. Valid until another ordinal is learnt or the model's revision
  // changes: for the handling of one segment.
  const SegmentTermFacts* Of(const FSet& model, std::int32_t ordinal) {
    cache_.Follow(model);
    const Entry* entry = cache_.Get(ordinal, [&] { return Learn(model, ordinal); });
    if (entry == nullptr) [[unlikely]] {
      uncached_ = Learn(model, ordinal);
      entry = &uncached_;
    }
    return entry->Valid ? &entry->Facts : nullptr;
  }

 private:
  struct Entry {
    bool Valid = false;
    SegmentTermFacts Facts;
  };
  static Entry Learn(const FSet& model, std::int32_t ordinal) noexcept;

  OrdinalCache<Entry> cache_;
  Entry uncached_;  // of an ordinal the cache does not keep
};

}  // namespace x12
