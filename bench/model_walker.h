// Generates X12 transaction sets that a message model accepts: walks the
// message's structure, starts loops again where they repeat, fills elements
// by their type and identifying segments with a code of their list, then
// parses the set and drops whatever the model does not expect, until the
// set parses cleanly. With WalkerOptions::validates the sets also validate
// cleanly at check level 2: values meet their element's type, code list and
// lengths, HL and sequence numbers run as the checks count them, and what
// the validator still reports is mended, or the set is walked afresh from a
// seed derived from the given one. At check level 4 (WalkerOptions::level)
// the segments and composites also keep their definitions' syntax rules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <cstdio>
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
#include "model/syntax_rules.h"
#include "translation/read_options.h"
#include "translation/x12_reader.h"
#include "validation/validate_options.h"
#include "validation/validation_set.h"
#include "validation/x12_validator.h"

namespace bench {

// Produces random but repeatable transaction sets by trial. A recursive walk over the model's
// terms emits candidate segments; the set is put into an envelope and read back by the X12 reader,
// and the segment at the first error is removed before the next try. The reader gets its model
// from a small client that hands out the same JSON the walk uses. The separators written by the
// walk are fixed and must agree with this header.
inline const std::string kIsa =
    "ISA*00*          *00*          *ZZ*SUBMITTER      *ZZ*RECEIVER       *240115*1030*^*00501*000000001*0*P*:~\n";

struct WalkerOptions {
  // Sets that validate cleanly at check level 2, not only parse. Set
  // throws for a model that admits none (one whose first HL must carry a
  // parent ID, as the generated claim-like model's does).
  bool validates = false;
  // The check level at which those sets validate cleanly: 2, or 4, where a
  // value that a syntax rule names is filled or left out as the rule asks.
  int level = 2;
  // The most instances a repeating loop gets; 0: two, four in deeper loops.
  int maxInstances = 0;
  // GS01 of Gs().
  std::string functionalId = "HC";
};

class ModelWalker {
 public:
  // modelJson: a model file; type and version: what ST01 and ST03 carry.
  ModelWalker(std::string modelJson, std::string type, std::string version, WalkerOptions options = {})
      : json_(std::move(modelJson)), model_(x12::FSetContext::FSet(json_)), type_(std::move(type)),
        version_(std::move(version)), options_(std::move(options)) {
    if (!model_ || model_->Messages.empty()) throw std::runtime_error("model without messages");
  }

  std::string Gs() const {
    return "GS*" + options_.functionalId + "*SUBMITTER*RECEIVER*20240115*1030*1*X*" + version_ + "~\n";
  }

  // One transaction set (ST to SE, each segment with its terminator) that
  // parses without errors, and with WalkerOptions::validates validates
  // without errors too.
  std::string Set(std::uint32_t seed, int controlNumber) {
    if (!options_.validates) return Wrap(Parsing(seed, controlNumber), controlNumber);
    // Another seed walks other choices; a prime step keeps the seeds apart.
    for (std::uint32_t attempt = 0; attempt < 50; ++attempt) {
      std::vector<std::string> body = Parsing(seed + attempt * 7919u, controlNumber);
      if (Mended(body, controlNumber)) return Wrap(body, controlNumber);
    }
    throw std::runtime_error("no set validates: " + lastFault_);
  }

 private:
  // The walked body, with every segment the parse does not expect dropped.
  std::vector<std::string> Parsing(std::uint32_t seed, int controlNumber) {
    random_.seed(seed);
    std::vector<std::string> body;
    const x12::Message& message = model_->Messages.begin()->Value;
    for (std::size_t i = 1; i + 1 < message.S->size(); ++i) Walk((*message.S)[i], body, 0);
    for (int attempt = 0; attempt < 500; ++attempt) {
      const std::string input = Envelope(Wrap(body, controlNumber));
      auto client = std::make_shared<Client>(json_);
      x12::X12Reader reader(input, client, x12::OperationMode::Default);
      while (reader.Read()) {
      }
      if (reader.Errors().empty()) return body;
      const std::int32_t at = reader.Errors().front().Index - kBodyIndex;
      if (at < 0 || static_cast<std::size_t>(at) >= body.size()) throw std::runtime_error("set does not parse");
      body.erase(body.begin() + at);
    }
    throw std::runtime_error("set does not parse");
  }

