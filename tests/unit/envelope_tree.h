// Fills a ValidationSet's tree of interchange, group and transaction-set
// contexts from segment texts, the way the validator records them, so that
// tests of what reads the tree need no validator. It keeps the segment texts
// the contexts point into.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "model/fset.h"
#include "model/model_test_util.h"
#include "model/separators.h"
#include "model/unicode_text.h"
#include "validation/validation_set.h"

namespace x12::testing {

class EnvelopeTree {
 public:
  explicit EnvelopeTree(ValidationSet& set, Separators separators = StarSeparators())
      : set_(set), separators_(separators), envelope_(FSet::CreateInstance("X12")) {
    st_.Tag = "ST";
    st_.S = {1, 2, 3};
    se_.Tag = "SE";
    se_.S = {1, 2};
  }

  const Separators& separators() const noexcept { return separators_; }
  ValidationSet& set() noexcept { return set_; }
  // The position the next segment gets.
  std::int32_t position() const noexcept { return position_; }

  // A text written with '*', ':' and '^' in the separators of the tree.
  std::string Convert(std::string_view text) const {
    std::string out;
    for (const char c : text) {
      if (c == '*')
        out += text::EncodeUtf8(separators_.DataElement).View();
      else if (c == ':' && separators_.ComponentDataElement)
        out += text::EncodeUtf8(*separators_.ComponentDataElement).View();
      else if (c == '^' && separators_.RepetitionDataElement)
        out += text::EncodeUtf8(*separators_.RepetitionDataElement).View();
      else if (c == '~' && separators_.Segment)
        out += text::EncodeUtf8(*separators_.Segment).View();
      else
        out += c;
    }
    return out;
  }

  // One segment, already in the tree's separators: ISA opens an
  // interchange, GS a group, ST a set; SE, GE and IEA record the trailer of
  // the open context of their level and close it; any other segment only
  // takes its position.
  EnvelopeTree& Add(std::string_view segment) {
    const std::string& text = texts_.emplace_back(segment);
    const std::string sep(text::EncodeUtf8(separators_.DataElement).View());
    const std::string_view tag = std::string_view(text).substr(0, text.find(sep));
    const std::int32_t at = position_++;
    if (tag == "ISA") {
      if (set_.CurrentEnvelope == nullptr) set_.OpenEnvelope(at, text, Control("ISA"), separators_);
    } else if (tag == "GS") {
      set_.AddGroup(at, text, Control("GS"), separators_);
    } else if (tag == "ST") {
      set_.AddMessage(at, text, st_, separators_, "key");
      ++sets_;
    } else if (tag == "SE" && set_.CurrentMessage) {
      set_.CurrentMessage->AddTrailer(at, text, se_, separators_);
      set_.CurrentMessage = nullptr;
    } else if (tag == "GE" && set_.CurrentGroup) {
      set_.CurrentGroup->AddTrailer(at, text, Control("GE"), separators_);
      set_.CurrentGroup = nullptr;
    } else if (tag == "IEA" && set_.CurrentEnvelope) {
      set_.CurrentEnvelope->AddTrailer(at, text, Control("IEA"), separators_);
      set_.CurrentEnvelope = nullptr;
    }
    return *this;
  }

  // Segments by tag, with sound texts: "ISA" (ISA14 "0"), "ISA1" (ISA14
  // "1"), "GS", "ST", "SE", "GE" and "IEA" count and number what they
  // close; "x" is a data segment; a token holding '*' is a text of its own.
  // Tokens are cut at spaces only, so a text may hold other white space.
  EnvelopeTree& Layout(std::string_view tags) {
    std::istringstream in{std::string(tags)};
    std::string tag;
    while (std::getline(in, tag, ' '))
      if (!tag.empty()) Add(Convert(Default(tag)));
    return *this;
  }

  // The checks the structure pass runs over the tree, and the data count.
  EnvelopeTree& Check() {
    for (auto& envelope : set_.Envelopes) {
      envelope->ValidateHeader(set_);
      envelope->ValidateTrailer(set_);
      for (auto& group : envelope->Groups) {
        for (ErrorSet& error : group->ValidateTrailer()) set_.AddError(std::move(error));
        for (auto& message : group->Messages) message->ValidateTrailer(set_);
      }
    }
    set_.SetDataCount(position_);
    return *this;
  }

  static std::string Isa(std::string_view acknowledgementRequested, std::string_view controlNumber = "000000123") {
    return "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240115*1030*^*00501*" +
           std::string(controlNumber) + "*" + std::string(acknowledgementRequested) + "*T*:";
  }

 private:
  const Segment& Control(std::string_view tag) const {
    std::int32_t ordinal = -1;
    envelope_->TryGetFromControls(tag, ordinal);
    return envelope_->GetSegment(envelope_->GetTerm(ordinal).Id);
  }

  std::string Default(const std::string& tag) const {
    if (tag.find('*') != std::string::npos) return tag;  // a text of its own
    if (tag == "ISA") return Isa("0");
    if (tag == "ISA1") return Isa("1");
    if (tag == "GS") return "GS*HC*SENDER*RECEIVER*20240115*1030*17*X*005010X222A1";
    if (tag == "ST") return "ST*837*" + ControlNumber(sets_ + 1) + "*005010X222A1";
    if (tag == "SE" && set_.CurrentMessage)
      return "SE*" + std::to_string(position_ - set_.CurrentMessage->Header.Position + 1) + "*" +
             std::string(set_.CurrentMessage->ControlNumber);
    if (tag == "GE" && set_.CurrentGroup)
      return "GE*" + std::to_string(set_.CurrentGroup->Messages.size()) + "*" +
             std::string(set_.CurrentGroup->GroupControlNumber);
    if (tag == "IEA" && set_.CurrentEnvelope)
      return "IEA*" + std::to_string(set_.CurrentEnvelope->Groups.size()) + "*" +
             std::string(set_.CurrentEnvelope->InterchangeControlNumber);
    return "REF*X*" + tag;
  }

  std::string ControlNumber(std::size_t n) const {
    std::string digits = std::to_string(n);
    return std::string(4 - std::min<std::size_t>(4, digits.size()), '0') + digits;
  }

  ValidationSet& set_;
  Separators separators_;
  std::unique_ptr<FSet> envelope_;
  Segment st_, se_;
  std::deque<std::string> texts_;  // stable: the contexts point into them
  std::int32_t position_ = 0;
  std::size_t sets_ = 0;
};

}  // namespace x12::testing
