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
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/checked_reads.h"
#include "model/direct_reads.h"
#include "model/failures.h"
#include "model/strict_json.h"

namespace x12 {
namespace {

// Every binder reads through R: DirectReads (the bytes as they come, giving
// way at anything but the plain form) or CheckedReads (a DOM document,
// failures named).
template <class R>
using V = typename R::Value;

// Parsers and buffers are kept per thread: every reader binds its models
// anew, and warm ones save their allocations. One that grew past this is
// dropped after use rather than kept for the thread's lifetime.
constexpr std::size_t kKeepCapacity = 16u * 1024 * 1024;

// A list whose length the reader does not tell ahead is read into a
// per-thread vector first, so that the model's own list is allocated once,
// at its size, instead of growing by doubling.
template <class R>
void ReadInts(V<R> e, std::vector<std::int32_t>& out) {
  if constexpr (R::kSizes) {
    R::Items(
        e,
        [&](std::size_t count) {
          out.clear();
          out.reserve(count);
        },
        [&](V<R> item) { out.push_back(R::Int(item)); });
  } else {
    static thread_local std::vector<std::int32_t> read;
    read.clear();
    bool array = false;
    R::Items(
        e, [&](std::size_t) { array = true; }, [&](V<R> item) { read.push_back(R::Int(item)); });
    if (array) out.assign(read.begin(), read.end());
    if (read.capacity() * sizeof(read[0]) > kKeepCapacity) read = {};
  }
}

// Whether a member's key is the given one, compared as bytes of a known length.
template <std::size_t N>
[[gnu::always_inline]] inline bool KeyIs(std::string_view k, const char (&name)[N]) noexcept {
  return k.size() == N - 1 && std::memcmp(k.data(), name, N - 1) == 0;
}

// A set of texts: duplicates collapse, first occurrence keeps its place.
// The texts stay where the reader put them until the file is bound, so the
// set looks them up there: linearly among the first few, then hashed. The
// first few go into the list at once, at the end.
template <class R>
void ReadTextSet(V<R> e, std::vector<std::string>& out) {
  constexpr std::size_t kLinear = 16;
  std::string_view first[kLinear];
  std::size_t firstCount = 0;
  bool array = false;
  std::unordered_set<std::string_view> seen;
  R::Items(
      e,
      [&](std::size_t) {
        out.clear();
        array = true;
      },
      [&](V<R> item) {
        const std::string_view s = R::String(item);
        if (seen.empty()) {
          for (std::size_t i = 0; i < firstCount; ++i)
            if (first[i] == s) return;
          if (firstCount < kLinear) {
            first[firstCount++] = s;
            return;
          }
          seen.insert(first, first + kLinear);
          out.assign(first, first + kLinear);
        }
        if (seen.insert(s).second) out.emplace_back(s);
      });
  if (array && seen.empty()) out.assign(first, first + firstCount);
}

// A decimal 32-bit key: optional sign, then ASCII digits only.
bool ParseKey(std::string_view s, std::int32_t& key) noexcept {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return false;
  while (i + 1 < s.size() && s[i] == '0') ++i;  // leading zeros, the last digit kept
  if (s.size() - i > 10) return false;          // eleven digits are out of range
  std::uint64_t v = 0;
  for (; i < s.size(); ++i) {
    const auto digit = static_cast<unsigned char>(s[i] - '0');
    if (digit > 9) return false;
    v = v * 10 + digit;
  }
  if (v > (negative ? 2147483648u : 2147483647u)) return false;
  key = negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v)) : static_cast<std::int32_t>(v);
  return true;
}

// Entries of a map whose size a reader does not tell ahead, bound here
// first, so that the map is sized once instead of growing (and moving) by
// doubling, a large table in fresh memory on every bind.
template <class T>
class Staging {
 public:
  static std::vector<std::pair<std::int32_t, T>>& Entries() {
    static thread_local std::vector<std::pair<std::int32_t, T>> entries;
    return entries;
  }
  Staging() { Entries().clear(); }
  ~Staging() {
    auto& entries = Entries();
    entries.clear();
    if (entries.capacity() * sizeof(entries[0]) > kKeepCapacity) entries = {};
  }
};

