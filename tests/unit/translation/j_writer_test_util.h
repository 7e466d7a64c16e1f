// Helpers of the JSON writer tests: a merged model (envelope plus a fixture
// model, as the reader holds it), segments named by the JSON name of their
// term, a driver that records what the writer hands out after each segment,
// and a canonical form of JSON documents built with simdjson.
#pragma once

#include <gtest/gtest.h>
#include <simdjson.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "../model/model_test_util.h"
#include "model/fset.h"
#include "translation/j_writer.h"
#include "translation/splitter.h"
#include "x12_text.h"

namespace x12::testing {

// The built-in envelope model with a fixture model merged into it. Fixture
// ordinals and ids never collide with the envelope's, so plain adds do.
inline std::unique_ptr<FSet> MergedModel(const std::string& fixture) {
  auto merged = FSet::CreateInstance("X12");
  const auto loaded = LoadFixture(fixture);
  for (const auto& e : loaded->Codes) merged->Codes.TryAdd(e.Key, e.Value);
  for (const auto& e : loaded->Elements) merged->Elements.TryAdd(e.Key, e.Value);
  for (const auto& e : loaded->Composites) merged->Composites.TryAdd(e.Key, e.Value);
  for (const auto& e : loaded->Segments) merged->Segments.TryAdd(e.Key, e.Value);
  for (const auto& e : loaded->Groups) merged->Groups.TryAdd(e.Key, e.Value);
  for (const auto& e : loaded->Messages) merged->Messages.TryAdd(e.Key, e.Value);
  for (const auto& e : loaded->Terms) merged->Terms.TryAdd(e.Key, e.Value);
  merged->Texts.Take(loaded->Texts);
  return merged;
}

// One segment for the writer: its text and the term it was matched to,
// given by JSON name ("Parent/Child" where a name occurs twice); empty for
// an envelope segment, which is found by its tag.
struct Seg {
  std::string text;
  std::string term;
};

// The ISA text of the usual layout without its terminator.
inline std::string IsaText() {
  std::string isa = Isa();
  isa.pop_back();
  return isa;
}

// The ISA segment object the writer gives for IsaText().
inline const std::string kIsaJson =
    R"("ISA":{"AuthorizationInformationQualifier_1":"00","AuthorizationInformation_2":"          ",)"
    R"("SecurityInformationQualifier_3":"00","SecurityInformation_4":"          ","SenderIDQualifier_5":"ZZ",)"
    R"("InterchangeSenderID_6":"SENDER         ","ReceiverIDQualifier_7":"ZZ",)"
    R"("InterchangeReceiverID_8":"RECEIVER       ","InterchangeDate_9":"210101","InterchangeTime_10":"1200",)"
    R"("InterchangeControlStandardsIdentifier_11":"^","InterchangeControlVersionNumber_12":"00501",)"
    R"("InterchangeControlNumber_13":"000000001","AcknowledgementRequested_14":"0","UsageIndicator_15":"T",)"
    R"("ComponentElementSeparator_16":":"})";

inline std::int32_t OrdinalByPath(const FSet& model, std::string_view path) {
  const std::size_t slash = path.find('/');
  const std::string_view parent = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (const auto& e : model.Terms) {
    if (!e.Value.D || *e.Value.D != name) continue;
    if (!parent.empty()) {
      const Term* p = e.Value.PId > 0 ? model.Terms.Find(e.Value.PId) : nullptr;
      if (p == nullptr || !p->D || *p->D != parent) continue;
    }
    return e.Key;
  }
  throw std::runtime_error("no term named " + std::string(path));
}

inline std::int32_t OrdinalOf(const FSet& model, const Seg& seg) {
  if (!seg.term.empty()) return OrdinalByPath(model, seg.term);
  const std::size_t end = seg.text.find('*');
  std::int32_t ordinal = -1;
  if (!model.TryGetFromControls(seg.text.substr(0, end), ordinal))
    throw std::runtime_error("no envelope segment " + seg.text);
  return ordinal;
}

// The message key of the model's only message.
inline std::string OnlyMessageKey(const FSet& model) {
  for (const auto& e : model.Messages) return e.Key;
  return {};
}

// What one run of the writer gave: the result after every segment, and the
// document after End.
struct Outcome {
  std::vector<std::string> results;
  std::string document;

  std::vector<std::string> Pieces() const {
    std::vector<std::string> pieces;
    for (const auto& r : results)
      if (!r.empty()) pieces.push_back(r);
    return pieces;
  }
};

inline std::optional<std::string_view> KeyFor(const Seg& seg, const std::string& key) {
  if (seg.text.rfind("ST*", 0) == 0) return std::string_view(key);
  return std::nullopt;
}

// Feeds the segments to a new writer, as the reader would, and ends it.
inline Outcome Drive(const FSet& model, const std::vector<Seg>& segments,
                 std::optional<Splitter> splitter = std::nullopt,
                 const Separators& separators = StarSeparators()) {
  JWriter writer(separators, std::move(splitter));
  writer.WriteStartArray();
  const std::string key = OnlyMessageKey(model);
  Outcome run;
  for (const Seg& seg : segments) {
    const std::int32_t ordinal = OrdinalOf(model, seg);
    writer.WriteX12(seg.text, ordinal, model, model.GetParentLoopId(ordinal), KeyFor(seg, key));
    run.results.emplace_back(writer.Result());
  }
  writer.End();
  run.document = std::string(writer.Result());
  return run;
}

// The X12 text the X12 writer reads back from a document, and the text of
// a list of segments, each followed by "~".
std::string ReadBack(std::string_view document);
std::string X12Of(const std::vector<Seg>& segments);

// A canonical text of a JSON value: objects and arrays as they stand,
// strings with only the quotation mark and backslash escaped. Arrays under
// a member named `cut` are written empty and their items collected, in
// document order, into `items`.
std::string Canonical(simdjson::dom::element e, std::string_view cut = {},
                      std::vector<std::string>* items = nullptr);
// Canonical form of a JSON text; fails the test when it is not valid JSON.
std::string CanonicalOf(std::string_view json, std::string_view cut = {},
                        std::vector<std::string>* items = nullptr);
bool IsValidJson(std::string_view json);

}  // namespace x12::testing
