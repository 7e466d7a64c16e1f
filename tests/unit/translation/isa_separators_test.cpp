/*
 * Feeds ISA headers to X12Reader and checks which separators it takes from them or which failure
 * it raises. One table drives the main test; the header is read in the reader's constructor, so a
 * bad one has to fail there, before a segment is asked for. PaddedIsa lengthens a header to move
 * its terminator against the limit of the search window. The other tests cover the segments that
 * follow, separators preset by the caller, and the integer rules for ISA12.
 */
#include "translation/isa_separators.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "translation/parser_exception.h"
#include "translation/x12_reader.h"
#include "x12_text.h"

namespace x12 {
namespace {

using testing::Isa;

// The piece may be a character of several bytes, which the repeating constructor of std::string
// cannot take.
std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// An ISA whose ISA02 carries `padding` after its ten spaces, moving ISA16
// and the terminator back by the padding's length.
std::string PaddedIsa(std::string_view padding, std::string_view terminator = "~") {
  std::string isa = Isa("*", "^", "00501", ":", terminator);
  // The match is at byte 3, so the padding goes in at 3 + 4 + 10 = 17. The search text assumes the
  // element separator is an asterisk.
  isa.insert(isa.find("*00*") + 4 + 10, padding);  // after "ISA*00*" and ISA02's spaces
  return isa;
}

// The defaults describe the plain header, so a row lists separators only where they differ. Rows
// are filled by position, so the order of the fields matters. In a row that expects a failure the
// separators are not compared.
struct SeparatorCase {
  const char* name;
  std::string input;
  // A size below 1024 leaves the window at 1024 units. The plain terminator is at unit 105,
  // counted from zero: 918 units of padding move it to 1023, which is found even with sizes 10 and
  // -5, while 919 move it to 1024, which needs a size of 1025.
  std::int32_t bufferSize;
  int code;  // 0: read; -1: general failure `failure`; else the ParserException code
  char32_t element = U'*';
  std::optional<char32_t> component = U':';
  std::optional<char32_t> terminator = U'~';
  // Empty when ISA11 cannot serve as a separator. That is no failure: a letter or digit, ASCII or
  // not, or an ISA12 below 402 just means there is none. With version 00402 the caret is kept,
  // with 00401 it is not.
  std::optional<char32_t> repetition = U'^';
  // Compared only in rows whose code is -1, since a ParserException is checked by its code.
  const char* failure = nullptr;
};

// A letter or digit is refused as element separator with 426, as component separator with 427 and
// as terminator with 404. The rows with two faults fix the order of the checks: a letter as
// element separator wins over a lacking terminator, and a bad terminator wins over a bad component
// separator. Spaces, CR and line feeds before the ISA are skipped, but a leading tab gives 429.
const SeparatorCase kCases[] = {
    {"plain", Isa() + "GS*HC~", 1024, 0},
    {"repetition with 00401", Isa("*", "^", "00401") + "GS~", 1024, 0, U'*', U':', U'~', std::nullopt},
    {"repetition U with 00501", Isa("*", "U", "00501"), 1024, 0, U'*', U':', U'~', std::nullopt},
    {"repetition digit", Isa("*", "5", "00501"), 1024, 0, U'*', U':', U'~', std::nullopt},
    {"repetition non-ASCII letter", Isa("*", "\u00E9", "00501"), 1024, 0, U'*', U':', U'~', std::nullopt},
    {"repetition non-ASCII digit", Isa("*", "\u0663", "00501"), 1024, 0, U'*', U':', U'~', std::nullopt},
    {"repetition non-ASCII symbol", Isa("*", "\u00A6", "00501"), 1024, 0, U'*', U':', U'~', U'\u00A6'},
    {"repetition first of two", Isa("*", "^|", "00501"), 1024, 0},
    {"empty ISA11", Isa("*", "", "00501"), 1024, 0, U'*', U':', U'~', std::nullopt},
    {"ISA12 padded", Isa("*", "^", " 00501 "), 1024, 0},
    {"ISA12 with tabs", Isa("*", "^", "\t00501\t"), 1024, 0},
    {"ISA12 with plus", Isa("*", "^", "+00402"), 1024, 0},
    {"ISA12 402", Isa("*", "^", "00402"), 1024, 0},
    {"ISA12 401", Isa("*", "^", "00401"), 1024, 0, U'*', U':', U'~', std::nullopt},
    {"ISA12 negative", Isa("*", "^", "-00501"), 1024, 0, U'*', U':', U'~', std::nullopt},
    {"ISA12 not a number", Isa("*", "^", "abc"), 1024, 0, U'*', U':', U'~', std::nullopt},
    {"ISA12 space after sign", Isa("*", "^", "+ 0501"), 1024, 0, U'*', U':', U'~', std::nullopt},
    {"ISA12 empty", Isa("*", "^", ""), 1024, 0, U'*', U':', U'~', std::nullopt},
    {"ISA12 largest int", Isa("*", "^", "2147483647"), 1024, 0},
    {"ISA12 overflow", Isa("*", "^", "2147483648"), 1024, 0, U'*', U':', U'~', std::nullopt},
    {"ISA12 huge", Isa("*", "^", "99999999999999999999"), 1024, 0, U'*', U':', U'~', std::nullopt},
    {"leading line feeds and spaces", "\n\n\n  " + Isa(), 1024, 0},
    {"leading CR LF", "\r\n" + Isa(), 1024, 0},
    {"terminator is CR", Isa("*", "^", "00501", ":", "\r") + "\nGS", 1024, 0, U'*', U':', U'\r'},
    {"multi-byte separators", Isa("\u00A6", "^", "00501", "\u2192", "\u00A7"), 1024, 0, U'\u00A6',
     U'\u2192', U'\u00A7'},
    {"astral terminator", Isa("*", "^", "00501", ":", "\U0001F600"), 1024, 0, U'*', U':', U'\U0001F600'},

    {"empty input", "", 1024, -1, 0, {}, {}, {}, "No data in buffer."},
    {"NUL separator", Isa(std::string_view("\0", 1)), 1024, -1, 0, {}, {}, {}, "Invalid element separator"},
    {"NUL separator, short", std::string("ISA\0", 4), 1024, -1, 0, {}, {}, {}, "Invalid element separator"},
    {"lower-case isa", "isa" + Isa().substr(3), 1024, 429},
    {"mixed-case Isa", "Isa" + Isa().substr(3), 1024, 429},
    {"leading tab", "\t" + Isa(), 1024, 429},
    {"ISA alone", "ISA", 1024, 429},
    {"two characters", "IS", 1024, 429},
    {"not an ISA", "GS*HC*S*R~", 1024, 429},
    {"ISA and separator only", "ISA*", 1024, 404},
    {"ends after ISA16", Isa("*", "^", "00501", ":", ""), 1024, 404},
    {"terminator a letter", Isa("*", "^", "00501", ":", "A") + "GS", 1024, 404},
    {"terminator a digit", Isa("*", "^", "00501", ":", "7"), 1024, 404},
    {"terminator a non-ASCII letter", Isa("*", "^", "00501", ":", "\u0436"), 1024, 404},
    {"separator a digit", Isa("1"), 1024, 426},
    {"separator a letter", Isa("Q"), 1024, 426},
    {"separator a non-ASCII letter", Isa("\u0436"), 1024, 426},
    {"separator a letter and no terminator", "ISAQ", 1024, 426},
    {"component a letter", Isa("*", "^", "00501", "B"), 1024, 427},
    {"component a digit", Isa("*", "^", "00501", "0"), 1024, 427},
    {"component and terminator letters", Isa("*", "^", "00501", "B", "C"), 1024, 404},
    {"ISA16 empty", Isa("*", "^", "00501", "", "*~"), 1024, 404},
    {"line feed inside the ISA", [] {
       // Line feeds are skipped before the header but give 428 inside it. The text searched for
       // must be in the header, because insert throws when find has no match, and that would
       // happen while the table is built, before a test runs.
       std::string s = Isa();
       s.insert(s.find("ZZ"), "\n");
       return s;
     }(), 1024, 428},
    {"CR inside the ISA", [] {
       // A carriage return inside the header is refused in the same way, though it is accepted as
       // the terminator itself.
       std::string s = Isa();
       s.insert(s.find("210101"), "\r");
       return s;
     }(), 1024, 428},
    {"terminator inside the ISA", Isa("*", "^", "00501", ":", "~").replace(10, 1, "~"), 1024, 428},
    {"component equals terminator", Isa("*", "^", "00501", ":", ":"), 1024, 428},

    // The window: the first 1,024 UTF-16 units unless the buffer is larger.
    {"terminator on unit 1023", PaddedIsa(std::string(918, ' ')), 1024, 0},
    {"terminator on unit 1024", PaddedIsa(std::string(919, ' ')), 1024, 404},
    {"terminator on unit 1024, larger buffer", PaddedIsa(std::string(919, ' ')), 1025, 0},
    {"ISA past the window", PaddedIsa(std::string(2000, ' ')), 1024, 404},
    {"ISA past the window, buffer 4096", PaddedIsa(std::string(2000, ' ')), 4096, 0},
    {"small buffer size keeps 1024", PaddedIsa(std::string(918, ' ')), 10, 0},
    {"negative buffer size keeps 1024", PaddedIsa(std::string(918, ' ')), -5, 0},
    {"leading spaces fill the window", std::string(1030, ' ') + Isa(), 1024, 429},
    {"leading spaces, buffer 2048", std::string(1030, ' ') + Isa(), 2048, 0},
    // Three-byte characters count one unit each: 1,836 bytes, 1,024 units.
    {"BMP characters count one", PaddedIsa(Repeat("\u20AC", 918)), 1024, 0},
    {"BMP characters count one, one too many", PaddedIsa(Repeat("\u20AC", 919)), 1024, 404},
    // Astral characters count two units each.
    {"astral characters count two", PaddedIsa(Repeat("\U0001F600", 459)), 1024, 0},
    {"astral characters count two, one unit too many", PaddedIsa(Repeat("\U0001F600", 459) + " "), 1024,
     404},
    // A character starting on the window's last unit is taken whole.
    {"astral terminator across the window end", PaddedIsa(std::string(918, ' '), "\U0001F600"), 1024, 0,
     U'*', U':', U'\U0001F600'},
    {"invalid UTF-8 separator", std::string("ISA\xFF") + "00", 1024, 404, U'\uFFFD'},
};

TEST(IsaSeparators, ReadsOrRefusesTheIsa) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ReadOptions options;
    options.BufferSize = c.bufferSize;
    try {
      X12Reader reader(c.input, &options);
      // Reaching this line means the constructor accepted the header. A row that expected a
      // failure ends the whole test here, and later rows do not run.
      ASSERT_EQ(c.code, 0) << "read, expected a failure";
      const Separators& s = *reader.GetSeparators();
      EXPECT_EQ(s.DataElement, c.element);
      EXPECT_EQ(s.ComponentDataElement, c.component);
      EXPECT_EQ(s.Segment, c.terminator);
      EXPECT_EQ(s.RepetitionDataElement, c.repetition);
      // The decimal mark is the same for the readable rows, whatever separators their headers
      // hold.
      EXPECT_EQ(s.DecimalMark, U'.');
    } catch (const ParserException& e) {
      EXPECT_EQ(e.Code, c.code);
      // The index is 0 because the failure comes before a segment has been counted.
      EXPECT_EQ(e.Index, 0);
    } catch (const std::runtime_error& e) {
      // A row that should have been read also fails here, and the text of the exception is printed
      // with it.
      EXPECT_EQ(c.code, -1) << e.what();
      if (c.failure) {
        EXPECT_STREQ(e.what(), c.failure);
      }
    }
  }
}