template <class R, class Map, class BindValue>
void ReadIntMap(V<R> e, Map& map, BindValue&& bind) {
  using T = std::remove_reference_t<decltype(*map.Find(0))>;
  // The terms, the bulk of a model, go straight into their table, sized from
  // the bytes left (a written term takes more than 64 of them; a table that
  // does not fit grows), so that neither a staging copy nor a merge that
  // puts entries before them moves them to memory of its own.
  constexpr bool kTerms = std::is_same_v<Map, TermTable>;
  if constexpr (R::kSizes || kTerms) {
    R::Fields(
        e,
        [&](std::size_t count) {
          if constexpr (R::kSizes)
            map.Reserve(map.size() + count);
          else
            map.Reserve(map.size() + R::Left(e) / 64);
        },
        [&](std::string_view name, V<R> value) {
          std::int32_t key;
          if (!ParseKey(name, key)) R::Fail("Expected a 32-bit integer key");
          bind(value, map.Renew(key));
        });
  } else {
    const Staging<T> staging;
    auto& entries = Staging<T>::Entries();
    R::Fields(
        e, [](std::size_t) {},
        [&](std::string_view name, V<R> value) {
          std::int32_t key;
          if (!ParseKey(name, key)) R::Fail("Expected a 32-bit integer key");
          bind(value, entries.emplace_back(key, T{}).second);
        });
    map.Reserve(map.size() + entries.size());
    for (auto& entry : entries) map.Put(entry.first, std::move(entry.second));
  }
}

template <class R>
void BindCode(V<R> e, Code& c) {
  R::Record(e, [&](std::string_view k, V<R> v) {
    if (KeyIs(k, "C"))
      R::Text(v, c.C);
    else if (KeyIs(k, "P"))
      R::Text(v, c.P);
    else
      R::Skip(v);
  });
}

template <class R>
void BindElement(V<R> e, Element& el) {
  R::Record(e, [&](std::string_view k, V<R> v) {
    if (KeyIs(k, "Tag"))
      R::Text(v, el.Tag);
    else if (KeyIs(k, "Min"))
      el.Min = R::Int(v);
    else if (KeyIs(k, "Max"))
      el.Max = R::Int(v);
    else if (KeyIs(k, "T"))
      R::Text(v, el.T);
    else
      R::Skip(v);
  });
}

template <class R>
void BindComposite(V<R> e, Composite& c) {
  R::Record(e, [&](std::string_view k, V<R> v) {
    if (KeyIs(k, "Tag"))
      R::Text(v, c.Tag);
    else if (KeyIs(k, "Rules"))
      ReadTextSet<R>(v, c.Rules);
    else if (KeyIs(k, "S"))
      ReadInts<R>(v, c.S);
    else
      R::Skip(v);
  });
}

template <class R>
void BindSegment(V<R> e, Segment& s) {
  R::Record(e, [&](std::string_view k, V<R> v) {
    if (KeyIs(k, "Tag"))
      R::Text(v, s.Tag);
    else if (KeyIs(k, "FC"))
      s.FC = R::Int(v);
    else if (KeyIs(k, "SC"))
      s.SC = R::Int(v);
    else if (KeyIs(k, "Rules"))
      ReadTextSet<R>(v, s.Rules);
    else if (KeyIs(k, "SeqC"))
      R::Text(v, s.SeqC);
    else if (KeyIs(k, "S"))
      ReadInts<R>(v, s.S);
    else
      R::Skip(v);
  });
}

template <class R>
void BindGroup(V<R> e, Group& g) {
  R::Record(e, [&](std::string_view k, V<R> v) {
    if (KeyIs(k, "Tag"))
      R::Text(v, g.Tag);
    else if (KeyIs(k, "S"))
      ReadInts<R>(v, g.S);
    else
      R::Skip(v);
  });
}

template <class R>
void BindMessage(V<R> e, Message& m) {
  R::Record(e, [&](std::string_view k, V<R> v) {
    if (KeyIs(k, "Format"))
      R::Text(v, m.Format);
    else if (KeyIs(k, "Version"))
      R::Text(v, m.Version);
    else if (KeyIs(k, "Model"))
      R::Text(v, m.Model);
    else if (KeyIs(k, "Type"))
      R::Text(v, m.Type);
    else if (KeyIs(k, "S")) {
      if (!R::IsNull(v)) ReadInts<R>(v, m.S.emplace());
    } else {
      R::Skip(v);
    }
  });
}

// A term's text goes to the model's store.
template <class R>
void ReadText(V<R> v, ModelText& out, TextStore& texts) {
  if (const std::optional<std::string_view> text = R::TextOrNull(v)) out = texts.Keep(*text);
}
template <class R>
void ReadText(V<R> v, std::optional<ModelText>& out, TextStore& texts) {
  if (const std::optional<std::string_view> text = R::TextOrNull(v)) out = texts.Keep(*text);
}

