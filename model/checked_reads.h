// The model binding's reads over a simdjson DOM document: every value is
// checked, and a value that does not bind fails with what was expected and
// the path of its member ("Expected an object at $.Terms.5.").
#pragma once

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace x12 {

class CheckedReads {
 public:
  using Value = simdjson::dom::element;
  // Whether a collection's size is known when it opens.
  static constexpr bool kSizes = true;

  // A member that does not bind; the path grows as the failure unwinds.
  struct Failure {
    const char* What;
    std::string Path;
  };

  [[noreturn]] static void Fail(const char* what) { throw Failure{what, {}}; }

  static std::int32_t Int(Value e);
  static void Text(Value e, std::string& out);
  static void Text(Value e, std::optional<std::string>& out);
  static std::string_view String(Value e);  // a string, not null
  static std::optional<std::string_view> TextOrNull(Value e);  // a string, or nothing for null
  static char16_t Char(Value e);            // a string of one UTF-16 unit
  static bool IsNull(Value e) { return e.is_null(); }
  // Values of members the binding does not read: the DOM checked them.
  static void Skip(Value) noexcept {}

  // An array or null: open(count) once it is an array, then each(item).
  template <class Open, class Each>
  static void Items(Value e, Open&& open, Each&& each) {
    const auto t = e.type();
    if (t == simdjson::dom::element_type::NULL_VALUE) return;
    if (t != simdjson::dom::element_type::ARRAY) Fail("Expected an array or null");
    const simdjson::dom::array a = Checked(e.get_array());
    open(a.size());
    std::size_t i = 0;
    for (Value item : a) InItem(i++, [&] { each(item); });
  }

  // An object or null: open(count) once it is an object, then each(key, value).
  template <class Open, class Each>
  static void Fields(Value e, Open&& open, Each&& each) {
    const auto t = e.type();
    if (t == simdjson::dom::element_type::NULL_VALUE) return;
    if (t != simdjson::dom::element_type::OBJECT) Fail("Expected an object or null");
    const simdjson::dom::object o = Checked(e.get_object());
    open(o.size());
    EachField(o, each);
  }

  // A record: an object, never null.
  template <class Each>
  static void Record(Value e, Each&& each) {
    if (e.type() != simdjson::dom::element_type::OBJECT) Fail("Expected an object");
    EachField(Checked(e.get_object()), each);
  }

 private:
  // The value of an access whose type was checked before.
  template <class T>
  static T Checked(simdjson::simdjson_result<T> result) {
    T value;
    if (std::move(result).get(value) != simdjson::SUCCESS) Fail("Unexpected JSON value");
    return value;
  }

  template <class Each>
  static void EachField(simdjson::dom::object o, Each& each) {
    for (simdjson::dom::key_value_pair field : o) {
      try {
        each(field.key, field.value);
      } catch (Failure& f) {
        f.Path.insert(0, field.key);
        f.Path.insert(0, 1, '.');
        throw;
      }
    }
  }

  template <class F>
  static void InItem(std::size_t index, F&& bind) {
    try {
      bind();
    } catch (Failure& f) {
      f.Path.insert(0, "[" + std::to_string(index) + "]");
      throw;
    }
  }
};

}  // namespace x12
