// Helpers of the parse-state tests: a model client that serves fixture
// models and counts its calls, and a loop that drives a ParseSet over an
// X12 input the way the reader does.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "../model/model_test_util.h"
#include "model/failures.h"
#include "model/fset.h"
#include "model/model_client.h"
#include "translation/parse_set.h"
#include "translation/parser_exception.h"
#include "translation/segment_helper.h"
#include "translation/x12_reader.h"

namespace x12::testing {

inline std::string ReadX12Fixture(const std::string& name) {
  std::ifstream in(std::string(X12_FIXTURES_DIR) + "/x12/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Answers by transaction set identifier (ST01); unknown ones get no model.
class FakeModelClient : public IModelClient {
 public:
  struct Request {
    std::string Format, Agency, Version, Message, Model;
    friend bool operator==(const Request&, const Request&) = default;
  };

  std::map<std::string, std::optional<std::string>> Answers;
  std::vector<Request> Requests;

  std::optional<std::string> GetFormat(const std::string& format, const std::string& agency,
                                       const std::string& version, const std::string& message,
                                       const std::string& model) override {
    Requests.push_back({format, agency, version, message, model});
    const auto it = Answers.find(message);
    return it == Answers.end() ? std::nullopt : it->second;
  }
};

// The three fixture models under their transaction set identifiers.
inline std::shared_ptr<FakeModelClient> FixtureClient() {
  auto client = std::make_shared<FakeModelClient>();
  client->Answers["850"] = ReadFixture("po850.json");
  client->Answers["837"] = ReadFixture("claim837.json");
  client->Answers["840"] = ReadFixture("unordered.json");
  return client;
}

// A parse state as the reader sets it up.
inline ParseSet NewParseSet(std::shared_ptr<IModelClient> client, std::int32_t maxErrors = 10000) {
  ParseSet set;
  set.Format = FSet::CreateInstance("X12");
  set._modelClient = std::move(client);
  set.MaxErrors = maxErrors;
  return set;
}

inline bool IsTag(std::string_view tag, char a, char b) {
  return tag.size() == 2 && (tag[0] | 0x20) == a && (tag[1] | 0x20) == b;
}

struct MatchedSegment {
  std::int32_t Index;
  std::int32_t Ordinal;
};

struct DriveOutcome {
  std::vector<MatchedSegment> Matched;
  std::int32_t Segments = 0;        // segments counted, as the reader counts them
  std::size_t MaxCandidates = 0;    // longest candidate list seen
  std::optional<std::string> Failure;  // text of the failure that stopped the loop
};

// Reads every segment, opens the message model at each ST, parses, and
// records failures as the reader does, stopping at the first one.
inline DriveOutcome Drive(std::string_view input, ParseSet& set) {
  DriveOutcome out;
  X12Reader reader(input);
  const Separators& separators = *reader.GetSeparators();
  std::optional<std::string_view> lastGs;
  std::int32_t& count = out.Segments;
  while (const std::optional<std::string_view> segment = reader.ReadSegment()) {
    if (segment->empty()) continue;
    bool atSt = true;
    const auto record = [&](const std::string& text, std::int32_t code) {
      set.AddError(atSt ? count : count - 1, text, code);
      out.Failure = text;
    };
    try {
      const std::string_view tag = SegmentHelper::GetTag(*segment, separators, count);
      if (IsTag(tag, 's', 't')) {
        if (!set.Candidates().empty()) set.AddError(count, 430);
        set.StartParsing(SegmentHelper::BuildContext(*segment, lastGs, &separators, count, ""));
      }
      atSt = false;
      const std::int32_t index = count++;
      const ParseResult result = set.Parse(index, *segment, tag, separators);
      out.MaxCandidates = std::max(out.MaxCandidates, set.Candidates().size());
      if (!result.Matched) continue;
      if (IsTag(tag, 's', 'e')) set.ClearCandidates();
      if (IsTag(tag, 'g', 's')) lastGs = *segment;
      out.Matched.push_back({index, result.Ordinal});
    } catch (const ParserException& e) {
      set.AddError(e.Index, e.Code);
      out.Failure = e.what();
      return out;
    } catch (const ModelException& e) {
      record(e.what(), 503);
      return out;
    } catch (const InvalidDataError& e) {
      record(e.what(), 201);
      return out;
    } catch (const HttpRequestError& e) {
      record(e.what(), 502);
      return out;
    } catch (const std::exception& e) {
      record(e.what(), 501);
      return out;
    }
  }
  return out;
}

// A term as the tests name it: its JSON name, or its segment's tag for the
// envelope's segments, which have none.
inline std::string NameOf(const FSet& model, std::int32_t ordinal) {
  const Term& term = model.GetTerm(ordinal);
  if (term.D) return std::string(*term.D);
  if (term.T == TermType::Segment) return model.GetSegment(term.Id).Tag;
  return "?";
}

inline std::vector<std::string> MatchedNames(const FSet& model, const DriveOutcome& outcome) {
  std::vector<std::string> names;
  for (const MatchedSegment& m : outcome.Matched) names.push_back(NameOf(model, m.Ordinal));
  return names;
}

}  // namespace x12::testing