template <class R>
void BindTerm(V<R> e, Term& t, TextStore& texts) {
  R::Record(e, [&](std::string_view k, V<R> v) {
    if (k.size() == 1) {
      switch (k[0]) {
        case 'L': t.L = R::Int(v); return;
        case 'T': t.T = static_cast<TermType>(R::Int(v)); return;
        case 'O': t.O = R::Int(v); return;
        case 'P': t.P = R::Int(v); return;
        case 'U': t.U = R::Char(v); return;
        case 'R': ReadText<R>(v, t.R, texts); return;
        case 'D': ReadText<R>(v, t.D, texts); return;
        default: break;
      }
    } else if (KeyIs(k, "Id")) {
      t.Id = R::Int(v);
      return;
    } else if (KeyIs(k, "PId")) {
      t.PId = R::Int(v);
      return;
    }
    R::Skip(v);
  });
}

// Records as the model writer writes every one: all their members once, in
// one order, with no white space, read without looking at the keys one by
// one. At the first byte that differs the record is read again from its
// start the general way, which gives the same for this form.
template <class T, class Plain>
bool TakesWritten(DirectReads::Value c, T& value, Plain&& plain) {
  const char* const start = c->At;
  if (plain(c, value)) return true;
  c->At = start;
  value = T{};
  return false;
}

bool ReadPlainElement(DirectReads::Value c, Element& el) {
  using D = DirectReads;
  if (!D::Takes(c, "{\"Tag\":")) return false;
  D::Text(c, el.Tag);
  if (!D::Takes(c, ",\"Min\":")) return false;
  el.Min = D::Int(c);
  if (!D::Takes(c, ",\"Max\":")) return false;
  el.Max = D::Int(c);
  if (!D::Takes(c, ",\"T\":")) return false;
  D::Text(c, el.T);
  return D::Takes(c, "}");
}

bool ReadPlainSegment(DirectReads::Value c, Segment& s) {
  using D = DirectReads;
  if (!D::Takes(c, "{\"Tag\":")) return false;
  D::Text(c, s.Tag);
  if (!D::Takes(c, ",\"FC\":")) return false;
  s.FC = D::Int(c);
  if (!D::Takes(c, ",\"SC\":")) return false;
  s.SC = D::Int(c);
  if (!D::Takes(c, ",\"Rules\":")) return false;
  ReadTextSet<D>(c, s.Rules);
  if (!D::Takes(c, ",\"SeqC\":")) return false;
  D::Text(c, s.SeqC);
  if (!D::Takes(c, ",\"S\":")) return false;
  ReadInts<D>(c, s.S);
  return D::Takes(c, "}");
}

template <class R>
void BindAnyElement(V<R> e, Element& el) {
  if constexpr (std::is_same_v<R, DirectReads>)
    if (TakesWritten(e, el, ReadPlainElement)) return;
  BindElement<R>(e, el);
}

template <class R>
void BindAnySegment(V<R> e, Segment& s) {
  if constexpr (std::is_same_v<R, DirectReads>)
    if (TakesWritten(e, s, ReadPlainSegment)) return;
  BindSegment<R>(e, s);
}

bool ReadPlainTerm(DirectReads::Value c, Term& t, TextStore& texts) {
  using D = DirectReads;
  if (!D::Takes(c, "{\"Id\":")) return false;
  t.Id = D::Int(c);
  if (!D::Takes(c, ",\"L\":")) return false;
  t.L = D::Int(c);
  if (!D::Takes(c, ",\"T\":")) return false;
  t.T = static_cast<TermType>(D::Int(c));
  if (!D::Takes(c, ",\"O\":")) return false;
  t.O = D::Int(c);
  if (!D::Takes(c, ",\"P\":")) return false;
  t.P = D::Int(c);
  if (!D::Takes(c, ",\"U\":")) return false;
  // A usage of one ASCII character, as every written one is, is that character.
  if (c->End - c->At >= 3 && c->At[0] == '"' && c->At[2] == '"' && c->At[1] >= ' ' && c->At[1] <= '~' &&
      c->At[1] != '"' && c->At[1] != '\\') {
    t.U = static_cast<char16_t>(c->At[1]);
    c->At += 3;
  } else {
    t.U = D::Char(c);
  }
  if (!D::Takes(c, ",\"R\":")) return false;
  ReadText<D>(c, t.R, texts);
  if (!D::Takes(c, ",\"D\":")) return false;
  ReadText<D>(c, t.D, texts);
  if (!D::Takes(c, ",\"PId\":")) return false;
  t.PId = D::Int(c);
  return D::Takes(c, "}");
}

