// The model binding's reads straight from the bytes of a model file, with
// no document built first, for files in the plain form models are written
// in: objects, arrays, strings without escapes, integers in the 32-bit
// range, null, the four white-space bytes, valid UTF-8. At anything else
// (any other JSON, or a value CheckedReads would refuse) they throw
// GiveWay, and the file is bound again by CheckedReads, which accepts or
// refuses it with its own message. Within that form both give the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "model/unicode_text.h"

namespace x12 {

class DirectReads {
 public:
  struct GiveWay {};
  // Whether a collection's size is known when it opens.
  static constexpr bool kSizes = false;

  // The bytes still to read; every read takes one value from the front.
  struct Cursor {
    const char* At;
    const char* End;
  };
  using Value = Cursor*;

  [[noreturn]] static void Fail(const char*) { throw GiveWay{}; }
  // The bytes still to read.
  static std::size_t Left(Value c) noexcept { return static_cast<std::size_t>(c->End - c->At); }

  static std::int32_t Int(Value c);
  static void Text(Value c, std::string& out) {
    if (!IsNull(c)) out.assign(String(c));
  }
  static void Text(Value c, std::optional<std::string>& out) {
    if (!IsNull(c)) out.emplace(String(c));
  }
  static std::string_view String(Value c);
  // A text, or nothing for null.
  static std::optional<std::string_view> TextOrNull(Value c) {
    if (IsNull(c)) return std::nullopt;
    return String(c);
  }
  static char16_t Char(Value c) {
    char16_t unit = 0;
    if (!text::IsOneUtf16Unit(String(c), unit)) throw GiveWay{};
    return unit;
  }
  // Takes the value when it is null.
  static bool IsNull(Value c) {
    if (Next(c) != 'n') return false;
    if (c->End - c->At < 4 || std::memcmp(c->At, "null", 4) != 0) throw GiveWay{};
    c->At += 4;
    return true;
  }
  // Takes the bytes when the rest starts with them exactly, white space
  // included: the fixed parts of a record in the form model files are
  // written in, read without looking at their keys one by one.
  template <std::size_t N>
  [[gnu::always_inline]] static bool Takes(Value c, const char (&bytes)[N]) noexcept {
    constexpr std::size_t n = N - 1;
    static_assert(n >= 1 && n <= 16);
    const auto left = static_cast<std::size_t>(c->End - c->At);
    if constexpr (n > 8) {
      // Two comparisons of eight bytes, overlapping in the middle.
      if (left < n || Word(c->At) != Word(bytes) || Word(c->At + n - 8) != Word(bytes + n - 8)) return false;
    } else if (left >= 8) {
      // One comparison of eight bytes, those past the literal masked off;
      // the literal's word is built by shifts, so that it folds to a constant.
      std::uint64_t want = 0;
      for (std::size_t i = 0; i < n; ++i) want |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
      constexpr std::uint64_t mask = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
      if ((Word(c->At) & mask) != want) return false;
    } else if (left < n || std::memcmp(c->At, bytes, n) != 0) {
      return false;
    }
    c->At += n;
    return true;
  }
  // A member the binding does not read is read through all the same, so
  // that the whole file is checked: texts and nulls; anything else gives way.
  static void Skip(Value c) {
    if (!IsNull(c)) String(c);
  }

  template <class Open, class Each>
  static void Items(Value c, Open&& open, Each&& each) {
    if (IsNull(c)) return;
    Take(c, '[');
    open(std::size_t{0});
    if (Next(c) == ']') {
      ++c->At;
      return;
    }
    do each(c);
    while (MoreIn(c, ']'));
  }

  template <class Open, class Each>
  static void Fields(Value c, Open&& open, Each&& each) {
    if (IsNull(c)) return;
    Take(c, '{');
    open(std::size_t{0});
    Members(c, each);
  }

  template <class Each>
  static void Record(Value c, Each&& each) {
    Take(c, '{');
    Members(c, each);
  }

  // The root object; nothing but white space may follow it.
  template <class Each>
  static void Root(std::string_view json, Each&& each) {
    if (!Readable(json)) throw GiveWay{};
    Cursor c{json.data(), json.data() + json.size()};
    Record(&c, each);
    if (Next(&c) != '\0' || c.At != c.End) throw GiveWay{};
  }

 private:
  static std::uint64_t Word(const char* at) noexcept {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
  }

  // Valid UTF-8, and no larger than the checked reader takes.
  static bool Readable(std::string_view json) noexcept;

  // The byte at which the next value or separator starts, past white space.
  static char Next(Value c) noexcept {
    while (c->At != c->End) {
      const char b = *c->At;
      // Bytes up to the space are white space or never allowed here.
      if (static_cast<unsigned char>(b) > ' ' || (b != ' ' && b != '\n' && b != '\r' && b != '\t')) return b;
      ++c->At;
    }
    return '\0';  // never a byte the form allows here
  }
  static void Take(Value c, char b) {
    if (Next(c) != b) throw GiveWay{};
    ++c->At;
  }
  // After a value in a container: a comma (another value follows) or the close.
  static bool MoreIn(Value c, char close) {
    const char b = Next(c);
    ++c->At;
    if (b == ',') return true;
    if (b != close) throw GiveWay{};
    return false;
  }
  template <class Each>
  static void Members(Value c, Each& each) {
    if (Next(c) == '}') {
      ++c->At;
      return;
    }
    do {
      const std::string_view key = String(c);
      Take(c, ':');
      each(key, c);
    } while (MoreIn(c, '}'));
  }
};

}  // namespace x12
