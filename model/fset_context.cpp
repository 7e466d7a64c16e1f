// How a model file binds:
// - numbers are JSON integers in the 32-bit range; a fraction or exponent
//   form, a quoted number and an out-of-range value are refused;
// - keys of integer-keyed maps are an optional '+' or '-' followed by ASCII
//   digits (leading zeros allowed), in the 32-bit range; white space or any
//   other character is refused;
// - a member that occurs twice in one object, or a map key listed twice,
//   takes the later value (a map entry keeps the place of its first listing);
// - a null record (a map value, a rule, a sub-rule) or a null inside an
//   array is refused: only members and whole collections may be null;
// - nesting is limited to 64 levels of objects and arrays.
#include "model/fset_context.h"

#include <simdjson.h>

#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "model/failures.h"
#include "model/strict_json.h"
#include "model/unicode_text.h"

namespace x12 {
namespace {

namespace dom = simdjson::dom;
using simdjson::dom::element_type;

// A member that does not bind; the path grows as the failure unwinds.
struct BindFailure {
  const char* What;
  std::string Path;
};

[[noreturn]] void Fail(const char* what) { throw BindFailure{what, {}}; }

// The value of a DOM access whose type was checked before.
template <class T>
T Checked(simdjson::simdjson_result<T> result) {
  T value;
  if (std::move(result).get(value) != simdjson::SUCCESS) Fail("Unexpected JSON value");
  return value;
}

// Runs a binder for one member or entry and names it in a failure's path.
template <class F>
void InMember(std::string_view name, F&& bind) {
  try {
    bind();
  } catch (BindFailure& f) {
    f.Path.insert(0, name);
    f.Path.insert(0, 1, '.');
    throw;
  }
}
template <class F>
void InItem(std::size_t index, F&& bind) {
  try {
    bind();
  } catch (BindFailure& f) {
    f.Path.insert(0, "[" + std::to_string(index) + "]");
    throw;
  }
}

std::int32_t ReadInt(dom::element e) {
  if (e.type() != element_type::INT64) {
    Fail(e.type() == element_type::DOUBLE || e.type() == element_type::UINT64
             ? "The number is not a 32-bit integer"
             : "Expected a 32-bit integer");
  }
  const std::int64_t v = Checked(e.get_int64());
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    Fail("The number is not a 32-bit integer");
  return static_cast<std::int32_t>(v);
}

void ReadText(dom::element e, std::string& out) {
  const element_type t = e.type();
  if (t == element_type::NULL_VALUE) return;
  if (t != element_type::STRING) Fail("Expected a string or null");
  out.assign(Checked(e.get_string()));
}

void ReadText(dom::element e, std::optional<std::string>& out) {
  const element_type t = e.type();
  if (t == element_type::NULL_VALUE) return;
  if (t != element_type::STRING) Fail("Expected a string or null");
  out.emplace(Checked(e.get_string()));
}

char16_t ReadChar(dom::element e) {
  if (e.type() != element_type::STRING) Fail("Expected a string of exactly one character");
  const std::string_view s = Checked(e.get_string());
  std::size_t pos = 0;
  const char32_t cp = s.empty() ? 0 : text::DecodeUtf8(s, pos);
  if (s.empty() || pos != s.size() || cp >= 0x10000) Fail("Expected a string of exactly one character");
  return static_cast<char16_t>(cp);
}

// Null leaves the collection empty; anything but the expected kind fails.
bool OpenArray(dom::element e, dom::array& out) {
  const element_type t = e.type();
  if (t == element_type::NULL_VALUE) return false;
  if (t != element_type::ARRAY) Fail("Expected an array or null");
  out = Checked(e.get_array());
  return true;
}

bool OpenObject(dom::element e, dom::object& out) {
  const element_type t = e.type();
  if (t == element_type::NULL_VALUE) return false;
  if (t != element_type::OBJECT) Fail("Expected an object or null");
  out = Checked(e.get_object());
  return true;
}

dom::object RecordObject(dom::element e) {
  if (e.type() != element_type::OBJECT) Fail("Expected an object");
  return Checked(e.get_object());
}

void ReadInts(dom::element e, std::vector<std::int32_t>& out) {
  dom::array a;
  if (!OpenArray(e, a)) return;
  out.clear();
  out.reserve(a.size());
  std::size_t i = 0;
  for (dom::element item : a) {
    InItem(i++, [&] { out.push_back(ReadInt(item)); });
  }
}

// A set of texts: duplicates collapse, first occurrence keeps its place.
void ReadTextSet(dom::element e, std::vector<std::string>& out) {
  dom::array a;
  if (!OpenArray(e, a)) return;
  out.clear();
  std::unordered_set<std::string_view> seen;  // only for long lists
  const bool hashed = a.size() > 16;
  std::size_t i = 0;
  for (dom::element item : a) {
    InItem(i++, [&] {
      if (item.type() != element_type::STRING) Fail("Expected a string");
      const std::string_view s = Checked(item.get_string());
      if (hashed) {
        if (!seen.insert(s).second) return;
      } else {
        for (const auto& have : out)
          if (have == s) return;
      }
      out.emplace_back(s);
    });
  }
}

// A decimal 32-bit key: optional sign, then ASCII digits only.
bool ParseKey(std::string_view s, std::int32_t& key) noexcept {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return false;
  const std::uint32_t limit = negative ? 2147483648u : 2147483647u;
  std::uint32_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    const auto d = static_cast<std::uint32_t>(s[i] - '0');
    if (v > (limit - d) / 10) return false;
    v = v * 10 + d;
  }
  key = negative ? static_cast<std::int32_t>(0u - v) : static_cast<std::int32_t>(v);
  return true;
}

template <class Map, class BindValue>
void ReadIntMap(dom::element e, Map& map, BindValue&& bind) {
  dom::object o;
  if (!OpenObject(e, o)) return;
  map.Reserve(map.size() + o.size());
  for (dom::key_value_pair field : o) {
    InMember(field.key, [&] {
      std::int32_t key;
      if (!ParseKey(field.key, key)) Fail("Expected a 32-bit integer key");
      map.Put(key, bind(field.value));
    });
  }
}

Code BindCode(dom::element e) {
  Code c;
  for (dom::key_value_pair f : RecordObject(e)) {
    InMember(f.key, [&] {
      if (f.key == "C")
        ReadText(f.value, c.C);
      else if (f.key == "P")
        ReadText(f.value, c.P);
    });
  }
  return c;
}

Element BindElement(dom::element e) {
  Element el;
  for (dom::key_value_pair f : RecordObject(e)) {
    InMember(f.key, [&] {
      if (f.key == "Tag")
        ReadText(f.value, el.Tag);
      else if (f.key == "Min")
        el.Min = ReadInt(f.value);
      else if (f.key == "Max")
        el.Max = ReadInt(f.value);
      else if (f.key == "T")
        ReadText(f.value, el.T);
    });
  }
  return el;
}

Composite BindComposite(dom::element e) {
  Composite c;
  for (dom::key_value_pair f : RecordObject(e)) {
    InMember(f.key, [&] {
      if (f.key == "Tag")
        ReadText(f.value, c.Tag);
      else if (f.key == "Rules")
        ReadTextSet(f.value, c.Rules);
      else if (f.key == "S")
        ReadInts(f.value, c.S);
    });
  }
  return c;
}

Segment BindSegment(dom::element e) {
  Segment s;
  for (dom::key_value_pair f : RecordObject(e)) {
    InMember(f.key, [&] {
      const std::string_view k = f.key;
      if (k == "Tag")
        ReadText(f.value, s.Tag);
      else if (k == "FC")
        s.FC = ReadInt(f.value);
      else if (k == "SC")
        s.SC = ReadInt(f.value);
      else if (k == "Rules")
        ReadTextSet(f.value, s.Rules);
      else if (k == "SeqC")
        ReadText(f.value, s.SeqC);
      else if (k == "S")
        ReadInts(f.value, s.S);
    });
  }
  return s;
}

Group BindGroup(dom::element e) {
  Group g;
  for (dom::key_value_pair f : RecordObject(e)) {
    InMember(f.key, [&] {
      if (f.key == "Tag")
        ReadText(f.value, g.Tag);
      else if (f.key == "S")
        ReadInts(f.value, g.S);
    });
  }
  return g;
}

Message BindMessage(dom::element e) {
  Message m;
  for (dom::key_value_pair f : RecordObject(e)) {
    InMember(f.key, [&] {
      const std::string_view k = f.key;
      if (k == "Format")
        ReadText(f.value, m.Format);
      else if (k == "Version")
        ReadText(f.value, m.Version);
      else if (k == "Model")
        ReadText(f.value, m.Model);
      else if (k == "Type")
        ReadText(f.value, m.Type);
      else if (k == "S" && !f.value.is_null())
        ReadInts(f.value, m.S.emplace());
    });
  }
  return m;
}

Term BindTerm(dom::element e) {
  Term t;
  for (dom::key_value_pair f : RecordObject(e)) {
    InMember(f.key, [&] {
      const std::string_view k = f.key;
      switch (k.size()) {
        case 1:
          switch (k[0]) {
            case 'L': t.L = ReadInt(f.value); break;
            case 'T': t.T = static_cast<TermType>(ReadInt(f.value)); break;
            case 'O': t.O = ReadInt(f.value); break;
            case 'P': t.P = ReadInt(f.value); break;
            case 'U': t.U = ReadChar(f.value); break;
            case 'R': ReadText(f.value, t.R); break;
            case 'D': ReadText(f.value, t.D); break;
            default: break;
          }
          break;
        case 2:
          if (k == "Id") t.Id = ReadInt(f.value);
          break;
        case 3:
          if (k == "PId") t.PId = ReadInt(f.value);
          break;
        default:
          break;
      }
    });
  }
  return t;
}

SubRule BindSubRule(dom::element e) {
  SubRule s;
  for (dom::key_value_pair f : RecordObject(e)) {
    InMember(f.key, [&] {
      if (f.key == "Elements") ReadInts(f.value, s.Elements);
    });
  }
  return s;
}

Rule BindRule(dom::element e) {
  Rule r;
  for (dom::key_value_pair f : RecordObject(e)) {
    InMember(f.key, [&] {
      if (f.key == "Id") {
        r.Id = ReadInt(f.value);
      } else if (f.key == "SubRules") {
        dom::array a;
        if (!OpenArray(f.value, a)) return;
        r.SubRules.clear();
        std::size_t i = 0;
        for (dom::element item : a) InItem(i++, [&] { r.SubRules.push_back(BindSubRule(item)); });
      }
    });
  }
  return r;
}

void BindModel(dom::object root, FSet& model) {
  for (dom::key_value_pair f : root) {
    InMember(f.key, [&] {
      const std::string_view k = f.key;
      if (k == "Codes") {
        ReadIntMap(f.value, model.Codes, BindCode);
      } else if (k == "Elements") {
        ReadIntMap(f.value, model.Elements, BindElement);
      } else if (k == "Composites") {
        ReadIntMap(f.value, model.Composites, BindComposite);
      } else if (k == "Segments") {
        ReadIntMap(f.value, model.Segments, BindSegment);
      } else if (k == "Groups") {
        ReadIntMap(f.value, model.Groups, BindGroup);
      } else if (k == "Terms") {
        ReadIntMap(f.value, model.Terms, BindTerm);
      } else if (k == "Messages") {
        dom::object o;
        if (!OpenObject(f.value, o)) return;
        model.Messages.Reserve(model.Messages.size() + o.size());
        for (dom::key_value_pair m : o)
          InMember(m.key, [&] { model.Messages.Put(std::string(m.key), BindMessage(m.value)); });
      } else if (k == "Rules") {
        dom::array a;
        if (!OpenArray(f.value, a)) return;
        model.Rules.clear();
        model.Rules.reserve(a.size());
        std::size_t i = 0;
        for (dom::element item : a) InItem(i++, [&] { model.Rules.push_back(BindRule(item)); });
      } else if (k == "OrdinalIndex") {
        model.OrdinalIndex = ReadInt(f.value);
      }
      // "Format" is never read; other members are skipped.
    });
  }
}

// Parsers are kept per thread: every reader binds its models anew, and a
// warm parser saves its allocations. A parser that grew past this is
// dropped after use rather than kept for the thread's lifetime.
constexpr std::size_t kKeepCapacity = 16u * 1024 * 1024;

}  // namespace

std::unique_ptr<x12::FSet> FSetContext::FSet(std::string_view json) {
  static thread_local StrictJsonParser parser;
  struct Trim {
    StrictJsonParser& p;
    ~Trim() { p.TrimTo(kKeepCapacity); }
  } trim{parser};

  const dom::element root = parser.Parse(json);
  if (root.type() == element_type::NULL_VALUE) return nullptr;
  try {
    dom::object object;
    if (root.type() != element_type::OBJECT) Fail("Expected an object or null");
    object = Checked(root.get_object());
    auto model = std::make_unique<x12::FSet>();
    BindModel(object, *model);
    return model;
  } catch (const BindFailure& f) {
    throw JsonError(std::string(f.What) + " at $" + f.Path + ".");
  }
}

}  // namespace x12
