/*
 * Checks how input text is cut into segments, mostly through X12Reader with preset separators,
 * otherwise with those read from the ISA segment or from an override. Tables and generated inputs
 * state the expected segments, and ReadAll also checks that each segment is a view into the input.
 * A randomised test runs the reader that cuts while reading in step with plain reading followed by
 * CutSegment. The rest covers terminators of several bytes, missing input or separators, and
 * disposal. Separators must be known by the first ReadSegment, which otherwise throws an
 * ArgumentError naming what is missing.
 */
#include "translation/base_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/failures.h"
#include "translation/json_escape.h"
#include "translation/segment_cut.h"
#include "translation/segment_helper.h"
#include "translation/x12_reader.h"
#include "x12_text.h"

namespace x12 {
namespace {

// Presetting the separators lets a test read short texts that have no ISA segment. The tests keep
// the returned options in a local next to the reader, which is given their address.
ReadOptions Preset(char32_t terminator = U'~') {
  ReadOptions options;
  options.PresetSeparators = Separators{U'*', terminator, U':', std::nullopt};
  return options;
}

// Every segment of the input; each must be a view into it.
std::vector<std::string> ReadAll(BaseReader& reader, std::string_view input) {
  std::vector<std::string> segments;
  while (auto segment = reader.ReadSegment()) {
    EXPECT_GE(segment->data(), input.data());
    EXPECT_LE(segment->data() + segment->size(), input.data() + input.size());
    segments.emplace_back(*segment);
    // Each terminator ends one segment and one more may follow the last, so an input of n bytes
    // gives at most n + 1. Beyond that the reader is stuck, and the loop stops before it fills the
    // memory.
    if (segments.size() > input.size() + 1) {
      ADD_FAILURE() << "reader does not end";
      break;
    }
  }
  return segments;
}

// One row of a table: the text to read and the segments expected from it, in order.
struct CutCase {
  const char* name;
  std::string input;
  std::vector<std::string> segments;
};

TEST(BaseReader, CutsSegmentsAtTheTerminator) {
  const std::string longText(5000, 'X');
  // White space is removed in front of a segment and kept at its end. After the last terminator,
  // line breaks alone give no further segment, but any other character does: in "A~ \t" the rest
  // is a segment whose leading white space is removed, which leaves an empty text.
  const CutCase cases[] = {
      {"plain", "A*1~B*2~", {"A*1", "B*2"}},
      {"line feeds after terminators", "A~\nB~\r\n\n\r", {"A", "B"}},
      {"missing final terminator", "A~B*2", {"A", "B*2"}},
      {"missing final terminator after line feeds", "A~\n\nB", {"A", "B"}},
      {"leading tab removed", "A~\tB~", {"A", "B"}},
      {"leading spaces and line feeds removed", "  \n A~", {"A"}},
      {"trailing spaces kept", "A  ~B\t~", {"A  ", "B\t"}},
      {"carriage return before terminator kept", "A\r~", {"A\r"}},
      {"two terminators give an empty text", "A~~B~", {"A", "", "B"}},
      {"only a terminator", "~", {""}},
      {"trailing space and tab after last terminator", "A~ \t", {"A", ""}},
      {"trailing space between line feeds", "A~\n \n", {"A", ""}},
      {"trailing vertical tab", "A~\v", {"A", ""}},
      {"no terminator at all", "ABC", {"ABC"}},
      {"only white space", " \t ", {""}},
      {"empty input", "", {}},
      {"non-ASCII white space removed in front", "\u00A0\u3000\u2028A~", {"A"}},
      {"non-ASCII white space kept at the end", "A\u00A0~", {"A\u00A0"}},
      {"non-ASCII text", "N1*Z\u00FCrich \U0001F600~", {"N1*Z\u00FCrich \U0001F600"}},
      {"invalid UTF-8 kept", "A*\xFF\xC3~B", {"A*\xFF\xC3", "B"}},
      {"segment longer than 1024 characters", longText + "~B~", {longText, "B"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadOptions options = Preset();
    X12Reader reader(c.input, &options);
    EXPECT_EQ(ReadAll(reader, c.input), c.segments);
    EXPECT_EQ(reader.ReadSegment(), std::nullopt);  // stays at the end
  }
}

// Segments of every length from 0 to 300, some followed by line breaks,
// cross the blocks in which terminators are searched at every offset.
TEST(BaseReader, CutsSegmentsOfEveryLength) {
  // The last character is the length's last digit, so a cut that is off by one shows: length 13 is
  // twelve A's and a 3. Length 0 is a lone terminator and gives an empty text. The line breaks
  // vary with the length, so segment starts shift against the blocks.
  std::string input;
  std::vector<std::string> expected;
  for (std::size_t length = 0; length <= 300; ++length) {
    std::string segment(length, 'A');
    if (length > 0) segment[length - 1] = static_cast<char>('0' + length % 10);
    input += segment + "~" + (length % 3 == 0 ? "\n" : length % 3 == 1 ? "" : "\r\n\n");
    expected.push_back(segment);
  }
  input += std::string(70, 'Z');  // a final segment without a terminator
  expected.emplace_back(70, 'Z');
  const ReadOptions options = Preset();
  X12Reader reader(input, &options);
  EXPECT_EQ(ReadAll(reader, input), expected);
}

// Reading and cutting in one go gives the segment that ReadSegment gives
// and, when it cuts, the cut CutSegment makes of it, with what a walk over
// its bytes says of non-ASCII bytes and the repetition separator: on
// segments of every length around the 64-byte windows, with line breaks,
// leading white space, bytes to escape and non-ASCII bytes; loading 32
// bytes at a time (where the processor can) and sixteen.
class ReadingAndCutting : public ::testing::TestWithParam<bool> {};

TEST_P(ReadingAndCutting, AgreesWithReadingThenCutting) {
  // The data element separator is listed twice to make cuts more frequent. The terminator is
  // listed too, so a generated segment may fall apart into shorter or empty ones.
  static const char kBytes[] = {'*', '*', '^', ':', ' ', '\t', '\n', '"', '&', '\'', '+', '<', '>', '\\', '`',
                                '\x01', '\x1F', '\x7F', '\x80', '\xC3', '\xFF', '~'};
  // A fixed seed, so a failure comes back on the next run.
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    std::string input;
    const std::size_t segments = 1 + random() % 40;
    for (std::size_t k = 0; k < segments; ++k) {
      // A quarter of the lengths lie in 60 to 131, around one and two windows; a quarter of the
      // others in 180 to 329, and the rest in 0 to 199.
      const std::size_t length = random() % 4 == 0 ? 60 + random() % 72 : random() % 4 == 0 ? 180 + random() % 150 : random() % 200;
      for (std::size_t i = 0; i < length; ++i)
        input += random() % 5 == 0 ? kBytes[random() % std::size(kBytes)] : static_cast<char>('A' + random() % 26);
      input += random() % 3 == 0 ? "~\r\n" : "~";
    }
    const ReadOptions options = Preset();
    // Each reader keeps its own position in the same input, so all four must read once per turn to
    // stay on the same segment.
    X12Reader plain(input, &options), fused(input, &options), unscanned(input, &options), unrepeated(input, &options);
    fused.UseWideScan(GetParam());
    unscanned.UseWideScan(GetParam());
    unrepeated.UseWideScan(GetParam());
    while (true) {
      const std::optional<std::string_view> expected = plain.ReadSegment();
      SegmentCut cut, other, single;
      bool made = false, otherMade = false, singleMade = false;
      // The template argument true asks for the non-ASCII and repetition findings as well; with
      // false the cut comes back with Scanned unset.
      const std::optional<std::string_view> segment = fused.ReadSegment<true>('*', '^', cut, made);
      ASSERT_EQ(unscanned.ReadSegment<false>('*', '^', other, otherMade), expected);
      // No repetition separator of its own: the data element separator stands for it.
      ASSERT_EQ(unrepeated.ReadSegment<true>('*', '*', single, singleMade), expected);
      ASSERT_EQ(singleMade, made);
      ASSERT_EQ(segment, expected);
      ASSERT_EQ(otherMade, made);
      if (!expected) break;
      // The reader may give a segment without cutting it. Its text has been compared by then, and
      // there is no cut to check.
      if (!made) continue;
      SegmentCut reference;
      CutSegment(*expected, '*', SegmentCut::kMaxCuts, reference);
      // At holds one entry more than Count, and that entry is compared too. Entries beyond it are
      // left out.
      ASSERT_EQ(std::vector<std::uint32_t>(cut.At, cut.At + cut.Count + 1),
                std::vector<std::uint32_t>(reference.At, reference.At + reference.Count + 1))
          << *expected;
      EXPECT_EQ(cut.Clean, reference.Clean) << *expected;
      EXPECT_EQ(other.Clean, reference.Clean) << *expected;
      EXPECT_FALSE(other.Scanned);
      ASSERT_TRUE(cut.Scanned);
      // The reference for both flags is a plain walk over the bytes, independent of any window.
      bool ascii = true, repetition = false;
      for (const char c : *expected) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        repetition = repetition || c == '^';
      }
      EXPECT_EQ(cut.Ascii, ascii) << *expected;
      EXPECT_EQ(cut.Repetition, repetition) << *expected;
      EXPECT_EQ(single.Ascii, ascii) << *expected;
      // Even a segment that contains '^' must report no repetition here, as this reader was given
      // '*' in its place.
      EXPECT_FALSE(single.Repetition) << *expected;
    }
  }
}

// Every byte value, at every place of a window, is found to need an escape
// exactly when json_escape::kSafe says so.
TEST_P(ReadingAndCutting, TellsEveryByteThatNeedsAnEscape) {
  for (int byte = 0; byte < 256; ++byte) {
    // These two would end the segment or add a cut, and the expected count below would no longer
    // hold.
    if (byte == '~' || byte == '*') continue;
    // The places are 3, 14, 25, 36, 47, 58 and 69, the last of them beyond the first 64 bytes.
    for (std::size_t at = 3; at < 70; at += 11) {
      std::string input = "AB*" + std::string(at, 'x');
      input[at] = static_cast<char>(byte);
      input += "*C~" + std::string(140, 'Z') + "~";
      const ReadOptions options = Preset();
      X12Reader reader(input, &options);
      reader.UseWideScan(GetParam());
      SegmentCut cut;
      bool made = false;
      const std::optional<std::string_view> segment = reader.ReadSegment<false>('*', '^', cut, made);
      ASSERT_TRUE(segment && made) << byte;
      EXPECT_EQ(cut.Clean, json_escape::kSafe[static_cast<unsigned char>(byte)]) << byte << " at " << at;
      // The two separators around the x's are the only cuts, whatever the byte between them is.
      EXPECT_EQ(cut.Count, 2u) << byte;
    }
  }
}

// Runs each of the parameterised tests twice, with the wide scan asked for and without it.
INSTANTIATE_TEST_SUITE_P(BaseReader, ReadingAndCutting, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Wide" : "Narrow"; });

TEST(BaseReader, MultiByteTerminators) {
  // In UTF-8 the characters U+00A5, U+00A6 and U+00A7 all begin with the byte C2, so a match on
  // the first byte is not enough. The last input ends right after that byte: it is no terminator
  // and stays in the segment.
  const CutCase cases[] = {
      {"two bytes", "A*1\u00A7B*2\u00A7\nC", {"A*1", "B*2", "C"}},
      {"three bytes", "A\u2192B\u2192", {"A", "B"}},
      {"four bytes", "A\U0001F600B", {"A", "B"}},
      // Same lead byte, other characters: no match.
      {"near misses", "A\u00A6\u00A5\u00A7B", {"A\u00A6\u00A5", "B"}},
      {"truncated at the end", "A\xC2", {"A\xC2"}},
  };
  // Paired with the cases by index, so a new case needs its terminator at the same place here.
  const char32_t terminators[] = {U'\u00A7', U'\u2192', U'\U0001F600', U'\u00A7', U'\u00A7'};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const ReadOptions options = Preset(terminators[i]);
    X12Reader reader(cases[i].input, &options);
    EXPECT_EQ(ReadAll(reader, cases[i].input), cases[i].segments);
  }
}

TEST(BaseReader, ReadsAnInterchangeFromItsIsa) {
  const std::string input = testing::Interchange("\r\n");
  X12Reader reader(input);
  // The ISA segment has 106 characters, the last being the terminator, hence the first 105. It is
  // expected as the first segment, so finding the separators in it must not use it up.
  const std::vector<std::string> expected = {
      testing::Isa().substr(0, 105), "GS*HC*S*R*20210101*1200*1*X*005010X222A1",
      "ST*837*0001*005010X222A1",    "SE*2*0001",
      "GE*1*1",                      "IEA*1*000000001"};
  EXPECT_EQ(ReadAll(reader, input), expected);
}

TEST(BaseReader, ReadsAnInterchangeWithMultiByteSeparators) {
  // The data element separator and the terminator share their first byte, and every separator but
  // '^' takes more than one byte. Positions in the ISA segment therefore have to be counted in
  // characters, not bytes.
  const std::string isa = testing::Isa("\u00A6", "^", "00501", "\u2192", "\u00A7");
  const std::string input = isa + "\nGS\u00A6HC\u00A6S\u00A7\r\nST\u00A6837\u00A6a\u2192b\u00A7SE";
  X12Reader reader(input);
  std::vector<std::string> tags;
  while (auto segment = reader.ReadSegment())
    tags.emplace_back(SegmentHelper::GetTag(*segment, *reader.GetSeparators(), 0));
  EXPECT_EQ(tags, (std::vector<std::string>{"ISA", "GS", "ST", "SE"}));
}

TEST(BaseReader, RefusesMissingInputAndSeparators) {
  try {
    X12Reader reader(std::nullopt);
    ADD_FAILURE() << "built without input";
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.Name(), "ediStream");
  }

