// Generates X12 transaction sets that a message model accepts: walks the
// message's structure, starts loops again where they repeat, fills elements
// by their type and identifying segments with a code of their list, then
// parses the set and drops whatever the model does not expect, until the
// set parses cleanly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/fset.h"
#include "model/fset_context.h"
#include "model/model_client.h"
#include "model/segment_helper.h"
#include "translation/x12_reader.h"

namespace bench {

// Produces random but repeatable transaction sets by trial. A recursive walk over the model's
// terms emits candidate segments; the set is put into an envelope and read back by the X12 reader,
// and the segment at the first error is removed before the next try. The reader gets its model
// from a small client that hands out the same JSON the walk uses. The separators written by the
// walk are fixed and must agree with this header.
inline const std::string kIsa =
    "ISA*00*          *00*          *ZZ*SUBMITTER      *ZZ*RECEIVER       *240115*1030*^*00501*000000001*0*P*:~\n";

class ModelWalker {
 public:
  // modelJson: a model file; type and version: what ST01 and ST03 carry.
  ModelWalker(std::string modelJson, std::string type, std::string version)
      : json_(std::move(modelJson)), model_(x12::FSetContext::FSet(json_)), type_(std::move(type)),
        version_(std::move(version)) {
    if (!model_ || model_->Messages.empty()) throw std::runtime_error("model without messages");
  }

  std::string Gs() const { return "GS*HC*SUBMITTER*RECEIVER*20240115*1030*1*X*" + version_ + "~\n"; }

  // One transaction set (ST to SE, each segment with its terminator) that
  // parses without errors.
  std::string Set(std::uint32_t seed, int controlNumber) {
    // Reseeding makes the body depend on the seed and not on earlier calls.
    random_.seed(seed);
    std::vector<std::string> body;
    const x12::Message& message = model_->Messages.begin()->Value;
    // Leaves out the first and last entries, ST and SE, which Wrap writes. Adding 1 to i instead
    // of subtracting it from size() copes with an empty list.
    for (std::size_t i = 1; i + 1 < message.S->size(); ++i) Walk((*message.S)[i], body, 0);
    for (int attempt = 0; attempt < 500; ++attempt) {
      const std::string set = Wrap(body, controlNumber);
      const std::string input = kIsa + Gs() + set + "GE*1*1~\nIEA*1*000000001~\n";
      auto client = std::make_shared<Client>(json_);
      x12::X12Reader reader(input, client, x12::OperationMode::Default);
      while (reader.Read()) {
      }
      if (reader.Errors().empty()) return set;
      // Positions: ISA 1, GS 2, ST 3, then the body.
      const std::int32_t at = reader.Errors().front().Index - 4;
      // Index 4 is body[0]. An error in the envelope, ST or SE falls outside the body, where there
      // is no segment to drop.
      if (at < 0 || static_cast<std::size_t>(at) >= body.size()) throw std::runtime_error("set does not parse");
      // One at a time, because the removal shifts the positions after it and later errors may have
      // followed from this one.
      body.erase(body.begin() + at);
    }
    throw std::runtime_error("set does not parse");
  }

 private:
  // Answers a request with the walker's own JSON, whatever the arguments. It holds a reference, so
  // that string must outlive it.
  class Client : public x12::IModelClient {
   public:
    explicit Client(const std::string& json) : json_(json) {}
    std::optional<std::string> GetFormat(const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&) override {
      return json_;
    }

   private:
    const std::string& json_;
  };

  // For a controlNumber from 0 up the number has four digits: 0 gives 1000, 9001 gives 1001. SE01
  // counts ST and SE besides the body and is worked out again on each try, as the body shrinks.
  std::string Wrap(const std::vector<std::string>& body, int controlNumber) const {
    const std::string number = std::to_string(1000 + controlNumber % 9000);
    std::string out = "ST*" + type_ + "*" + number + "*" + version_ + "~\n";
    for (const std::string& segment : body) out += segment + "~\n";
    out += "SE*" + std::to_string(body.size() + 2) + "*" + number + "~\n";
    return out;
  }

  bool Chance(int percent) { return static_cast<int>(random_() % 100) < percent; }

