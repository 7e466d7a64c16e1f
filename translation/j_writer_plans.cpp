// JWriter: what it learns of the model once, so that a segment costs no
// lookups and no escaping of names: the terms and definition of a matched
// segment term, how each member of a segment definition is written, and the
// escaped names of terms. Learnt anew whenever the model's revision changes.
#include <algorithm>
#include <tuple>

#include "translation/j_writer.h"

namespace x12 {
namespace {

// More members than this take the general path (SegmentCut's limit).
constexpr std::size_t kMaxPlannedMembers = 250;
// At most this many members, and definitions, are made room for at once.
constexpr std::size_t kReservedMembers = 1 << 16;
// Generous for the models met: few segments have more members, few names
// are longer once quoted.
constexpr std::size_t kMembersPerSegment = 16;
constexpr std::size_t kNameBytes = 32;

bool LevelInRange(const Term* term) noexcept {
  return term == nullptr || (term->L >= 0 && term->L <= JWriter::kMaxLevel);
}

}  // namespace

void JWriter::Learn(const FSet& model) {
  if (model.Revision() == _learntRevision) return;
  _learntRevision = model.Revision();
  // The nestings name the terms of the revision before.
  EnsureLive();
  _transitions.Clear();
  _transitions.Reserve();
  _scratch.Reserve(256);
  _transitionsUsable = true;
  for (const auto& entry : model.Terms)
    if (entry.Value.T == TermType::All) _transitionsUsable = false;
  _termPlans.Follow(model);
  _termInfo.Follow(model);
  // Cleared, not released: a merge at an ST does not cost the capacity.
  _memberFlags.clear();
  _membersByDefinition.Clear();
  _membersPlans.clear();
  _members.clear();
  _weights.clear();
  _names.Clear();

  // Room for what this model can teach, taken now (at the merge of an ST)
  // rather than while its segments are written: guessed from the number of
  // segments, since a walk of the whole model to count their members would
  // cost a small input more than writing it. Bounded, as a hostile model
  // could ask for any amount.
  const std::size_t segments = std::min(model.Segments.size(), kReservedMembers);
  _memberFlags.resize(CachedOrdinalSpan(model), 0);
  _membersPlans.reserve(segments);
  _membersByDefinition.Reserve(segments);
  _members.reserve(std::min(segments * kMembersPerSegment, kReservedMembers));
  _weights.reserve(std::min(segments * kMembersPerSegment, kReservedMembers) + 4);
  _names.Reserve(std::min(segments * kMembersPerSegment * kNameBytes, kReservedMembers * 32));
}

const JWriter::SegmentTermPlan* JWriter::PlanOf(std::int32_t ordinal, const SegmentTermFacts& facts) {
  const SegmentTermPlan* plan = _termPlans.Get(ordinal, [&] {
    SegmentTermPlan learnt;
    learnt.usable = LearnPlan(ordinal, facts, learnt);
    return learnt;
  });
  return plan != nullptr && plan->usable ? plan : nullptr;
}

// Where the levels are out of range, or a term's ordinal is not its key,
// there is no plan, and the general path fails.
bool JWriter::LearnPlan(std::int32_t ordinal, const SegmentTermFacts& facts, SegmentTermPlan& plan) {
  if (facts.Term->O != ordinal || (facts.Parent != nullptr && facts.Parent->O != facts.Term->PId) ||
      (facts.Grandparent != nullptr && facts.Grandparent->O != facts.Parent->PId))
    return false;
  plan.kind = KindOf(facts.Definition->Tag);
  if (plan.kind == TagKind::St || plan.kind == TagKind::Se || plan.kind == TagKind::Other) {
    // The transaction path checks the levels.
    if (!LevelInRange(facts.Term) || !LevelInRange(facts.Parent) || !LevelInRange(facts.Grandparent)) return false;
    EnsureLevel(std::max({facts.Term->L, facts.Parent ? facts.Parent->L : 0,
                          facts.Grandparent ? facts.Grandparent->L : 0}));
  }
  plan.members = MembersPlanOf(facts.Term->Id, *facts.Definition);
  plan.tInfo = InfoOf(*facts.Term);
  if (facts.Parent != nullptr) plan.pInfo = InfoOf(*facts.Parent);
  if (facts.Grandparent != nullptr) plan.gInfo = InfoOf(*facts.Grandparent);
  return true;
}

std::uint32_t JWriter::MembersPlanOf(std::int32_t id, const Segment& definition) {
  if (const std::uint32_t* known = _membersByDefinition.Find(id)) return *known;
  MembersPlan plan;
  plan.first = static_cast<std::uint32_t>(_members.size());
  plan.count = static_cast<std::uint32_t>(definition.S.size());
  if (definition.S.size() > kMaxPlannedMembers) {
    plan.slow = true;
  } else {
    _members.resize(_members.size() + definition.S.size());
    for (std::uint32_t i = 0; i < plan.count && !plan.slow; ++i)
      plan.slow = !LearnMember(definition.S[i], plan.first + i, false, plan);
    for (std::uint32_t i = 0; i < plan.count && !plan.slow; ++i) plan.nameBytes += _members[plan.first + i].nameSize;
  }
  _weights.resize(_members.size() + 4, 0);
  for (std::size_t i = plan.first; i < _members.size(); ++i) _weights[i] = _members[i].nameSize + 2;
  plan.simple = !plan.slow && !plan.hasComposite && !plan.hasRepeating;
  plan.composed = !plan.slow && plan.hasComposite && !plan.hasRepeating;
  if (plan.composed) {
    for (std::uint32_t i = 0; i < plan.count; ++i) {
      const MemberPlan& member = _members[plan.first + i];
      plan.bound += member.nameSize + 2;
      for (std::uint32_t j = 0; j < member.count; ++j) plan.bound += _members[member.first + j].nameSize + 2;
    }
  }
  _membersPlans.push_back(plan);
  const auto index = static_cast<std::uint32_t>(_membersPlans.size() - 1);
  _membersByDefinition.TryAdd(id, index);
  return index;
}

// False for what only the general path writes (or fails on): a missing
// term, composite or name, or a member of another kind.
bool JWriter::LearnMember(std::int32_t ordinal, std::uint32_t slot, bool component, MembersPlan& plan) {
  const FSet& model = *_model;
  const Term* term = model.Terms.Find(ordinal);
  if (term == nullptr || !term->D) return false;
  const bool repeats = Repeats(*term);
  const auto [name, nameSize] = AddName(*term->D);
  MemberPlan member;
  member.name = name;
  member.nameSize = nameSize;
  plan.hasRepeating = plan.hasRepeating || repeats;
  if (term->T == TermType::Element) {
    member.kind = repeats ? MemberPlan::Kind::RepeatingElement : MemberPlan::Kind::Element;
    _members[slot] = member;
    return true;
  }
  if (term->T != TermType::Composite || component) return false;
  const Composite* composite = model.Composites.Find(term->Id);
  if (composite == nullptr || composite->S.size() > kMaxPlannedMembers) return false;
  plan.hasComposite = true;
  member.kind = repeats ? MemberPlan::Kind::RepeatingComposite : MemberPlan::Kind::Composite;
  member.first = static_cast<std::uint32_t>(_members.size());
  member.count = static_cast<std::uint32_t>(composite->S.size());
  _members.resize(_members.size() + composite->S.size());
  for (std::uint32_t i = 0; i < member.count; ++i)
    if (!LearnMember(composite->S[i], member.first + i, true, plan)) return false;
  _members[slot] = member;
  return true;
}

std::pair<std::uint32_t, std::uint32_t> JWriter::AddName(std::string_view name) {
  const auto at = static_cast<std::uint32_t>(_names.size());
  _names.Append(',');
  JsonStreamWriter::AppendName(_names, name);
  const auto size = static_cast<std::uint32_t>(_names.size() - at);
  // Readable bytes behind the last name: names are copied in whole blocks.
  _names.Reserve(kPlainSlack);
  return {at, size};
}

// Kept by the term's O, for the term it was learnt from: a model whose
// terms share an O gets no entry for the second one.
JWriter::TermInfo JWriter::InfoOf(const Term& term) {
  const TermInfo* info = _termInfo.Get(term.O, [&] {
    TermInfo learnt;
    learnt.term = &term;
    std::tie(learnt.name, learnt.nameSize) = AddName(GetJsonTag(term));
    learnt.repeats = Repeats(term);
    return learnt;
  });
  return info != nullptr && info->term == &term ? *info : TermInfo{};
}

void JWriter::WriteNameOf(const Term& term, const TermInfo& info) {
  if (info.term == nullptr) {
    _writer.WritePropertyName(GetJsonTag(term));
    return;
  }
  _writer.WriteEscapedName(LearntName(info));
}

}  // namespace x12
