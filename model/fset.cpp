/*
 * Creates the envelope model and answers questions about a model's terms and records. A term names
 * its parent by ordinal (PId) and its record by Id, so the structural queries go from ordinal to
 * term to record, and up through PId. The Get lookups for terms, records and messages throw when
 * the entry is absent, while GetCodeSet and TryGetFromControls show absence in their result.
 */
#include "model/fset.h"

#include <atomic>
#include <stdexcept>
#include <string>

#include "model/envelope_model.h"
#include "model/fset_context.h"

namespace x12 {
namespace {

[[noreturn]] void Missing(const char* what, std::int32_t id) {
  throw std::runtime_error(std::string(what) + std::to_string(id));
}

}  // namespace

// Gives each caller in the process its own number, starting at 1. Relaxed order is enough for
// that, since the atomic add alone keeps the numbers distinct.
std::uint64_t ModelRevision::Next() noexcept {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

FSet::FSet() : ControlHeaders(2), ControlTrailers(2) {}

std::unique_ptr<FSet> FSet::CreateInstance(std::string_view format) {
  std::unique_ptr<FSet> model;
  if (format == "X12") {
    model = FSetContext::FSet(kEnvelopeModel);
    if (model) model->SetX12Headers();
  }
  if (!model) throw std::runtime_error("Can't load controls for format " + std::string(format) + ".");
  // Messages that came with the envelope document are dropped; the instance starts with none.
  model->Messages = {};
  model->Format = std::string(format);
  return model;
}

// The numbers are term ordinals in the envelope model, so the two must change together.
void FSet::SetX12Headers() {
  ControlHeaders.Put("ISA", 1);
  ControlHeaders.Put("TA1", 19);
  ControlHeaders.Put("GS", 26);
  ControlTrailers.Put("GE", 36);
  ControlTrailers.Put("IEA", 40);
}

bool FSet::TryGetFromControls(std::string_view tag, std::int32_t& ordinal) const noexcept {
  if (const auto* o = ControlHeaders.Find(tag)) {
    ordinal = *o;
    return true;
  }
  if (const auto* o = ControlTrailers.Find(tag)) {
    ordinal = *o;
    return true;
  }
  // -1 is written on a miss, so the caller's earlier value does not survive.
  ordinal = -1;
  return false;
}

const Term& FSet::GetTerm(std::int32_t ordinal) const {
  if (const Term* t = Terms.Find(ordinal)) return *t;
  Missing("No term defined for id = ", ordinal);
}

const Element& FSet::GetElement(std::int32_t id) const {
  if (const Element* e = Elements.Find(id)) return *e;
  Missing("No element defined for id = ", id);
}

const Composite& FSet::GetComposite(std::int32_t id) const {
  if (const Composite* c = Composites.Find(id)) return *c;
  Missing("No composite defined for id = ", id);
}

const Segment& FSet::GetSegment(std::int32_t id) const {
  if (const Segment* s = Segments.Find(id)) return *s;
  Missing("No segment defined for id = ", id);
}

const Group& FSet::GetLoop(std::int32_t id) const {
  const Group* g = Groups.Find(id);
  if (g == nullptr) Missing("No group defined for id = ", id);
  // Refusing empty groups here lets the callers take S.front() without a check.
  if (g->S.empty()) Missing("Group is empty for id = ", id);
  return *g;
}

const Message& FSet::GetMessage(std::string_view key) const {
  if (const Message* m = Messages.Find(key)) return *m;
  throw std::runtime_error("No message defined for id = " + std::string(key));
}

// An unknown id reads like an empty code list. The view points into the model's own record and
// must not outlive it.
std::string_view FSet::GetCodeSet(std::int32_t id) const noexcept {
  const Code* c = Codes.Find(id);
  return c ? std::string_view(c->C) : std::string_view();
}

// A loop term gives its own tag, not that of the loop around it. Other terms give the tag of their
// direct parent, and nothing when that parent is not a loop.
std::optional<std::string_view> FSet::GetParentLoopId(std::int32_t ordinal) const {
  if (ordinal <= 0) return std::nullopt;
  const Term& term = GetTerm(ordinal);
  if (term.T == TermType::Loop) return GetLoop(term.Id).Tag;
  if (term.PId <= 0) return std::nullopt;
  const Term& parent = GetTerm(term.PId);
  if (parent.T == TermType::Loop) return GetLoop(parent.Id).Tag;
  return std::nullopt;
}

bool FSet::IsTrigger(const Term& term) const {
  if (term.PId <= 0) return false;
  const Term& parent = GetTerm(term.PId);
  if (parent.T != TermType::Loop) return false;
  // The trigger is the loop's first member, compared by ordinal.
  return GetLoop(parent.Id).S.front() == term.O;
}

// Replaces each ordinal by the segments that can begin it: a loop by its trigger, an unordered
// group by its members. A group of segment 5 and a loop whose first member is 7 gives 5 and 7, in
// that order.
std::vector<std::int32_t> FSet::GetSearchOrdinals(std::span<const std::int32_t> ordinals) const {
  std::vector<std::int32_t> result;
  result.reserve(ordinals.size());
  for (const std::int32_t ordinal : ordinals) {
    const Term& term = GetTerm(ordinal);
    switch (term.T) {
      case TermType::Segment:
        result.push_back(ordinal);
        break;
      case TermType::Loop:
        result.push_back(GetLoop(term.Id).S.front());
        break;
      case TermType::All:
        for (const std::int32_t member : GetLoop(term.Id).S) {
          const Term& m = GetTerm(member);
          if (m.T == TermType::Segment)
            result.push_back(m.O);
          else if (m.T == TermType::Loop)
            result.push_back(GetLoop(m.Id).S.front());
        }
        break;
      default:
        Missing("Invalid term in All with id = ", ordinal);
    }
  }
  return result;
}

// The trigger of the loop directly around the term, which is the term itself when it is that
// trigger; -1 when the parent is not a loop.
std::int32_t FSet::GetSeqOrdinal(std::int32_t ordinal) const {
  const Term& term = GetTerm(ordinal);
  if (term.PId <= 0) return -1;
  const Term& parent = GetTerm(term.PId);
  if (parent.T != TermType::Loop) return -1;
  return GetLoop(parent.Id).S.front();
}

// Climbs two levels, from the segment to its loop and on to the loop around that, and gives the
// outer loop's trigger if it is an HL segment. For an HL that opens a nested loop this is the HL
// one level up; -1 means there is none.
std::int32_t FSet::GetHLParent(const Term& term) const {
  if (term.T != TermType::Segment || term.PId <= 0) return -1;
  const Term& loop = GetTerm(term.PId);
  if (loop.T != TermType::Loop || loop.PId <= 0) return -1;
  const Term& outer = GetTerm(loop.PId);
  if (outer.T != TermType::Loop) return -1;
  const std::int32_t trigger = GetLoop(outer.Id).S.front();
  const Term& triggerTerm = GetTerm(trigger);
  return GetSegment(triggerTerm.Id).Tag == "HL" ? trigger : -1;
}

}  // namespace x12