template <class R>
void BindAnyTerm(V<R> e, Term& t, TextStore& texts) {
  if constexpr (std::is_same_v<R, DirectReads>)
    if (TakesWritten(e, t, [&](DirectReads::Value c, Term& term) { return ReadPlainTerm(c, term, texts); }))
      return;
  BindTerm<R>(e, t, texts);
}

template <class R>
void BindSubRule(V<R> e, SubRule& s) {
  R::Record(e, [&](std::string_view k, V<R> v) {
    if (KeyIs(k, "Elements"))
      ReadInts<R>(v, s.Elements);
    else
      R::Skip(v);
  });
}

template <class R>
void BindRule(V<R> e, Rule& r) {
  R::Record(e, [&](std::string_view k, V<R> v) {
    if (KeyIs(k, "Id"))
      r.Id = R::Int(v);
    else if (KeyIs(k, "SubRules"))
      R::Items(
          v, [&](std::size_t) { r.SubRules.clear(); },
          [&](V<R> item) { BindSubRule<R>(item, r.SubRules.emplace_back()); });
    else
      R::Skip(v);
  });
}

// One member of the model file's root object.
template <class R>
void BindMember(std::string_view k, V<R> v, FSet& model) {
  if (KeyIs(k, "Codes")) {
    ReadIntMap<R>(v, model.Codes, BindCode<R>);
  } else if (KeyIs(k, "Elements")) {
    ReadIntMap<R>(v, model.Elements, BindAnyElement<R>);
  } else if (KeyIs(k, "Composites")) {
    ReadIntMap<R>(v, model.Composites, BindComposite<R>);
  } else if (KeyIs(k, "Segments")) {
    ReadIntMap<R>(v, model.Segments, BindAnySegment<R>);
  } else if (KeyIs(k, "Groups")) {
    ReadIntMap<R>(v, model.Groups, BindGroup<R>);
  } else if (KeyIs(k, "Terms")) {
    ReadIntMap<R>(v, model.Terms, [&](V<R> term, Term& t) { BindAnyTerm<R>(term, t, model.Texts); });
  } else if (KeyIs(k, "Messages")) {
    R::Fields(
        v, [&](std::size_t count) { model.Messages.Reserve(model.Messages.size() + count); },
        [&](std::string_view key, V<R> m) { BindMessage<R>(m, model.Messages.Renew(std::string(key))); });
  } else if (KeyIs(k, "Rules")) {
    R::Items(
        v,
        [&](std::size_t count) {
          model.Rules.clear();
          model.Rules.reserve(count);
        },
        [&](V<R> item) { BindRule<R>(item, model.Rules.emplace_back()); });
  } else if (KeyIs(k, "OrdinalIndex")) {
    model.OrdinalIndex = R::Int(v);
  } else {
    R::Skip(v);  // "Format" is never read; other members are skipped
  }
}

std::unique_ptr<x12::FSet> BindDirect(std::string_view json) {
  auto model = std::make_unique<x12::FSet>();
  DirectReads::Root(json, [&](std::string_view k, DirectReads::Value v) { BindMember<DirectReads>(k, v, *model); });
  return model;
}

std::unique_ptr<x12::FSet> BindChecked(std::string_view json) {
  static thread_local StrictJsonParser parser;
  struct Trim {
    StrictJsonParser& p;
    ~Trim() { p.TrimTo(kKeepCapacity); }
  } trim{parser};

  const simdjson::dom::element root = parser.Parse(json);
  if (root.is_null()) return nullptr;
  try {
    if (!root.is_object()) CheckedReads::Fail("Expected an object or null");
    auto model = std::make_unique<x12::FSet>();
    CheckedReads::Record(root, [&](std::string_view k, CheckedReads::Value v) {
      BindMember<CheckedReads>(k, v, *model);
    });
    return model;
  } catch (const CheckedReads::Failure& f) {
    throw JsonError(std::string(f.What) + " at $" + f.Path + ".");
  }
}

}  // namespace

std::unique_ptr<x12::FSet> FSetContext::FSet(std::string_view json) {
  try {
    return BindDirect(json);
  } catch (const DirectReads::GiveWay&) {
  }
  return BindChecked(json);
}

std::unique_ptr<x12::FSet> FSetContext::FSetDirect(std::string_view json) {
  try {
    return BindDirect(json);
  } catch (const DirectReads::GiveWay&) {
    return nullptr;
  }
}

std::unique_ptr<x12::FSet> FSetContext::FSetChecked(std::string_view json) { return BindChecked(json); }

}  // namespace x12