  void Walk(std::int32_t ordinal, std::vector<std::string>& out, int depth) {
    const x12::Term& term = model_->GetTerm(ordinal);
    const std::int32_t max = x12::SegmentHelper::GetMax(term);
    if (term.T == x12::TermType::Segment) {
      out.push_back(Segment(term));
      // At most one repeat, filled anew, however high max is.
      if (max > 1 && Chance(15)) out.push_back(Segment(term));
      return;
    }
    if (term.T != x12::TermType::Loop && term.T != x12::TermType::All) return;
    const x12::Group& group = model_->GetLoop(term.Id);
    // Deeper loops repeat more, as claims and service lines do.
    const int instances = max > 1 ? 1 + static_cast<int>(random_() % static_cast<std::uint32_t>(std::min(max, depth >= 2 ? 4 : 2))) : 1;
    // With a max of 50, a loop at depth 2 or more runs one to four times, a shallower one once or
    // twice.
    for (int n = 0; n < instances; ++n)
      for (std::size_t i = 0; i < group.S.size(); ++i) {
        const x12::Term& child = model_->GetTerm(group.S[i]);
        // The first child is taken even if optional, since it is what starts the loop.
        if (i == 0 || child.U == 'M' || Chance(child.T == x12::TermType::Segment ? 20 : 40))
          Walk(group.S[i], out, depth + 1);
      }
  }

  std::string Segment(const x12::Term& term) {
    const x12::Segment& definition = model_->GetSegment(term.Id);
    const bool hl = definition.Tag == "HL";
    std::string out = definition.Tag;
    std::size_t kept = out.size();
    for (std::size_t i = 0; i < definition.S.size(); ++i) {
      const x12::Term& element = model_->GetTerm(definition.S[i]);
      std::string value;
      // HL is identified by its third element, other tags by the first through FC and, where SC is
      // set, by the second. These are filled even if optional.
      const bool identifying = (i == (hl ? 2u : 0u) && definition.FC != 0) || (i == 1 && definition.SC != 0);
      if (identifying) {
        value = FirstCode(model_->GetCodeSet(i == 1 && !hl ? definition.SC : definition.FC));
      } else if (element.U == 'M' || Chance(55)) {
        value = element.T == x12::TermType::Composite ? Composite(element) : Value(element);
      }
      out += '*';
      out += value;
      // Remembers the length up to the last value that is not empty: REF*EI** is cut back to
      // REF*EI.
      if (!value.empty()) kept = out.size();
    }
    out.resize(kept);  // no trailing empty elements
    return out;
  }

  std::string Composite(const x12::Term& term) {
    const x12::Composite& composite = model_->GetComposite(term.Id);
    std::string out;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < composite.S.size(); ++i) {
      const x12::Term& component = model_->GetTerm(composite.S[i]);
      if (i > 0) out += ':';
      if (component.U == 'M' || Chance(40)) out += Value(component);
      // Trailing colons are not counted, so HC:X:: becomes HC:X.
      if (out.size() > kept && out.back() != ':') kept = out.size();
    }
    out.resize(kept);
    return out;
  }

  std::string Value(const x12::Term& term) {
    if (term.T != x12::TermType::Element) return "X";
    const std::string_view codes = model_->GetCodeSet(term.Id);
    // A code list goes before the type, since a word from the table below need not be in it.
    if (!codes.empty()) return FirstCode(codes);
    const x12::Element& element = model_->GetElement(term.Id);
    const std::string_view type = element.T;
    if (type == "X12_DT") return "20240115";
    if (type == "X12_TM") return "1030";
    if (type.starts_with("X12_N")) return std::to_string(1 + random_() % 90);
    if (type == "X12_R") return std::to_string(1 + random_() % 900) + ".25";
    static const char* const words[] = {"ACME MEDICAL GROUP", "SPRINGFIELD", "1200 COMMERCE WAY", "JOHNSON",
                                        "MARIA", "SUITE 400", "A1B2C3D4E5", "REFERENCE"};
    std::string word = words[random_() % std::size(words)];
    const std::size_t max = element.Max > 0 ? static_cast<std::size_t>(element.Max) : word.size();
    if (word.size() > max) word.resize(max);
    // The word is not empty here, so falling short means that Min is the larger number and the
    // subtraction cannot wrap around.
    if (word.size() < static_cast<std::size_t>(std::max(element.Min, 1)))
      word.append(static_cast<std::size_t>(element.Min) - word.size(), 'X');
    return word;
  }

  // For ,EI, the second comma is at index 3, so two characters are taken from index 1. A list too
  // short to hold a code gives X.
  static std::string FirstCode(std::string_view codes) {
    if (codes.size() < 2) return "X";
    const std::size_t end = codes.find(',', 1);
    return std::string(codes.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
  }

  // Must stay declared before model_, which is built from it, because members are initialized in
  // this order.
  std::string json_;
  std::unique_ptr<x12::FSet> model_;
  std::string type_, version_;
  std::mt19937 random_;
};

}  // namespace bench