  ReadOptions options;
  // Building the reader succeeds with the terminator unset; the failure comes with the first read.
  options.PresetSeparators = Separators{U'*', std::nullopt, U':', std::nullopt};
  X12Reader reader(std::string_view("A~"), &options);
  try {
    reader.ReadSegment();
    ADD_FAILURE() << "read without a terminator";
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.Name(), "Separators.Segment");
  }
}

// A reader whose constructor never reads separators.
class NoSeparatorReader : public BaseReader {
 public:
  using BaseReader::BaseReader;
  Separators ReadSeparators() override { return {}; }
};

// A reader that counts how often its own separators are asked for.
class CountingReader : public BaseReader {
 public:
  // The separators are asked for here and not in the base constructor, because a virtual call made
  // there would not reach the override below.
  CountingReader(std::string_view input, std::optional<Separators> preset)
      : BaseReader(input, std::nullopt, std::nullopt, preset) {
    EnsureSeparators();
  }
  Separators ReadSeparators() override {
    ++calls;
    // The terminator differs from the preset one in the test, so the first segment tells which set
    // was used.
    return Separators{U'*', U'|', U':', std::nullopt};
  }
  // Initialised after the base constructor but before this constructor's body, so the call made
  // from the body is counted.
  int calls = 0;
};

TEST(BaseReader, SeparatorsComeFromTheOverrideUnlessGiven) {
  // Nothing in this class asks for the separators, so the read fails for the whole set and names
  // "Separators", not the terminator alone.
  NoSeparatorReader bare(std::string_view("A~"));
  try {
    bare.ReadSegment();
    ADD_FAILURE() << "read without separators";
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.Name(), "Separators");
  }

  CountingReader read("A|B", std::nullopt);
  EXPECT_EQ(read.calls, 1);
  EXPECT_EQ(read.ReadSegment(), "A");

  // With a preset the override is not called at all, and the text is cut at '~'.
  CountingReader preset("A~B", Separators{U'*', U'~', U':', std::nullopt});
  EXPECT_EQ(preset.calls, 0);
  EXPECT_EQ(preset.ReadSegment(), "A");
}

TEST(BaseReader, DisposeEndsTheInput) {
  const ReadOptions options = Preset();
  X12Reader reader(std::string_view("A~B~"), &options);
  EXPECT_EQ(reader.ReadSegment(), "A");
  // Segment B is still unread, yet it is no longer given out. A second Dispose has to be harmless.
  reader.Dispose();
  EXPECT_EQ(reader.ReadSegment(), std::nullopt);
  reader.Dispose();
}

}  // namespace
}  // namespace x12
