// A model's bound content as text, every member a model file can set in
// table order, for tests that compare two bindings of one file.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/fset.h"

namespace x12::testing {

// The length in front keeps neighbouring texts apart: "a", "bc" gives "1:a 2:bc ", while "ab", "c"
// gives "2:ab 1:c ".
inline void PutDump(std::ostringstream& out, std::string_view s) { out << s.size() << ':' << s << ' '; }
// An absent text gives "null ", an empty one "0: " and the text "null" gives "4:null ", so the
// three never look alike.
template <class Text>
void PutDump(std::ostringstream& out, const std::optional<Text>& s) {
  if (s)
    PutDump(out, std::string_view(*s));
  else
    out << "null ";
}
// The brackets mark where a list ends, so 1, 2 gives "[1,2,] " and an empty list "[] ".
inline void PutDump(std::ostringstream& out, const std::vector<std::int32_t>& v) {
  out << '[';
  for (std::int32_t i : v) out << i << ',';
  out << "] ";
}
inline void PutDump(std::ostringstream& out, const std::vector<std::string>& v) {
  out << '[';
  for (const auto& s : v) PutDump(out, s);
  out << "] ";
}

// Every member a model file can set, in table order.
inline std::string DumpModel(const FSet& m) {
  // Tables are walked in their stored order, so two models with equal entries listed differently
  // give different dumps. A letter at the start of each line names the table.
  std::ostringstream out;
  for (const auto& e : m.Codes) {
    out << "\nC" << e.Key << ' ';
    PutDump(out, e.Value.C);
    PutDump(out, e.Value.P);
  }
  for (const auto& e : m.Elements) {
    out << "\nE" << e.Key << ' ' << e.Value.Min << ' ' << e.Value.Max << ' ';
    PutDump(out, e.Value.Tag);
    PutDump(out, e.Value.T);
  }
  for (const auto& e : m.Composites) {
    out << "\nX" << e.Key << ' ';
    PutDump(out, e.Value.Tag);
    PutDump(out, e.Value.Rules);
    PutDump(out, e.Value.S);
  }
  for (const auto& e : m.Segments) {
    out << "\nS" << e.Key << ' ' << e.Value.FC << ' ' << e.Value.SC << ' ';
    PutDump(out, e.Value.Tag);
    PutDump(out, e.Value.Rules);
    PutDump(out, e.Value.SeqC);
    PutDump(out, e.Value.S);
  }
  for (const auto& e : m.Groups) {
    out << "\nG" << e.Key << ' ';
    PutDump(out, e.Value.Tag);
    PutDump(out, e.Value.S);
  }
  for (const auto& e : m.Messages) {
    out << "\nM";
    PutDump(out, e.Key);
    PutDump(out, e.Value.Format);
    PutDump(out, e.Value.Version);
    PutDump(out, e.Value.Model);
    PutDump(out, e.Value.Type);
    // A message without a list is kept distinct from one whose list is empty.
    if (e.Value.S)
      PutDump(out, *e.Value.S);
    else
      out << "null";
  }
  for (const auto& e : m.Terms) {
    const Term& t = e.Value;
    // The two casts print the enum members as plain numbers.
    out << "\nT" << e.Key << ' ' << t.Id << ' ' << t.L << ' ' << static_cast<int>(t.T) << ' ' << t.O << ' ' << t.P
        << ' ' << static_cast<int>(t.U) << ' ' << t.PId << ' ';
    PutDump(out, t.R);
    PutDump(out, t.D);
  }
  for (const Rule& r : m.Rules) {
    out << "\nR" << r.Id;
    // Each sub-rule gets its own brackets, so moving an element from one to the next changes the
    // dump.
    for (const SubRule& s : r.SubRules) PutDump(out, s.Elements);
  }
  out << "\nI" << m.OrdinalIndex;
  return out.str();
}

}  // namespace x12::testing