  // Error positions: ISA 1, GS 2, ST 3, then the body.
  static constexpr std::int32_t kBodyIndex = 4;

  std::string Envelope(const std::string& set) const { return kIsa + Gs() + set + "GE*1*1~\nIEA*1*000000001~\n"; }

  // What the validator says of a body, and the term each segment matched.
  struct Checked {
    bool parsed = false;
    std::vector<x12::ErrorSet> errors;
    std::vector<std::int32_t> ordinals;  // one per body segment
  };

  Checked Check(const std::vector<std::string>& body, int controlNumber) const {
    const std::string input = Envelope(Wrap(body, controlNumber));
    x12::ReadOptions read;
    read.ValidatorFactory = &x12::X12Validator::Create;
    if (options_.level != 2) {
      read.ValidatorOptions = std::make_shared<x12::ValidateOptions>();
      read.ValidatorOptions->SnipLevel = options_.level;
    }
    x12::X12Reader reader(input, std::make_shared<Client>(json_), x12::OperationMode::Validate, &read);
    while (reader.Read()) {
    }
    Checked checked;
    if (!reader.Errors().empty()) return checked;
    reader.Flush();
    checked.parsed = true;
    checked.errors = reader.GetErrors()->Errors();
    for (const x12::SegmentOrdinal& entry : *reader.Payload().Data) {
      const std::int32_t at = entry.Index + 1 - kBodyIndex;
      if (at >= 0 && static_cast<std::size_t>(at) < body.size()) checked.ordinals.push_back(entry.Ordinal);
    }
    return checked;
  }

  // Numbers the HL and sequence-counted segments, then mends what the
  // validator reports, until it reports nothing: a segment with element
  // errors is made afresh for the term that the parse matched it to (an
  // earlier term of the same tag may take it), what lies over a maximum is
  // dropped. False when something else is reported: the caller walks again.
  bool Mended(std::vector<std::string>& body, int controlNumber) {
    std::string previous;  // the last element error mended
    for (int round = 0; round < 50; ++round) {
      Checked checked = Check(body, controlNumber);
      if (!checked.parsed || checked.ordinals.size() != body.size()) return Fault("the numbered set does not parse");
      Number(body, checked.ordinals);
      checked = Check(body, controlNumber);
      if (!checked.parsed) return Fault("the numbered set does not parse");
      if (checked.errors.empty()) return true;
      const x12::ErrorSet& error = checked.errors.front();
      const std::int32_t at = error.Index - kBodyIndex;
      const bool element = error.Code >= 11 && error.Code <= 51;
      const bool inside = at >= 0 && static_cast<std::size_t>(at) < body.size();
      const std::string what = std::to_string(error.Code) + " (" + error.Message + ") at " +
                               std::to_string(error.Index) + ", element " + std::to_string(error.ElementIndex) +
                               (inside ? " of " + body[static_cast<std::size_t>(at)] : std::string());
      // An element error that a fresh segment brings back cannot be mended.
      if (!inside || (!element && error.Code != 104 && error.Code != 105) || what == previous) return Fault(what);
      if (element) {
        body[static_cast<std::size_t>(at)] = Segment(model_->GetTerm(checked.ordinals[static_cast<std::size_t>(at)]));
        previous = what;
        continue;
      }
      const auto first = body.begin() + at;
      auto last = first + 1;
      if (error.Code == 104) {
        // The loop's surplus instance: its trigger and everything inside it.
        const std::int32_t trigger = checked.ordinals[static_cast<std::size_t>(at)];
        const std::int32_t loop = model_->GetTerm(trigger).PId;
        std::size_t k = static_cast<std::size_t>(at) + 1;
        while (k < body.size() && checked.ordinals[k] != trigger && Inside(checked.ordinals[k], loop)) ++k;
        last = body.begin() + static_cast<std::ptrdiff_t>(k);
      }
      body.erase(first, last);
    }
    return Fault("too many rounds of mending");
  }

  bool Fault(std::string what) {
    lastFault_ = std::move(what);
    return false;
  }