TEST(IsaSeparators, FirstSegmentIsTheIsaItself) {
  const std::string isa = Isa();
  const std::string input = "\n\n  " + isa + "\nGS*HC~";
  X12Reader reader(input);
  // The one-byte terminator is cut off, and so are the line feeds and spaces before the header.
  // The line feed after it does not become part of the GS segment either.
  EXPECT_EQ(reader.ReadSegment(), isa.substr(0, isa.size() - 1));
  EXPECT_EQ(reader.ReadSegment(), "GS*HC");
  EXPECT_EQ(reader.ReadSegment(), std::nullopt);
}

TEST(IsaSeparators, PresetSeparatorsSkipTheIsa) {
  ReadOptions options;
  // The second value ends segments, as the cut at the exclamation mark below shows. With
  // separators given, text that does not begin with ISA is read as ordinary segments instead of
  // failing with 429.
  options.PresetSeparators = Separators{U'|', U'!', U'>', std::nullopt};
  X12Reader reader(std::string_view("not an ISA!GS|x!"), &options);
  EXPECT_EQ(reader.GetSeparators()->DataElement, U'|');
  EXPECT_EQ(reader.ReadSegment(), "not an ISA");
  EXPECT_EQ(reader.ReadSegment(), "GS|x");
}

TEST(IsaSeparators, IntegerOfIsa12) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // White space around the number is dropped, including the wide space U+3000, and one sign is
  // allowed. A number outside 32 bits, a bare sign or a space between digits gives no value. A
  // negative number does parse, so in the table above -00501 loses its repetition separator for
  // being below 402.
  const Case cases[] = {
      {"00501", 501},       {" 00501 ", 501},     {"+00402", 402},  {"-7", -7},
      {"\u3000" "12", 12},  {"2147483647", 2147483647},             {"-2147483648", INT32_MIN},
      {"2147483648", {}},   {"-2147483649", {}},  {"", {}},         {"+", {}},
      {" ", {}},            {"5 0", {}},          {"--5", {}},      {"0x10", {}},
      {"\u0665", {}},  // a non-ASCII digit is no part of an integer
  };
  for (const auto& c : cases) EXPECT_EQ(ParseIsaInteger(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace x12
