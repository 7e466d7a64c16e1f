// The acknowledgment written from a finished validation result: which
// interchanges, groups and sets it answers, the TA1, the AK2 loops, AK9 and
// the counts and numbers that tie it together.
#include "validation/x12_ack.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "envelope_tree.h"
#include "model/failures.h"
#include "validation/validation_set.h"

namespace x12 {
namespace {

using testing::EnvelopeTree;
using Lines = std::vector<std::string>;

// 2024-03-05 07:09, local.
std::tm FixedTime() {
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024. The expected headers
  // below carry this reading as 240305 and 0709.
  std::tm t{};
  t.tm_year = 124;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 9;
  return t;
}

// Returns owned strings, so the pieces may outlive the text they were cut from. Empty pieces are
// kept, because their position is the element number: "IK3*REF*2**8" gives five pieces with an
// empty fourth. The separator must not be empty, or the search would match at the same place
// forever.
std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  // The bound includes text.size(): a text that ends in a separator yields a last empty piece, and
  // an empty text yields one empty piece. Callers can therefore read element 0 of any result.
  while (from <= text.size()) {
    const std::size_t at = text.find(separator, from);
    if (at == std::string_view::npos) {
      pieces.emplace_back(text.substr(from));
      break;
    }
    pieces.emplace_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  return pieces;
}

// SE01, GE01 and IEA01 count what they close; SE02, GE02 and IEA02 repeat
// their header's number.
void ExpectCountsAgree(const Lines& lines) {
  std::string isa13, gs06, st02;
  int groups = 0, sets = 0, segments = 0;
  for (const std::string& line : lines) {
    const std::vector<std::string> e = Split(line, "*");
    // Counted before the tag is looked at, so an SE is already part of the number it is compared
    // with. ST, AK1, AK9, SE gives 4.
    ++segments;
    if (e[0] == "ISA") {
      isa13 = e.at(13);
      // Each header resets the counter of the level below it, so a second interchange or group
      // starts from zero again. Without this the trailers of later envelopes would be compared
      // with running totals.
      groups = 0;
    } else if (e[0] == "GS") {
      gs06 = e.at(6);
      ++groups;
      sets = 0;
    } else if (e[0] == "ST") {
      st02 = e.at(2);
      ++sets;
      // The ST is the first segment its SE01 counts, hence 1 and not 0.
      segments = 1;
    } else if (e[0] == "SE") {
      EXPECT_EQ(e.at(1), std::to_string(segments)) << line;
      EXPECT_EQ(e.at(2), st02) << line;
    } else if (e[0] == "GE") {
      EXPECT_EQ(e.at(1), std::to_string(sets)) << line;
      EXPECT_EQ(e.at(2), gs06) << line;
    } else if (e[0] == "IEA") {
      EXPECT_EQ(e.at(1), std::to_string(groups)) << line;
      EXPECT_EQ(e.at(2), isa13) << line;
    }
  }
}

// The acknowledgment's segments, its counts checked.
Lines Generated(EnvelopeTree& tree, const AckOptions& options = {}) {
  X12Ack ack(&FixedTime);
  const std::string text = ack.Generate(tree.set(), tree.separators(), &options);
  // No acknowledgment is an empty text. It has to leave here, since back() on an empty string is
  // undefined.
  if (text.empty()) return {};
  EXPECT_EQ(text.back(), '~');
  // The last terminator is cut off first; otherwise Split would add an empty line at the end and
  // no comparison with an expected list would match.
  Lines lines = Split(std::string_view(text).substr(0, text.size() - 1), "~");
  ExpectCountsAgree(lines);
  return lines;
}

// The acknowledgment of segments laid out as EnvelopeTree::Layout takes
// them, checked as the structure pass checks them unless told otherwise,
// with errors added and the result adjusted afterwards.
Lines AckOf(std::string_view layout, const AckOptions& options = {}, const std::vector<ErrorSet>& errors = {},
            bool check = true, const std::function<void(ValidationSet&)>& adjust = {}) {
  // The order matters: the layout must exist before it is checked, and the errors and adjust come
  // after the check so that they act on its finished result. Generated then reads the same set
  // through the tree.
  ValidationSet set;
  EnvelopeTree tree(set);
  tree.Layout(layout);
  if (check) tree.Check();
  for (const ErrorSet& error : errors) set.AddError(error);
  if (adjust) adjust(set);
  return Generated(tree, options);
}

// The lines from the first AK2 (or from AK9 when there is none) through AK9.
Lines LoopsAndAk9(const Lines& lines) {
  // Collection starts after the first AK1 and ends with the AK9 that follows, so the loops of a
  // later group are left out. The AK9 is pushed before the break, which makes it the last line of
  // the result.
  Lines out;
  bool in = false;
  for (const std::string& line : lines) {
    if (line.starts_with("AK1*")) {
      in = true;
      continue;
    }
    if (!in) continue;
    out.push_back(line);
    if (line.starts_with("AK9*")) break;
  }
  return out;
}

// Spelled without the terminator, as Split leaves a line. RECEIVER stands in the sender's place
// because an acknowledgment travels back to whoever sent the input. The date and time are
// FixedTime's.
const std::string kAckIsa =
    "ISA*00*          *00*          *ZZ*RECEIVER       *ZZ*SENDER         *240305*0709*^*00501*000000001*0*T*:";
// The group header of a 999. A 997 differs in its last element, so that case spells its own GS.
const std::string kAckGs = "GS*FA*RECEIVER*SENDER*240305*0709*1*X*005010X231A1";
const std::string kAckIea = "IEA*1*000000001";
// The third element repeats the set's ST03; a set whose ST has none gets an AK2 that ends after
// the control number.
const std::string kSet1 = "AK2*837*0001*005010X222A1";
const std::string kSet2 = "AK2*837*0002*005010X222A1";
// ISA0 GS1 ST2 x3 x4 SE5 ST6 x7 SE8 GE9 IEA10.
const std::string kTwoSets = "ISA GS ST x x SE ST x SE GE IEA";

// The index counts segments from 1, while the positions noted for the layouts count from 0: index
// 4 is the segment at position 3. Composite comes before repetition here but after it in
// ForElement, so take care when passing both.
ErrorSet Bad(std::int32_t index, std::int32_t code, std::int32_t element, std::optional<std::string> data = {},
             std::int32_t composite = 0, std::int32_t repetition = 0) {
  return ErrorSet::ForElement(index, "REF", "2300", code, element, "127", repetition, composite, std::move(data));
}
// Carries no element, so it yields an IK3 of its own without any IK4 and, unlike the element
// errors here, rejects the set.
ErrorSet SegmentError(std::int32_t index, std::int32_t code) {
  return ErrorSet::ForSegment(index, "REF", code, "2300");
}
// An element error as a caller that fills the record itself may leave it.
ErrorSet BareElementError(std::int32_t index, std::string tag) {
  // Loop, element number and data stay unset, which lets the cases see how the writer fills the
  // places of missing values.
  ErrorSet error;
  error.Index = index;
  error.Tag = std::move(tag);
  error.Code = 16;
  error.ElementIndex = 1;
  return error;
}

// The sets are clean and GenForValid is off, so no AK2 appears and SE01 is 4. The 997 leaves out
// the implementation version in ST and AK1 that the 999 carries.
TEST(X12Ack, WritesTheFrameOfAnAcknowledgedGroup) {
  struct Case {
    const char* name;
    AckOptions options;
    Lines expected;
  };
  AckOptions gen997;
  gen997.Gen997 = true;
  const Case cases[] = {
      {"999",
       {},
       {kAckIsa, kAckGs, "ST*999*0001*005010X231A1", "AK1*HC*17*005010X222A1", "AK9*A*3*3*3", "SE*4*0001",
        "GE*1*1", kAckIea}},
      {"997",
       gen997,
       {kAckIsa, "GS*FA*RECEIVER*SENDER*240305*0709*1*X*004010", "ST*997*0001", "AK1*HC*17", "AK9*A*3*3*3",
        "SE*4*0001", "GE*1*1", kAckIea}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AckOf("ISA GS ST x SE ST x SE ST x SE GE IEA", c.options), c.expected);
  }
}

// Two kinds of nothing are told apart. An interchange with neither a group nor a TA1 to write
// gives no text at all, while one whose group has no sets still gets its ISA and an IEA that
// counts 0 groups. An empty group also uses up no number: the group answered beside it is still
// GS06 1.
TEST(X12Ack, WritesNothingForWhatHasNoGroupOrSet) {
  struct Case {
    const char* name;
    std::string layout;
    bool check;
    AckOptions options;
    Lines expected;
  };
  AckOptions supress;
  supress.SupressTa1 = true;
  const Case cases[] = {
      {"nothing recorded (check level 1)", "", true, {}, {}},
      {"an interchange without groups", "ISA IEA", true, {}, {}},
      {"a suppressed TA1 of an interchange without groups", "ISA1 IEA", true, supress, {}},
      {"an interchange whose header check did not run", "ISA1 IEA", false, {}, {}},
      {"a TA1 asked for without groups", "ISA1 IEA", true, {},
       {kAckIsa, "TA1*000000123*240115*1030*A*000", "IEA*0*000000001"}},
      {"a group without sets", "ISA GS GE IEA", true, {}, {kAckIsa, "IEA*0*000000001"}},
      {"a group without sets beside one with", "ISA GS GE GS ST x SE GE IEA", true, {},
       {kAckIsa, kAckGs, "ST*999*0001*005010X231A1", "AK1*HC*17*005010X222A1", "AK9*A*1*1*1", "SE*4*0001",
        "GE*1*1", kAckIea}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AckOf(c.layout, c.options, {}, c.check), c.expected);
  }
}

// Positions are element numbers, since piece 0 is the tag: {9, "991231"} replaces ISA09. A
// position past the last element throws from at() instead of passing unnoticed. The flag "1" asks
// for a TA1 and "0" does not.
std::string IsaWith(std::initializer_list<std::pair<int, std::string>> changes, std::string_view requested = "1") {
  std::vector<std::string> e = Split(EnvelopeTree::Isa(requested), "*");
  for (const auto& [position, value] : changes) e.at(static_cast<std::size_t>(position)) = value;
  std::string text = e[0];
  for (std::size_t i = 1; i < e.size(); ++i) text += "*" + e[i];
  return text;
}

// In these cases the note is the error code less 400: 401 gives 001, 405 gives 005 and 421 gives
// 021. The TA1 repeats the control number, date and time of the received ISA, not those of the
// clock.
TEST(X12Ack, DecidesTheTa1) {
  struct Case {
    const char* name;
    std::string isa;
    std::string rest;
    bool check;
    AckOptions options;
    std::string ta1;  // empty: none
  };
  AckOptions supress;
  supress.SupressTa1 = true;
  const std::string kRest = "GS ST x SE GE IEA";
  const Case cases[] = {
      {"none asked", IsaWith({}, "0"), kRest, true, {}, ""},
      {"a clean interchange", IsaWith({}), kRest, true, {}, "TA1*000000123*240115*1030*A*000"},
      {"suppressed", IsaWith({}), kRest, true, supress, ""},
      {"the error limit stopped the checks", IsaWith({}), kRest, false, {}, ""},
      {"the received date and time", IsaWith({{9, "991231"}, {10, "2359"}}), kRest, true, {},
       "TA1*000000123*991231*2359*A*000"},
      {"405 with 418 rejects", IsaWith({{5, "05"}, {13, "12345"}}), kRest, true, {}, "TA1*12345*240115*1030*R*005"},
      {"the list, not the errors, picks the note", IsaWith({{1, "09"}, {5, "05"}}), kRest, true, {},
       "TA1*000000123*240115*1030*R*005"},
      {"403 alone is noted", IsaWith({{12, "00700"}}), kRest, true, {}, "TA1*000000123*240115*1030*E*003"},
      {"the IEA's control number (401)", IsaWith({}), "GS ST x SE GE IEA*1*000000999", true, {},
       "TA1*000000123*240115*1030*E*001"},
      {"the IEA's group count (421)", IsaWith({}), "GS ST x SE GE IEA*3*000000123", true, {},
       "TA1*000000123*240115*1030*E*021"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ValidationSet set;
    EnvelopeTree tree(set);
    tree.Add(c.isa).Layout(c.rest);
    // The unchecked case also marks the result as stopped at the limit. A TA1 is then withheld
    // though the ISA asks for one, because an interchange whose checks did not finish cannot be
    // reported as accepted.
    if (c.check)
      tree.Check();
    else
      set.StoppedAtLimit = true;
    const Lines lines = Generated(tree, c.options);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with("ISA*"));
    if (c.ta1.empty())
      EXPECT_TRUE(lines[1].starts_with("GS*")) << lines[1];
    else
      EXPECT_EQ(lines[1], c.ta1);
  }
}

// Unless GenForValid is set, a set without errors gets no loop. IK302 counts from the set's ST as
// 1: index 8 is position 7, and with the second ST at 6 that gives 2. Element errors alone leave
// IK5 at A, while a segment error or a wrong SE01 turns it into R and lowers the accepted count in
// AK9.
TEST(X12Ack, WritesTheAk2Loops) {
  struct Case {
    const char* name;
    std::string layout;
    std::vector<ErrorSet> errors;
    AckOptions options;
    Lines expected;  // AK2 loops and AK9
  };
  // IK5 has room for five codes. Six set errors are cut to the first five; when a segment is in
  // error too, the last place is kept for its 5. So 201, 205, 206, 207 and 208 plus a bad segment
  // give 1, 5, 6, 7, 5, where the first 5 comes from 205.
  AckOptions forValid, gen997;
  forValid.GenForValid = true;
  gen997.Gen997 = true;
  const Case cases[] = {
      {"two bad elements of one segment share one IK3",
       kTwoSets,
       {Bad(4, 15, 2, "TOOLONG"), Bad(4, 17, 3, "ZZ")},
       {},
       {kSet1, "IK3*REF*2*2300*8", "IK4*2*127*5*TOOLONG", "IK4*3*127*7*ZZ", "IK5*A", "AK9*A*2*2*2"}},
      {"a segment error comes before the IK3 of its element errors",
       kTwoSets,
       {Bad(4, 15, 2, "TOOLONG"), SegmentError(4, 106)},
       {},
       {kSet1, "IK3*REF*2*2300*7", "IK3*REF*2*2300*8", "IK4*2*127*5*TOOLONG", "IK5*R*5", "AK9*P*2*2*1"}},
      {"997 tags",
       kTwoSets,
       {Bad(4, 15, 2, "TOOLONG"), SegmentError(4, 106)},
       gen997,
       {kSet1, "AK3*REF*2*2300*7", "AK3*REF*2*2300*8", "AK4*2*127*5*TOOLONG", "AK5*R*5", "AK9*P*2*2*1"}},
      {"element errors of two segments",
       kTwoSets,
       {Bad(4, 15, 2, "X"), Bad(5, 15, 2, "Y")},
       {},
       {kSet1, "IK3*REF*2*2300*8", "IK4*2*127*5*X", "IK3*REF*3*2300*8", "IK4*2*127*5*Y", "IK5*A", "AK9*A*2*2*2"}},
      {"a wrong segment count rejects its set only",
       "ISA GS ST x x SE*9*0001 ST x SE GE IEA",
       {},
       {},
       {kSet1, "IK5*R*4", "AK9*P*2*2*1"}},
      {"IK302 counts from the set's own ST", kTwoSets, {Bad(8, 15, 2, "X")}, {},
       {kSet2, "IK3*REF*2*2300*8", "IK4*2*127*5*X", "IK5*A", "AK9*A*2*2*2"}},
      {"gen_for_valid gives clean sets a loop", kTwoSets, {}, forValid,
       {kSet1, "IK5*A", kSet2, "IK5*A", "AK9*A*2*2*2"}},
      {"AK2 without ST03", "ISA GS ST*850*0001 x SE GE IEA", {}, forValid, {"AK2*850*0001", "IK5*A", "AK9*A*1*1*1"}},
      {"IK5 names five set errors at most",
       kTwoSets,
       {ErrorSet::Envelope(3, 201), ErrorSet::Envelope(3, 205), ErrorSet::Envelope(3, 206),
        ErrorSet::Envelope(3, 207), ErrorSet::Envelope(3, 208), ErrorSet::Envelope(3, 210)},
       {},
       {kSet1, "IK5*R*1*5*6*7*23", "AK9*P*2*2*1"}},
      {"segments in error take IK5's last place",
       kTwoSets,
       {SegmentError(4, 106), ErrorSet::Envelope(3, 201), ErrorSet::Envelope(3, 205), ErrorSet::Envelope(3, 206),
        ErrorSet::Envelope(3, 207), ErrorSet::Envelope(3, 208)},
       {},
       {kSet1, "IK3*REF*2*2300*7", "IK5*R*1*5*6*7*5", "AK9*P*2*2*1"}},
      {"an error of no set level still opens the loop", kTwoSets, {ErrorSet::Envelope(5, 409)}, {},
       {kSet1, "IK5*A", "AK9*A*2*2*2"}},
      {"element errors without tag or loop",
       kTwoSets,
       {BareElementError(4, ""), BareElementError(5, "N")},
       {},
       {kSet1, "IK3*  *2**8", "IK4*1**6", "IK3*N *3**8", "IK4*1**6", "IK5*A", "AK9*A*2*2*2"}},
      {"IK401 with component and repetition",
       kTwoSets,
       {Bad(4, 17, 3, {}, 2, 0), Bad(4, 17, 3, {}, 0, 2), Bad(4, 17, 3, {}, 2, 2), Bad(4, 17, 3, {}, 1, 1)},
       {},
       {kSet1, "IK3*REF*2*2300*8", "IK4*3:2*127*7", "IK4*3::2*127*7", "IK4*3:2:2*127*7", "IK4*3*127*7", "IK5*A",
        "AK9*A*2*2*2"}},
  };
  // In IK401 a component or repetition of 0 or 1 is left out. Repetition 2 without a component is
  // written "3::2", the empty middle holding the component's place so that the 2 is not read as
  // one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoopsAndAk9(AckOf(c.layout, c.options, c.errors)), c.expected);
  }
}

// The limit counts UTF-16 units, not bytes. A hundred two-byte letters are cut to 99 of them,
// which is 198 bytes.
TEST(X12Ack, QuotesAtMost99CharactersOfTheBadValueAndNoSeparator) {
  // After 98 letters the pair would end at 100, so it is dropped whole and not halved; after 97 it
  // ends at exactly 99 and stays.
  const std::string smiley = "\xF0\x9F\x98\x80";  // two UTF-16 units
  std::string accented;
  for (int i = 0; i < 100; ++i) accented += "\xC3\xA9";
  struct Case {
    const char* name;
    std::optional<std::string> data;
    std::optional<std::string> quoted;
  };
  const Case cases[] = {
      {"short", "ABC", "ABC"},
      {"99 characters", std::string(99, 'A'), std::string(99, 'A')},
      {"100 characters", std::string(100, 'A'), std::string(99, 'A')},
      {"100 two-byte characters", accented, accented.substr(0, 198)},
      {"a surrogate pair that would pass 99", std::string(98, 'a') + smiley + "b", std::string(98, 'a')},
      {"a surrogate pair that ends at 99", std::string(97, 'a') + smiley + "b", std::string(97, 'a') + smiley},
      {"empty", std::string(), std::nullopt},
      {"none", std::nullopt, std::nullopt},
      // A separator inside would cut the quote into more elements or
      // components than IK404 has.
      {"a repeated value", "1^2^3", std::nullopt},
      {"a component separator", "A:B", std::nullopt},
      {"a data element separator", "A*B", std::nullopt},
      {"a segment terminator", "A~B", std::nullopt},
      {"a separator beyond the quoted head", std::string(99, 'A') + "^B", std::string(99, 'A')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Lines loops = LoopsAndAk9(AckOf(kTwoSets, {}, {Bad(4, 15, 2, c.data)}));
    ASSERT_GE(loops.size(), 3u);
    // With nothing to quote the segment ends after the error code, without a trailing separator. A
    // separator inside the first 99 characters drops the whole quote, while one in the part cut
    // off does no harm.
    EXPECT_EQ(loops[2], "IK4*2*127*5" + (c.quoted ? "*" + *c.quoted : std::string()));
  }
}

// AK9 holds the status, the count from GE01, the sets received, the sets accepted and then the
// error codes. With GE*2*18 over one set of group 17 that is E, 2, 1, 1, then 4 for the number and
// 5 for the count. A GE01 that is no number is replaced by the sets received.
TEST(X12Ack, WritesAk9) {
  struct Case {
    const char* name;
    std::string layout;
    std::function<void(ValidationSet&)> adjust;  // after the checks
    bool check;
    AckOptions options;
    std::string ak9;
  };
  // Matters when a group has both rejected sets and errors of its own: the status becomes P in
  // place of E. With group errors alone it remains E.
  AckOptions ak901P;
  ak901P.Ak901P = true;
  // Sets the flag directly on the first set, after the checks ran. That set then counts as not
  // accepted, although its segments are in order.
  const auto firstSetParsedBadly = [](ValidationSet& set) {
    set.Envelopes[0]->Groups[0]->Messages[0]->HasParseErrors = true;
  };
  // Excuses a missing GE, which the input may well have had beyond the limit. A GE that was
  // recorded is still judged, even though these cases skip the structure check.
  const auto stoppedAtLimit = [](ValidationSet& set) { set.StoppedAtLimit = true; };
  const Case cases[] = {
      {"three clean sets", "ISA GS ST x SE ST x SE ST x SE GE IEA", {}, true, {}, "AK9*A*3*3*3"},
      {"GE01 with white space is copied", "ISA GS ST x SE GE*1\t*17 IEA", {}, true, {}, "AK9*A*1\t*1*1"},
      {"GE01 not a number", "ISA GS ST x SE GE*X*17 IEA", {}, true, {}, "AK9*E*1*1*1*5"},
      {"GE02 differing and GE01 wrong", "ISA GS ST x SE GE*2*18 IEA", {}, true, {}, "AK9*E*2*1*1*4*5"},
      {"no GE", "ISA GS ST x SE IEA", {}, true, {}, "AK9*E*1*1*1*3"},
      {"no GE because the error limit stopped", "ISA GS ST x SE", stoppedAtLimit, false, {}, "AK9*A*1*1*1"},
      {"a recorded GE after the error limit", "ISA GS ST x SE GE*X*17", stoppedAtLimit, false, {},
       "AK9*E*1*1*1*5"},
      {"the only set rejected", "ISA GS ST x SE*9*0001 GE IEA", {}, true, {}, "AK9*R*1*1*0"},
      {"one set of two rejected", "ISA GS ST x SE*9*0001 ST x SE GE IEA", {}, true, {}, "AK9*P*2*2*1"},
      {"a rejected set and group errors", "ISA GS ST x SE*9*0001 ST x SE GE*X*17 IEA", {}, true, {},
       "AK9*E*2*2*1*5"},
      {"ak901_p with a rejected set and group errors", "ISA GS ST x SE*9*0001 ST x SE GE*X*17 IEA", {}, true,
       ak901P, "AK9*P*2*2*1*5"},
      {"ak901_p with group errors only", "ISA GS ST x SE GE*X*17 IEA", {}, true, ak901P, "AK9*E*1*1*1*5"},
      {"a set with parse errors", "ISA GS ST x SE ST x SE GE IEA", firstSetParsedBadly, true, {}, "AK9*P*2*2*1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The adjustment goes in last, so the structure check cannot overwrite it. The AK9 is the last
    // line LoopsAndAk9 returns.
    const Lines loops = LoopsAndAk9(AckOf(c.layout, c.options, {}, c.check, c.adjust));
    ASSERT_FALSE(loops.empty());
    EXPECT_EQ(loops.back(), c.ak9);
  }
}

// A 205 opens the loop of the set that holds its position, so the AK2 lines show where each set
// begins and ends. A set without SE runs up to the GE or IEA, which belong to no set.
TEST(X12Ack, SetAndInterchangeRanges) {
  struct Case {
    const char* name;
    std::string layout;
    std::int32_t position;  // of a transaction-set error (205)
    Lines loops;            // the AK2 lines written
  };
  // ISA0 GS1 ST2 x3 SE4 ST5 x6 GE7 IEA8
  const std::string kOpenSecondSet = "ISA GS ST x SE ST x GE IEA";
  const Case cases[] = {
      {"the SE ends its set", kOpenSecondSet, 4, {kSet1}},
      {"the next ST begins the next set", kOpenSecondSet, 5, {kSet2}},
      {"a set without SE ends before the GE", kOpenSecondSet, 6, {kSet2}},
      {"the GE is in no set", kOpenSecondSet, 7, {}},
      {"a set without SE and GE ends before the IEA", "ISA GS ST x IEA", 3, {kSet1}},
      {"the IEA is in no set", "ISA GS ST x IEA", 4, {}},
      {"a set cut off by the end of the data", "ISA GS ST x", 4, {kSet1}},
      {"past the data count", "ISA GS ST x", 5, {}},
  };
  // For a set cut off by the end of the data the range reaches one past the last segment: in "ISA
  // GS ST x" the x is at 3, an error at 4 still falls in the set, and one at 5 in none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines loops;
    // The cases give positions from 0 and error records count from 1, hence the added 1.
    for (const std::string& line : AckOf(c.layout, {}, {ErrorSet::Envelope(c.position + 1, 205)}))
      if (line.starts_with("AK2*")) loops.push_back(line);
    EXPECT_EQ(loops, c.loops);
  }

  // ISA0 to IEA6, then ISA7 to IEA13: an interchange error lands in the TA1
  // of the interchange whose ISA to IEA holds it.
  struct Ta1Case {
    std::int32_t position;
    Lines ta1s;
  };
  const std::string kClean = "TA1*000000123*240115*1030*A*000", kNoted = "TA1*000000123*240115*1030*E*009";
  // The three positions are the edges: 6 is the first IEA, 7 the second ISA and 13 the second IEA.
  // Both interchanges ask for a TA1, so the one without the error must stay clean.
  const Ta1Case ta1Cases[] = {{6, {kNoted, kClean}}, {7, {kClean, kNoted}}, {13, {kClean, kNoted}}};
  for (const Ta1Case& c : ta1Cases) {
    SCOPED_TRACE(c.position);
    Lines ta1s;
    for (const std::string& line :
         AckOf("ISA1 GS ST x SE GE IEA ISA1 GS ST x SE GE IEA", {}, {ErrorSet::Envelope(c.position + 1, 409)}))
      if (line.starts_with("TA1*")) ta1s.push_back(line);
    EXPECT_EQ(ta1s, c.ta1s);
  }
}

// Interchange numbers run on through one Generate call, while group numbers start at 1 again in
// each interchange. The trailers are listed too, as they must repeat the number of their own
// header.
TEST(X12Ack, NumbersInterchangesAndGroupsInTurn) {
  ValidationSet set;
  EnvelopeTree tree(set);
  tree.Layout("ISA GS ST x SE GE GS ST x SE GE IEA ISA GS ST x SE GE IEA").Check();
  X12Ack ack(&FixedTime);
  const std::string first = ack.Generate(set, tree.separators(), nullptr);
  Lines numbers;
  // The text still ends in a terminator here, so the last line is empty; its single empty piece
  // matches no tag.
  for (const std::string& line : Split(first, "~")) {
    const std::vector<std::string> e = Split(line, "*");
    if (e[0] == "ISA") numbers.push_back("ISA " + e[13]);
    if (e[0] == "GS") numbers.push_back("GS " + e[6]);
    if (e[0] == "GE" || e[0] == "IEA") numbers.push_back(e[0] + " " + e[2]);
  }
  const Lines expected = {"ISA 000000001", "GS 1", "GE 1", "GS 2", "GE 2", "IEA 000000001",
                          "ISA 000000002", "GS 1", "GE 1", "IEA 000000002"};
  EXPECT_EQ(numbers, expected);
  // The same object is used twice on purpose: counters kept between calls would make the second
  // text differ.
  EXPECT_EQ(ack.Generate(set, tree.separators(), nullptr), first) << "a second run numbers from 1 again";
}

TEST(X12Ack, ReadsTheClockForEveryIsaAndGs) {
  ValidationSet set;
  EnvelopeTree tree(set);
  tree.Layout("ISA1 GS ST x SE GE GS ST x SE GE IEA").Check();
  int calls = 0;
  // Each reading differs in both day and minute, so a date and a time taken from two readings
  // would not fit together. The day uses calls before the minute's increment: the first reading is
  // 240301 2300, the second 240302 2301.
  X12Ack ack([&calls] {
    std::tm t = FixedTime();
    t.tm_mday = 1 + calls;
    t.tm_hour = 23;
    t.tm_min = calls++;
    return t;
  });
  Lines stamps;
  for (const std::string& line : Split(ack.Generate(set, tree.separators(), nullptr), "~")) {
    const std::vector<std::string> e = Split(line, "*");
    if (e[0] == "ISA") stamps.push_back(e[9] + " " + e[10]);
    // GS has its date and time in elements 4 and 5, the TA1 in 2 and 3. The TA1 shows the received
    // ISA's stamp and costs no reading, which leaves three calls for one ISA and two GS.
    if (e[0] == "TA1" || e[0] == "GS") stamps.push_back(e[e[0] == "GS" ? 4 : 2] + " " + e[e[0] == "GS" ? 5 : 3]);
  }
  const Lines expected = {"240301 2300", "240115 1030", "240302 2301", "240303 2302"};
  EXPECT_EQ(stamps, expected);
  EXPECT_EQ(calls, 3);
}

// The element, component and segment separators take two, three and four bytes in UTF-8, so a
// writer that handles them as single chars fails here. Generated is of no use, since it looks for
// '~' and '*'.
TEST(X12Ack, WritesTheInputsSeparators) {
  Separators separators;
  separators.DataElement = U'\u00A7';
  separators.ComponentDataElement = U'\u2192';
  separators.Segment = U'\U0001F600';
  separators.RepetitionDataElement = U'^';
  ValidationSet set;
  EnvelopeTree tree(set, separators);
  tree.Layout("ISA GS ST x SE GE IEA").Check();
  set.AddError(Bad(4, 17, 3, "V", 2, 0));
  // Written with the usual separators for reading and converted as a whole. The component
  // separator occurs inside IK401 as well as in the ISA. SE01 is 8: ST, AK1, AK2, IK3, IK4, IK5,
  // AK9 and SE.
  const std::string expected = tree.Convert(
      kAckIsa + "~" + kAckGs + "~ST*999*0001*005010X231A1~AK1*HC*17*005010X222A1~" + kSet1 +
      "~IK3*REF*2*2300*8~IK4*3:2*127*7*V~IK5*A~AK9*A*1*1*1~SE*8*0001~GE*1*1~" + kAckIea + "~");
  EXPECT_EQ(X12Ack(&FixedTime).Generate(set, separators, nullptr), expected);
}

TEST(X12Ack, RefusesWhatItCannotWrite) {
  ValidationSet set;
  EnvelopeTree tree(set);
  tree.Layout("ISA GS ST x SE GE IEA").Check();
  // Each copy lacks exactly one separator, so each exception can be traced to that one.
  Separators noTerminator = tree.separators(), noComponent = tree.separators();
  noTerminator.Segment.reset();
  noComponent.ComponentDataElement.reset();
  X12Ack ack(&FixedTime);
  EXPECT_THROW(ack.Generate(set, noTerminator, nullptr), ArgumentError);
  EXPECT_THROW(ack.Generate(set, noComponent, nullptr), ArgumentError);
  // A code the acknowledgment table lacks.
  ErrorSet unknown = BareElementError(4, "REF");
  // Replaces the known code 16. The error is added after the separator cases so that those run on
  // a set without errors, and the lookup failure surfaces as std::out_of_range, not as
  // ArgumentError.
  unknown.Code = 52;
  set.AddError(unknown);
  EXPECT_THROW(ack.Generate(set, tree.separators(), nullptr), std::out_of_range);
}

}  // namespace
}  // namespace x12