  bool Inside(std::int32_t ordinal, std::int32_t loop) const {
    for (std::int32_t at = ordinal; at > 0; at = model_->GetTerm(at).PId)
      if (at == loop) return true;
    return false;
  }

  // HL01 counts the HLs of the set from 1, HL02 names the HL that the
  // model's structure makes the parent, HL04 tells whether any HL names
  // this one; sequence-counted elements count from their offset within the
  // loop that bounds them, which starts again when its trigger recurs.
  void Number(std::vector<std::string>& body, const std::vector<std::int32_t>& ordinals) const {
    std::map<std::int32_t, std::string> lastHl;  // HL term ordinal -> its latest HL01
    std::vector<std::string> ids(body.size()), parents(body.size());
    std::map<std::int32_t, std::int32_t> counts;  // bounding trigger -> segments counted
    int hl = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
      const x12::Term& term = model_->GetTerm(ordinals[i]);
      const x12::Segment& definition = model_->GetSegment(term.Id);
      counts.erase(ordinals[i]);
      if (definition.SeqC && !definition.SeqC->empty()) {
        const std::size_t comma = definition.SeqC->find(',');
        const int position = std::stoi(definition.SeqC->substr(0, comma));
        const int offset = comma == std::string::npos ? 0 : std::stoi(definition.SeqC->substr(comma + 1));
        const std::int32_t key = model_->GetSeqOrdinal(term.PId);
        if (key >= 0) SetElement(body[i], static_cast<std::size_t>(position) + 1, std::to_string(offset + ++counts[key]));
      }
      if (definition.Tag != "HL") continue;
      ids[i] = std::to_string(++hl);
      const std::int32_t parent = model_->GetHLParent(term);
      if (const auto found = lastHl.find(parent); parent >= 0 && found != lastHl.end()) parents[i] = found->second;
      lastHl[ordinals[i]] = ids[i];
    }
    for (std::size_t i = 0; i < body.size(); ++i) {
      if (ids[i].empty()) continue;
      const bool children = std::find(parents.begin(), parents.end(), ids[i]) != parents.end();
      SetElement(body[i], 1, ids[i]);
      SetElement(body[i], 2, parents[i]);
      SetElement(body[i], 4, children ? "1" : "0");
    }
  }

  // Replaces element `position` (1-based) of a segment, adding empty
  // elements before it when the segment is shorter; no trailing empty
  // elements remain.
  static void SetElement(std::string& segment, std::size_t position, const std::string& value) {
    std::vector<std::string> pieces;
    for (std::size_t start = 0;;) {
      const std::size_t cut = segment.find('*', start);
      pieces.push_back(segment.substr(start, cut - start));
      if (cut == std::string::npos) break;
      start = cut + 1;
    }
    if (pieces.size() <= position) pieces.resize(position + 1);
    pieces[position] = value;
    while (pieces.size() > 1 && pieces.back().empty()) pieces.pop_back();
    segment = pieces.front();
    for (std::size_t i = 1; i < pieces.size(); ++i) segment += '*' + pieces[i];
  }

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

