/*
 * Walks loops and unordered groups depth first from the top terms and gives the ordinal at which a
 * path closes on itself. The stack holds the groups still open, and the state map tells these from
 * finished ones, so a group shared by several parents is walked once.
 */
#include "model/self_listing_loop.h"

#include <cstddef>
#include <vector>

#include "model/ordered_map.h"

namespace x12 {
namespace {

// The members of a loop or unordered group term; none for any other term.
std::optional<std::span<const std::int32_t>> MembersOf(const FSet& model, std::int32_t ordinal) {
  const Term* term = model.Terms.Find(ordinal);
  if (term == nullptr || (term->T != TermType::Loop && term->T != TermType::All)) return std::nullopt;
  const Group* group = model.Groups.Find(term->Id);
  // An empty list, unlike nullopt, still gets a frame and is marked done.
  if (group == nullptr) return std::span<const std::int32_t>();
  return std::span<const std::int32_t>(group->S);
}

}  // namespace

std::optional<std::int32_t> FindSelfListingLoop(const FSet& model, std::span<const std::int32_t> top) {
  enum : std::uint8_t { kOnPath = 1, kDone = 2 };
  OrderedMap<std::int32_t, std::uint8_t> state;
  struct Frame {
    std::int32_t ordinal;
    std::span<const std::int32_t> members;
    std::size_t next;
  };
  // Depth-first without recursion: a hostile model may nest loops deeply.
  std::vector<Frame> path;
  const auto enter = [&](std::int32_t ordinal) -> bool {
    const std::optional<std::span<const std::int32_t>> members = MembersOf(model, ordinal);
    if (!members) return true;
    // Meeting an ordinal still on the path closes a cycle; a finished one has already been
    // searched in full.
    if (const std::uint8_t* seen = state.Find(ordinal)) return *seen == kDone;
    state.TryAdd(ordinal, kOnPath);
    path.push_back({ordinal, *members, 0});
    return true;
  };
  for (const std::int32_t root : top) {
    if (!enter(root)) return root;
    while (!path.empty()) {
      const std::size_t at = path.size() - 1;
      if (path[at].next == path[at].members.size()) {
        state.Put(path[at].ordinal, kDone);
        path.pop_back();
        continue;
      }
      // Advanced before enter, whose push may move the frames; hence the index and no reference
      // into path.
      const std::int32_t member = path[at].members[path[at].next++];
      if (!enter(member)) return member;
    }
  }
  return std::nullopt;
}

}  // namespace x12
