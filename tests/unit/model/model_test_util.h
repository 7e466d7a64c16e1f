// Helpers of the model tests: fixture files and finding terms by JSON name.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "model/fset.h"
#include "model/fset_context.h"

namespace x12::testing {

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(X12_FIXTURES_DIR) + "/models/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::unique_ptr<FSet> LoadFixture(const std::string& name) {
  auto model = FSetContext::FSet(ReadFixture(name));
  if (!model) throw std::runtime_error("fixture " + name + " is null");
  return model;
}

// The ordinal of the first term carrying the JSON name; fails the test when none does.
inline std::int32_t OrdinalOf(const FSet& model, std::string_view name) {
  for (const auto& e : model.Terms)
    if (e.Value.D && *e.Value.D == name) return e.Key;
  ADD_FAILURE() << "no term named " << name;
  return 0;
}

// A copy of a text of a term made by a test, kept for the whole test program.
inline ModelText KeepForTests(std::string_view text) {
  static std::mutex lock;
  static TextStore texts;
  const std::lock_guard<std::mutex> hold(lock);
  return texts.Keep(text);
}

// A term as a model file lists it.
inline Term MakeTerm(std::int32_t ordinal, TermType kind, std::int32_t id, std::int32_t level, std::int32_t parent,
                     std::string_view repeat, std::optional<std::string_view> name = std::nullopt) {
  Term t;
  t.O = ordinal;
  t.T = kind;
  t.Id = id;
  t.L = level;
  t.PId = parent;
  t.R = KeepForTests(repeat);
  if (name) t.D = KeepForTests(*name);
  return t;
}

// A separators set as the reader has it for "*", "~", ":" and "^".
inline Separators StarSeparators() {
  Separators s;
  s.DataElement = U'*';
  s.Segment = U'~';
  s.ComponentDataElement = U':';
  s.RepetitionDataElement = U'^';
  return s;
}

// The message of a runtime_error thrown by f, or "" when none is thrown.
template <class F>
std::string FailureOf(F&& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

}  // namespace x12::testing