  std::string Wrap(const std::vector<std::string>& body, int controlNumber) const {
    const std::string number = std::to_string(1000 + controlNumber % 9000);
    // ST03 only where the model's ST has one.
    const x12::Message& message = model_->Messages.begin()->Value;
    const bool st03 = model_->GetSegment(model_->GetTerm(message.S->front()).Id).S.size() >= 3;
    std::string out = "ST*" + type_ + "*" + number + (st03 ? "*" + version_ : "") + "~\n";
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
      if (max > 1 && Chance(15)) out.push_back(Segment(term));
      return;
    }
    if (term.T != x12::TermType::Loop && term.T != x12::TermType::All) return;
    const x12::Group& group = model_->GetLoop(term.Id);
    // Deeper loops repeat more, as claims and service lines do.
    const int most = options_.maxInstances > 0 ? options_.maxInstances : depth >= 2 ? 4 : 2;
    const int instances = max > 1 ? 1 + static_cast<int>(random_() % static_cast<std::uint32_t>(std::min(max, most))) : 1;
    for (int n = 0; n < instances; ++n)
      for (std::size_t i = 0; i < group.S.size(); ++i) {
        const x12::Term& child = model_->GetTerm(group.S[i]);
        if (i == 0 || child.U == 'M' || Chance(child.T == x12::TermType::Segment ? 20 : 40))
          Walk(group.S[i], out, depth + 1);
      }
  }

  std::string Segment(const x12::Term& term) {
    const x12::Segment& definition = model_->GetSegment(term.Id);
    const bool hl = definition.Tag == "HL";
    std::vector<std::string> values(definition.S.size());
    std::vector<bool> kept(definition.S.size());  // values that must stay
    for (std::size_t i = 0; i < definition.S.size(); ++i) {
      const x12::Term& element = model_->GetTerm(definition.S[i]);
      const std::string_view previous = i > 0 ? values[i - 1] : std::string_view();
      const bool identifying = (i == (hl ? 2u : 0u) && definition.FC != 0) || (i == 1 && definition.SC != 0);
      kept[i] = identifying || element.U == 'M';
      if (identifying) {
        const std::string_view codes = model_->GetCodeSet(i == 1 && !hl ? definition.SC : definition.FC);
        if (!options_.validates)
          values[i] = FirstCode(codes);
        else if (element.T == x12::TermType::Composite)  // the code leads the composite
          values[i] = Composite(element, &codes);
        else
          values[i] = Code(codes, model_->GetElement(element.Id), false);
      } else if (element.U == 'M' || Chance(55)) {
        values[i] = Filled(element, previous);
      }
    }
    if (KeepsRules())
      KeepRules(definition.Rules, values, kept, [&](std::size_t i) {
        return Filled(model_->GetTerm(definition.S[i]), i > 0 ? values[i - 1] : std::string_view());
      });
    std::string out = definition.Tag;
    std::size_t length = out.size();
    for (const std::string& value : values) {
      out += '*';
      out += value;
      if (!value.empty()) length = out.size();
    }
    out.resize(length);  // no trailing empty elements
    return out;
  }

  // An element's value, or a composite's text.
  std::string Filled(const x12::Term& element, std::string_view previous) {
    return element.T == x12::TermType::Composite ? Composite(element) : Value(element, previous);
  }

  std::string Composite(const x12::Term& term, const std::string_view* leadingCodes = nullptr) {
    const x12::Composite& composite = model_->GetComposite(term.Id);
    std::vector<std::string> values(composite.S.size());
    std::vector<bool> kept(composite.S.size());
    for (std::size_t i = 0; i < composite.S.size(); ++i) {
      const x12::Term& component = model_->GetTerm(composite.S[i]);
      const std::string_view previous = i > 0 ? values[i - 1] : std::string_view();
      kept[i] = (i == 0 && leadingCodes) || component.U == 'M';
      if (i == 0 && leadingCodes)
        values[i] = Code(*leadingCodes, model_->GetElement(component.Id), false);
      else if (component.U == 'M' || Chance(40))
        values[i] = Value(component, previous);
    }
    if (KeepsRules())
      KeepRules(composite.Rules, values, kept, [&](std::size_t i) {
        return Value(model_->GetTerm(composite.S[i]), i > 0 ? values[i - 1] : std::string_view());
      });
    std::string out;
    std::size_t length = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out += ':';
      out += values[i];
      if (out.size() > length && out.back() != ':') length = out.size();
    }
    out.resize(length);
    return out;
  }

  bool KeepsRules() const { return options_.validates && options_.level >= 4; }

  // Fills or empties the values (one per position, from 1) that the syntax
  // rules name until every rule holds; a kept value is never emptied, and
  // fill(i) gives a fresh value for the 0-based position i. A rule that
  // cannot hold so is left to the validator: the set is mended or walked
  // again.
  template <typename Fill>
  void KeepRules(const std::vector<std::string>& rules, std::vector<std::string>& values,
                 const std::vector<bool>& kept, Fill fill) {
    x12::SyntaxRules parsed;
    if (rules.empty() || parsed.Parse(rules)) return;
    const auto fits = [&](const x12::ConditionalRule& rule) {
      for (const std::int32_t p : rule.Positions)
        if (p < 1 || static_cast<std::size_t>(p) > values.size()) return false;
      return !rule.Positions.empty();
    };
    const auto at = [&](std::int32_t p) -> std::string& { return values[static_cast<std::size_t>(p) - 1]; };
    const auto present = [&](std::int32_t p) { return !at(p).empty(); };
    const auto removable = [&](std::int32_t p) { return !present(p) || !kept[static_cast<std::size_t>(p) - 1]; };
    bool changed = true;
    const auto empty = [&](std::int32_t p) {
      if (!present(p)) return;
      at(p).clear();
      changed = true;
    };
    // A value that comes out empty (a composite of optional components) is
    // tried again a few times.
    const auto set = [&](std::int32_t p) {
      if (present(p)) return;
      for (int attempt = 0; attempt < 8 && !present(p); ++attempt) at(p) = fill(static_cast<std::size_t>(p) - 1);
      changed = changed || present(p);
    };
    const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random_() % count); };
    // A rule that one repair breaks is repaired again; a few rounds settle
    // any usual set of rules.
    for (int round = 0; round < 8 && changed; ++round) {
      changed = false;
      for (const x12::ConditionalRule& rule : parsed.Rules()) {
        if (!fits(rule)) continue;
        const x12::RulePositions& positions = rule.Positions;
        const std::int32_t first = positions[0];
        std::vector<std::int32_t> presentOnes;
        bool othersAbsent = true, otherAbsent = false, anyAbsent = false, allRemovable = true;
        for (std::size_t i = 0; i < positions.size(); ++i) {
          const std::int32_t p = positions[i];
          if (present(p) && std::find(presentOnes.begin(), presentOnes.end(), p) == presentOnes.end())
            presentOnes.push_back(p);
          if (i > 0 && present(p)) othersAbsent = false;
          if (!present(p)) anyAbsent = true;
          if (i > 0 && !present(p)) otherAbsent = true;
          if (!removable(p)) allRemovable = false;
        }
        switch (rule.Letter) {
          case u'P':  // all or none
            if (presentOnes.empty() || !anyAbsent) break;
            if (allRemovable && Chance(50))
              for (const std::int32_t p : positions) empty(p);
            else
              for (const std::int32_t p : positions) set(p);
            break;
          case u'C':  // the first asks for all the others
            if (!present(first) || !otherAbsent) break;
            if (removable(first) && Chance(50))
              empty(first);
            else
              for (std::size_t i = 1; i < positions.size(); ++i) set(positions[i]);
            break;
          case u'L':  // the first asks for one of the others
            if (!present(first) || !othersAbsent) break;
            if (removable(first) && Chance(50))
              empty(first);
            else
              set(positions[1 + pick(positions.size() - 1)]);
            break;
          case u'E': {  // at most one
            if (presentOnes.size() < 2) break;
            std::int32_t stays = presentOnes[pick(presentOnes.size())];
            for (const std::int32_t p : presentOnes)
              if (!removable(p)) stays = p;
            for (const std::int32_t p : presentOnes)
              if (p != stays) empty(p);
            break;
          }
          case u'R':  // at least one
            if (presentOnes.empty()) set(positions[pick(positions.size())]);
            break;
          case u'F':  // the first not with one of the codes in the second
            if (positions.size() == 2 && rule.Codes && rule.Codes->Contains(at(positions[1])) && removable(first))
              empty(first);
            break;
          case u'S':  // the first with one of the codes in the second
            if (positions.size() == 2 && rule.Codes && rule.Codes->Contains(at(positions[1]))) set(first);
            break;
          case u'N':  // never the first
            if (removable(first)) empty(first);
            break;
          default:
            break;
        }
      }
    }
  }

  std::string Value(const x12::Term& term, std::string_view previous) {
    if (term.T != x12::TermType::Element) return "X";
    if (options_.validates) return ValidValue(model_->GetElement(term.Id), model_->GetCodeSet(term.Id), previous);
    const std::string_view codes = model_->GetCodeSet(term.Id);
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
    if (word.size() < static_cast<std::size_t>(std::max(element.Min, 1)))
      word.append(static_cast<std::size_t>(element.Min) - word.size(), 'X');
    return word;
  }

  // A value that the element checks accept: a code of the list, a number,
  // a decimal, a date or time, or a word, within the lengths; a date period
  // after its qualifier D8 or RD8.
  std::string ValidValue(const x12::Element& element, std::string_view codes, std::string_view previous) {
    const std::string_view type = element.T;
    if (element.Tag == "1251" && previous == "D8") return Date(8);
    if (element.Tag == "1251" && previous == "RD8") return Date(8) + "-" + Date(8);
    if (codes.find_first_not_of(',') != std::string_view::npos) return Code(codes, element, true);
    // Lengths count digits only: no sign, no decimal mark.
    const int min = std::max(element.Min, 1);
    const int max = element.Max > 0 ? element.Max : 35;
    const auto length = [&](int most) {
      const int top = std::max(min, std::min(max, most));
      return min + static_cast<int>(random_() % static_cast<std::uint32_t>(top - min + 1));
    };
    if (type.starts_with("X12_N")) return Digits(length(4));
    if (type == "X12_R") {
      std::string digits = Digits(length(6));
      if (digits.size() >= 3) digits.insert(digits.size() - 2, 1, '.');
      return digits;
    }
    if (type == "X12_DT") return Date(min <= 8 && max >= 8 ? 8 : 6);
    if (type == "X12_TM") return Time(min <= 4 && max >= 4 ? 4 : 6);
    static const char* const words[] = {"ACME MEDICAL GROUP", "SPRINGFIELD", "1200 COMMERCE WAY", "JOHNSON",
                                        "MARIA", "SUITE 400", "A1B2C3D4E5", "REFERENCE"};
    std::string word = words[random_() % std::size(words)];
    if (word.size() > static_cast<std::size_t>(max)) word.resize(static_cast<std::size_t>(max));
    while (!word.empty() && word.back() == ' ') word.pop_back();
    if (word.size() < static_cast<std::size_t>(min)) word.append(static_cast<std::size_t>(min) - word.size(), 'X');
    return word;
  }

  // A code of the list that fits the element's lengths: the first one, or
  // any one.
  std::string Code(std::string_view codes, const x12::Element& element, bool any) {
    std::vector<std::string_view> fitting;
    for (std::size_t start = 1; start < codes.size();) {
      std::size_t end = codes.find(',', start);
      if (end == std::string_view::npos) end = codes.size();
      const std::string_view code = codes.substr(start, end - start);
      const bool unchecked = element.Min == 0 && element.Max == 0;
      if (!code.empty() && (unchecked || (static_cast<int>(code.size()) >= element.Min &&
                                          static_cast<int>(code.size()) <= element.Max)))
        fitting.push_back(code);
      start = end + 1;
    }
    if (fitting.empty()) return FirstCode(codes);
    return std::string(fitting[any ? random_() % fitting.size() : 0]);
  }

  std::string Digits(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += static_cast<char>('0' + (i == 0 ? 1 + random_() % 9 : random_() % 10));
    return out;
  }

  // A real date in 2023 or 2024, as yyyyMMdd or yyMMdd.
  std::string Date(int length) {
    char text[9];
    std::snprintf(text, sizeof text, "%04u%02u%02u", 2023 + static_cast<unsigned>(random_() % 2),
                  1 + static_cast<unsigned>(random_() % 12), 1 + static_cast<unsigned>(random_() % 28));
    return std::string(text + (length == 8 ? 0 : 2));
  }

  // A time of day as hhmm or hhmmss.
  std::string Time(int length) {
    char text[7];
    std::snprintf(text, sizeof text, "%02u%02u%02u", static_cast<unsigned>(random_() % 24),
                  static_cast<unsigned>(random_() % 60), static_cast<unsigned>(random_() % 60));
    return std::string(text, static_cast<std::size_t>(length));
  }

  // For ,EI, the second comma is at index 3, so two characters are taken from index 1. A list too
  // short to hold a code gives X.
  static std::string FirstCode(std::string_view codes) {
    if (codes.size() < 2) return "X";
    const std::size_t end = codes.find(',', 1);
    return std::string(codes.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
  }

  std::string json_;
  std::unique_ptr<x12::FSet> model_;
  std::string type_, version_;
  WalkerOptions options_;
  std::mt19937 random_;
  std::string lastFault_;  // why the latest walk did not validate
};

}  // namespace bench
