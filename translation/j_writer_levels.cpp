// JWriter: opening and closing the JSON objects and arrays of terms by the
// levels of the model, and the instances of unordered groups.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "translation/j_writer.h"

namespace x12 {

void JWriter::CheckLevel(const Term& term) {
  if (term.L < 0 || term.L > kMaxLevel)
    throw std::runtime_error("Level " + std::to_string(term.L) + " of term " + std::to_string(term.O) +
                             " is out of range");
  EnsureLevel(term.L);
}

// Open objects and arrays are told apart by their terms' ordinals: a term
// whose ordinal is not its key could pass for another one and close or
// continue that one's JSON instead of its own.
void JWriter::CheckOrdinal(std::int32_t key, const Term& term) {
  if (term.O != key)
    throw std::runtime_error("Term " + std::to_string(key) + " carries the ordinal " + std::to_string(term.O) +
                             ", not its own");
}

void JWriter::EnsureLevel(std::int32_t level) {
  const auto needed = static_cast<std::size_t>(level) + 1;
  if (_openObjects.size() < needed) {
    _openObjects.resize(needed);
    _openArrays.resize(needed);
    _allMembers.resize(needed);
  }
}

bool JWriter::AddTerm(const Term& term, const TermInfo& info, SplitAction action) {
  if (_skip) return false;
  if (Close(term)) {
    Open(term, info, true, action);
    return true;
  }
  // The same term was open at its level: a repeat.
  if (Repeats(term, info)) {
    Open(term, info, false, action);
    return true;
  }
  _skip = true;  // the first occurrence stays; this one and its members go
  return false;
}

void JWriter::CloseObjectAt(std::size_t level) {
  const std::int32_t ordinal = *_openObjects[level];
  _openObjects[level].reset();
  _writer.WriteEndObject();
  if (_rootKind == PieceRoot::LoopInstance && _rootLevel == level && _rootOrdinal == ordinal) {
    _rootKind = PieceRoot::None;
    EndSplit();  // the piece ends with its root's brace; the array's bracket stays in the document
  }
}

void JWriter::CloseArrayAt(std::size_t level) {
  _openArrays[level].reset();
  _writer.WriteEndArray();
}

// Closes everything deeper than the term's level, deepest first, then the
// object at its level and an array of another term there. Starting at the
// deepest open level (not at the previous segment's level, which an
// unordered group that drops a repeat leaves shallower) keeps braces
// closing in the order they were opened. False when the object at the
// term's level was the term's own: a repeat.
bool JWriter::Close(const Term& term) {
  const auto level = static_cast<std::size_t>(term.L);
  for (std::size_t l = _depth; l > level + 1;) {
    --l;
    if (_openObjects[l]) CloseObjectAt(l);
    if (_openArrays[l]) CloseArrayAt(l);
    _allMembers[l].Present = false;
  }
  _depth = std::min(_depth, level + 1);

  const bool same = _openObjects[level] && *_openObjects[level] == term.O;
  if (_openObjects[level]) CloseObjectAt(level);
  if (_openArrays[level] && *_openArrays[level] != term.O) CloseArrayAt(level);
  return !same;
}

void JWriter::Close() {
  for (std::size_t l = _depth; l > 0;) {
    --l;
    if (_openObjects[l]) CloseObjectAt(l);
    if (_openArrays[l]) CloseArrayAt(l);
    _allMembers[l].Present = false;
  }
  _depth = 0;
}

void JWriter::Open(const Term& term, const TermInfo& info, bool withName, SplitAction action) {
  const auto level = static_cast<std::size_t>(term.L);
  _depth = std::max(_depth, level + 1);
  if (withName) {
    if (!Repeats(term, info)) {
      WriteNameOf(term, info);
      _writer.WriteStartObject();
      _openObjects[level] = term.O;
      return;  // no piece starts at a term that cannot repeat
    }
    WriteNameOf(term, info);
    _writer.WriteStartArray();
    _openArrays[level] = term.O;
  }
  // Loop pieces only: splitting at "ST" cuts transaction objects, and a
  // piece never starts inside another one.
  if (action == SplitAction::Start && _splitter && !_splitAtSt && !_pieceOpen) {
    StartSplit();
    _rootKind = PieceRoot::LoopInstance;
    _rootLevel = level;
    _rootOrdinal = term.O;
  }
  _writer.WriteStartObject();
  _openObjects[level] = term.O;
}

void JWriter::AddAll(const Term& group, const TermInfo& groupInfo, const Term& member) {
  _skip = false;
  const auto level = static_cast<std::size_t>(group.L);
  MemberSet& members = _allMembers[level];
  // The member set belongs to the group's open instance; with another
  // term's object there, or none, the group starts afresh.
  if (!(_openObjects[level] && *_openObjects[level] == group.O)) members.Present = false;

  if (members.Present) {
    const auto& seen = members.Ordinals;
    const bool known = std::find(seen.begin(), seen.end(), member.O) != seen.end();
    if (known && seen.back() != member.O) {
      // A member met again after another one: the next instance begins.
      if (!Repeats(group, groupInfo)) {
        _skip = true;
        return;
      }
      Close(group);
      Open(group, groupInfo, false, SplitAction::None);
      members.Ordinals.clear();
    }
  } else {
    Close(group);
    Open(group, groupInfo, true, SplitAction::None);
    members.Present = true;
    members.Ordinals.clear();
  }
  if (std::find(members.Ordinals.begin(), members.Ordinals.end(), member.O) == members.Ordinals.end())
    members.Ordinals.push_back(member.O);
  _depth = std::max(_depth, level + 1);
}

}  // namespace x12
