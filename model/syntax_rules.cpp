/*
 * Parses rule strings into a letter, positions and codes, and compares values with those codes.
 * Parse hands each string to Add, which checks it and records the rule, its position sets and the
 * union of named positions; Parse then lists that union in ascending order. Positions and codes
 * stay views into the strings, and codes are cut at "_" only while iterated.
 */
#include "model/syntax_rules.h"

#include "model/unicode_text.h"

namespace x12 {
namespace {

// Equal as the UTF-16 text they decode to: an invalid sequence reads as
// U+FFFD, so differing bytes can still be the same characters.
bool SameCharacters(std::string_view a, std::string_view b) noexcept {
  if (a == b) return true;
  // ASCII text has a single byte form, so differing bytes settle it. Only when both sides hold
  // other bytes can they still decode alike.
  if (text::IsAscii(a) || text::IsAscii(b)) return false;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (text::DecodeUtf8(a, i) != text::DecodeUtf8(b, j)) return false;
  return i == a.size() && j == b.size();
}

}  // namespace

std::size_t RuleCodes::size() const noexcept {
  // One code more than there are underscores: an empty text is one empty code, and "A__B" is
  // three.
  std::size_t count = 1;
  for (const char c : text_) count += c == '_';
  return count;
}

bool RuleCodes::Contains(std::string_view value) const noexcept {
  for (const std::string_view code : *this)
    if (SameCharacters(code, value)) return true;
  return false;
}

void RuleCodes::Iterator::Cut() noexcept {
  if (done_) return;
  const std::size_t cut = text_.find('_', start_);
  end_ = cut == std::string_view::npos ? text_.size() : cut;
}

RuleCodes::Iterator& RuleCodes::Iterator::operator++() noexcept {
  // The last piece ends at the end of the text. For "A_" the first piece ends at 1, so start_
  // becomes 2 and one empty code follows before the iterator is done.
  if (end_ == text_.size()) {
    done_ = true;
  } else {
    start_ = end_ + 1;
    Cut();
  }
  return *this;
}

std::string ConditionalRule::ToError() const {
  std::string text(text::EncodeUtf8(Letter).View());
  for (const std::int32_t position : Positions) {
    const std::string digits = std::to_string(position);
    // 3 becomes "03"; -9 already has two characters.
    if (digits.size() < 2) text += '0';
    text += digits;
  }
  return text;
}

std::optional<std::string_view> SyntaxRules::Parse(const std::vector<std::string>& rules) {
  rules_.reserve(rules.size());
  sets_.reserve(rules.size());
  for (const std::string& text : rules)
    if (!Add(text)) return std::string_view(text);
  named_.clear();
  // The range is -9 to 99, so the cast to int8 loses nothing.
  for (std::int32_t position = kLowest; InRange(position); ++position)
    if (Names(position)) named_.push_back(static_cast<std::int8_t>(position));
  return std::nullopt;
}

bool SyntaxRules::Add(std::string_view rule) {
  const std::size_t cut = rule.find('_');
  const std::string_view first = rule.substr(0, cut);
  if (first.empty()) return false;
  std::size_t next = 0;
  const char32_t letter = text::DecodeUtf8(first, next);
  // A letter beyond the BMP leaves its low surrogate among the position
  // characters. No pair holding a non-ASCII byte reads as a number, so
  // counting bytes is counting characters once every pair has read.
  const std::string_view pairs = first.substr(next);
  if (letter >= 0x10000 || pairs.size() < 2 || pairs.size() % 2 != 0) return false;
  RuleSets sets;
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    std::int32_t position = 0;
    if (!RulePositions::ReadPair(pairs.substr(i, 2), position)) return false;
    const std::size_t slot = SlotOf(position);
    positions_.set(slot);
    // Tested before the slot is set, so in "P0303" the second pair finds the first one's mark.
    if (sets.All.test(slot)) sets.Distinct = false;
    sets.All.set(slot);
    if (i == 0)
      sets.FirstSlot = slot;
    else
      sets.Later.set(slot);
  }

  const bool situational = letter == U'F' || letter == U'S';
  // These two letters need an "_" and exactly two positions: "S0102_A" passes, "S0102" does not.
  // Other letters take one or more positions, with or without codes.
  if (situational && (cut == std::string_view::npos || pairs.size() != 4)) return false;
  ConditionalRule& parsed = rules_.emplace_back();
  parsed.Letter = static_cast<char16_t>(letter);
  parsed.Positions = RulePositions(pairs);
  if (cut != std::string_view::npos) parsed.Codes.emplace(rule.substr(cut + 1));
  sets_.push_back(sets);
  return true;
}

}  // namespace x12
