/*
 * Exercises the writer that turns a JSON translation document into X12 text, comparing whole
 * outputs and whole failure messages with literals. Most tests hand a few members to the helpers,
 * which put them after a fixed ISA, run a new writer to the end and then give back the text, the
 * text after the ISA or the failure message. Constructing a writer without separators already
 * reads the head, so a bad head fails there, while faults in later members surface from the
 * writing calls. The last tests call the name-parsing helpers directly, without a writer.
 */
#include "translation/x12_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/failures.h"
#include "translation/writer_helpers.h"

namespace x12 {
namespace {

// Binary mode keeps line breaks as they are on every platform, since the purchase order test
// compares bytes. A file that can't be opened gives an empty string and no error, so a caller has
// to check for that itself. X12_FIXTURES_DIR must be defined as a string literal by the build.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(X12_FIXTURES_DIR) + "/json/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An ISA with "^" in ISA11 and ":" in ISA16, and its X12 text.
const std::string kIsaJson =
    R"("ISA":{"AuthorizationInformationQualifier_1":"00","AuthorizationInformation_2":"          ",)"
    R"("SecurityInformationQualifier_3":"00","SecurityInformation_4":"          ","SenderIDQualifier_5":"ZZ",)"
    R"("InterchangeSenderID_6":"SENDER         ","ReceiverIDQualifier_7":"ZZ",)"
    R"("InterchangeReceiverID_8":"RECEIVER       ","InterchangeDate_9":"240101","InterchangeTime_10":"1200",)"
    R"("InterchangeControlStandardsIdentifier_11":"^","InterchangeControlVersionNumber_12":"00501",)"
    R"("InterchangeControlNumber_13":"000000001","AcknowledgementRequested_14":"0","UsageIndicator_15":"T",)"
    R"("ComponentElementSeparator_16":":"})";
// Has to stay in step with kIsaJson: BuildBody compares the start of each output with this text
// and cuts off exactly its length.
const std::string kIsaX12 = "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240101*1200*^*00501*000000001*0*T*:~";

// A document with the members `body` after the ISA of the first interchange.
std::string Doc(const std::string& body) {
  // The comma is added only when there is a body, because a comma before the closing brace is
  // itself a JSON error. The body is a bare list of members without braces around it. The closing
  // "}]" is two bytes, which the offsets expected in RefusesUnexpectedMembers count on.
  return R"([{"SegmentDelimiter":"~","DataElementDelimiter":"*",)" + kIsaJson + (body.empty() ? "" : "," + body) +
         "}]";
}

// Uses a new writer for each call, so no state passes from one document to the next. Without a
// postfix the segments follow each other directly; failures of the constructor and of the writing
// both reach the caller.
std::string Build(std::string_view doc, std::optional<std::string_view> postfix = std::nullopt) {
  X12Writer writer(doc);
  return writer.WriteToEnd(postfix);
}

// The segments after the ISA.
std::string BuildBody(const std::string& body) {
  const std::string all = Build(Doc(body));
  EXPECT_EQ(all.substr(0, kIsaX12.size()), kIsaX12);
  // When the output is shorter than the ISA, the min keeps substr from throwing, so the mismatch
  // recorded above is reported and the test carries on.
  return all.substr(std::min(all.size(), kIsaX12.size()));
}

// The JsonError text of writing the whole document, or "" when it succeeds.
std::string FailureOf(std::string_view doc) {
  // Only JsonError is caught; an exception of another type escapes and fails the test. A bad head
  // and a bad member both end up here, since Build constructs the writer as well as running it.
  try {
    Build(doc);
  } catch (const JsonError& e) {
    return e.what();
  }
  return "";
}

TEST(X12Writer, WritesTheTranslationOfAPurchaseOrder) {
  const std::string json = ReadFixture("purchase_order_850.json");
  const std::string x12 = ReadFixture("purchase_order_850.x12");
  // An unreadable fixture stops the test here, rather than showing up as a confusing JSON failure.
  ASSERT_FALSE(json.empty());
  EXPECT_EQ(Build(json), x12);

  // One segment per Write, each with its terminator; then the end, for good.
  X12Writer writer(json);
  std::string joined;
  int segments = 0;
  while (writer.Write()) {
    // Asserted, not expected, because a failure must end the loop. Together with the next line it
    // shows that the terminator occurs once, as the last byte, so one Write never hands out two
    // segments.
    ASSERT_EQ(writer.SegmentText().back(), '~');
    ASSERT_EQ(writer.SegmentText().find('~'), writer.SegmentText().size() - 1);
    joined += writer.SegmentText();
    ++segments;
  }
  EXPECT_EQ(segments, 17);
  EXPECT_EQ(joined, x12);
  // The loop ended on a false Write; another call must give false again and leave no text of the
  // last segment behind.
  EXPECT_FALSE(writer.Write());
  EXPECT_TRUE(writer.SegmentText().empty());
}

TEST(X12Writer, ReadsSeparatorsFromTheHead) {
  // No Write is needed: the separators are known once the constructor returns.
  const Separators s = X12Writer(Doc("")).GetSeparators();
  EXPECT_EQ(s.Segment, U'~');
  EXPECT_EQ(s.DataElement, U'*');
  EXPECT_EQ(s.RepetitionDataElement, U'^');
  EXPECT_EQ(s.ComponentDataElement, U':');
  // Nothing in the document sets the decimal mark, so this is its default.
  EXPECT_EQ(s.DecimalMark, U'.');

  // The repetition separator is ISA11 whatever ISA12 says; non-ASCII
  // separators and escapes count as one character each.
  std::string head = R"({"SegmentDelimiter":"\n","DataElementDelimiter":"\u00e9",)" + kIsaJson + "}";
  // The lengths 7 and 3 include the quotes, so whole JSON strings are exchanged. The euro sign
  // goes in as three raw UTF-8 bytes while the element separator above is an escape, which covers
  // both spellings of a non-ASCII separator.
  head.replace(head.find("\"00501\""), 7, "\"00401\"");
  head.replace(head.find("\"^\""), 3, "\"\xE2\x82\xAC\"");
  const Separators t = X12Writer(head).GetSeparators();
  EXPECT_EQ(t.Segment, U'\n');
  EXPECT_EQ(t.DataElement, U'\u00e9');
  EXPECT_EQ(t.RepetitionDataElement, U'\u20ac');
  EXPECT_EQ(Build(head), "ISA\u00e900\u00e9          \u00e900\u00e9          \u00e9ZZ\u00e9SENDER         "
                         "\u00e9ZZ\u00e9RECEIVER       \u00e9240101\u00e91200\u00e9\u20ac\u00e900401"
                         "\u00e9000000001\u00e90\u00e9T\u00e9:\n");
}

TEST(X12Writer, RefusesABadHead) {
  // Takes the document by value, so the good one stays intact for the next case. If the text to
  // replace isn't there, replace throws on npos, and a stale pattern can't quietly test an
  // unchanged document.
  const auto replaced = [](std::string doc, const std::string& from, const std::string& to) {
    doc.replace(doc.find(from), from.size(), to);
    return doc;
  };
  const std::string good = Doc("");
  struct Case {
    std::string doc;
    std::string error;
  };
  // SegmentDelimiter must come first and DataElementDelimiter second, with exact case: swapping
  // them reports the first as missing. "Missing" means another name stands there, "Invalid" that
  // the value is no single usable character; U+1F600 is refused although the euro sign is accepted
  // elsewhere. In the last case offset 21 is the quote of the value: the bracket and brace take 0
  // and 1, the quoted name 2 to 19 and the space 20.
  const Case cases[] = {
      {R"([{"DataElementDelimiter":"*","SegmentDelimiter":"~"}])", "Missing SegmentDelimiter"},
      {R"([{"segmentDelimiter":"~"}])", "Missing SegmentDelimiter"},
      {"[{}]", "Missing SegmentDelimiter"},
      {replaced(good, R"("SegmentDelimiter":"~")", R"("SegmentDelimiter":"~~")"), "Invalid SegmentDelimiter"},
      {replaced(good, R"("SegmentDelimiter":"~")", R"("SegmentDelimiter":"")"), "Invalid SegmentDelimiter"},
      {replaced(good, R"("SegmentDelimiter":"~")", R"("SegmentDelimiter":126)"), "Invalid SegmentDelimiter"},
      {replaced(good, R"("SegmentDelimiter":"~")", "\"SegmentDelimiter\":\"\xF0\x9F\x98\x80\""),
       "Invalid SegmentDelimiter"},
      {replaced(good, R"("DataElementDelimiter":"*")", R"("ElementDelimiter":"*")"), "Missing DataElementDelimiter"},
      {replaced(good, R"("DataElementDelimiter":"*")", R"("DataElementDelimiter":"**")"),
       "Invalid DataElementDelimiter"},
      {replaced(good, R"("DataElementDelimiter":"*")", R"("DataElementDelimiter":null)"),
       "Invalid DataElementDelimiter"},
      {replaced(good, R"("DataElementDelimiter":"*")", R"("DataElementDelimiter":"\u0000")"),
       "Invalid element separator"},
      {replaced(good, R"(_11":"^")", R"(_11":"")"), "Invalid repetition separator"},
      {replaced(good, R"(_11":"^")", R"(_11":"^^")"), "Invalid repetition separator"},
      {replaced(good, R"(_16":":")", R"(_16":"")"), "Invalid component separator"},
      {replaced(good, R"(_16":":")", R"(_16":">>")"), "Invalid component separator"},
      // A document that ends before ISA16 has no component separator.
      {R"([{"SegmentDelimiter":"~","DataElementDelimiter":"*"}])", "Invalid component separator"},
      {R"({"SegmentDelimiter":"~","DataElementDelimiter":"*","ISA":{"A_1":"x"}})", "Invalid component separator"},
      {"[]", "Invalid JSON"},
      {"[[]]", "Invalid JSON"},
      {"\"text\"", "Invalid JSON"},
      {"5", "Invalid JSON"},
      // Failures of the JSON reader itself.
      {"", "Unexpected end of JSON input"},
      {"[{\"SegmentDelimiter\":\"~\",", "Unexpected end of JSON input"},
      {"[{\"SegmentDelimiter\" \"~\"}]", "Expected ':' after property name at offset 21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    try {
      // Constructing is the whole step under test; no Write follows.
      X12Writer writer(c.doc);
      ADD_FAILURE() << "no failure";
    } catch (const JsonError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

TEST(X12Writer, SkipsByteOrderMarksAtTheHead) {
  const std::string doc = Doc(R"("N1":{"A_1":"x"})");
  const std::string expected = kIsaX12 + "N1*x~";
  EXPECT_EQ(Build("\xEF\xBB\xBF" + doc), expected);

  // The head is read between the two tests, so a second mark in a row breaks it.
  EXPECT_EQ(FailureOf("\xEF\xBB\xBF\xEF\xBB\xBF" + doc), "Unexpected byte 0xEF at offset 3");
  // With separators given, the head is not read and the mark is tested once.
  const Separators separators = X12Writer(doc).GetSeparators();
  // The ISA is still written, as an ordinary segment of the document; giving the separators only
  // spares the reading of the head.
  EXPECT_EQ(X12Writer("\xEF\xBB\xBF" + doc, separators).WriteToEnd(std::nullopt), expected);
  EXPECT_THROW(X12Writer("\xEF\xBB\xBF\xEF\xBB\xBF" + doc, separators).WriteToEnd(std::nullopt), JsonError);
}

TEST(X12Writer, WritesElementsCompositesAndRepetitions) {
  struct Case {
    const char* body;
    const char* x12;
  };
  // A member gets as many separators as its position lies beyond the one before: from 1 to 4 makes
  // three "*". A position that goes back still gets one, so B_3 then A_1 gives "X***b*a". A
  // composite's first component has the element separator in front already, so A_3 adds two ":"
  // and not three. Each repeat counts its components from the start again, hence ":a^::c".
  const Case cases[] = {
      // Skipped element and component positions leave empty ones.
      {R"("N1":{"E98_1":"a","E66_3":"c"})", "N1*a**c~"},
      {R"("REF":{"E128_1":"ZZ","C040_4":{"E128_1":"a","E127_3":"c"}})", "REF*ZZ***a::c~"},
      {R"("X":{"C_1":{"A_1":"a","B_2":"b"},"E_2":"e"})", "X*a:b*e~"},
      {R"("X":{"C_1":{"A_3":"a"},"D_2":{"A_2":"b"}})", "X*::a*:b~"},
      {R"("X":{"B_3":"b","A_1":"a"})", "X***b*a~"},
      {R"("X":{})", "X~"},
      // Repetitions of elements and of composites.
      {R"("X":{"E_1":["a","b"],"F_2":["c"]})", "X*a^b*c~"},
      {R"("X":{"C_1":[{"A_1":"a","B_2":"b"},{"A_1":"c"}],"E_2":"e"})", "X*a:b^c*e~"},
      {R"("X":{"C_1":[{"A_2":"a"},{"A_3":"c"}]})", "X*:a^::c~"},
      // Numbers, booleans and null get their separator and no text.
      {R"("X":{"A_1":"a","B_2":5,"C_3":true,"D_4":null,"E_5":"e"})", "X*a****e~"},
      // Repeating segments, loops, and names that open no segment.
      {R"("N3":[{"A_1":"x"},{"A_1":"y"}])", "N3*x~N3*y~"},
      {R"("Loop_N1":[{"N1":{"A_1":"x"},"N3":[{"A_1":"y"}]},{"N1":{"A_1":"z"}}])", "N1*x~N3*y~N1*z~"},
      {R"("Loop_N1":{"N1_PartyIdentification":{"E98_1":"ST"}})", "N1*ST~"},
      {R"("Transactions":[{"ST":{"A_1":"850"},"Model":"850.4010"},{"ST":{"A_1":"810"},"Model":null}])",
       "ST*850~ST*810~"},
      // Escapes are decoded; the text is UTF-8.
      {R"("X":{"A_1":"a\u00e9\"b\\","B_2":"\ud83d\ude00"})", "X*a\u00e9\"b\\*\U0001F600~"},
      // The empty name is a tag as well.
      {R"("":{"A_1":"x"})", "*x~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(BuildBody(c.body), c.x12);
  }
}

TEST(X12Writer, RefusesUnexpectedMembers) {
  struct Case {
    std::string doc;
    std::string error;
  };
  // A string outside a segment is refused unless its name is one of the few allowed ones. NAME_1
  // is taken for a loop, so the error names the A_1 inside it and not NAME_1 itself. Within a
  // segment a name must have text before "_" and a whole number after it, in composites too.
  const Case cases[] = {
      {Doc(R"("Version":"5010")"), "Invalid JSON - property name Version was not expected"},
      {Doc(R"("Groups":[{"GS":{"A_1":"x"},"Note":"n"}])"), "Invalid JSON - property name Note was not expected"},
      // A name of four characters before "_" opens no segment.
      {Doc(R"("NAME_1":{"A_1":"x"})"), "Invalid JSON - property name A_1 was not expected"},
      {Doc(R"("X":{"A":"x"})"), "Invalid element A"},
      {Doc(R"("X":{"_1":"x"})"), "Invalid element _1"},
      {Doc(R"("X":{"A_":"x"})"), "Invalid element A_"},
      {Doc(R"("X":{"A_1.5":"x"})"), "Invalid element A_1.5"},
      {Doc(R"("X":{"C_1":{"A_x":"x"}})"), "Invalid element A_x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    EXPECT_EQ(FailureOf(c.doc), c.error);
  }
  // Malformed JSON after the head, with the offset of the fault.
  const std::string trailingComma = Doc(R"("X":{"A_1":"x"},)");
  // The fault is found at the brace that Doc adds after the comma, the last byte but one.
  EXPECT_EQ(FailureOf(trailingComma),
            "Expected property name after ',' at offset " + std::to_string(trailingComma.size() - 2));
  const std::string trailingText = Doc(R"("X":{"A_1":"x"})") + "x";
  EXPECT_EQ(FailureOf(trailingText),
            "Unexpected content after the JSON value at offset " + std::to_string(trailingText.size() - 1));
  const std::string unclosed = Doc(R"("X":{"A_1":"x")");
  // The brace added by Doc closes X here instead of the outer object, so the reader meets the
  // final "]" where the outer object should go on or close.
  EXPECT_EQ(FailureOf(unclosed),
            "Expected ',' or '}' after object member at offset " + std::to_string(unclosed.size() - 1));
  const std::string whole = Doc(R"("X":{"A_1":"x"})");
  // Cutting three bytes removes both braces and the bracket, so the input stops right after the
  // value "x"; running out of input is reported without an offset.
  EXPECT_EQ(FailureOf(whole.substr(0, whole.size() - 3)), "Unexpected end of JSON input");

  // "Model" and the two delimiters may hold strings or null anywhere.
  EXPECT_EQ(FailureOf(Doc(R"("Model":"850","Model":null,"SegmentDelimiter":"~")")), "");
}

TEST(X12Writer, WritesALongValueWhole) {
  const std::string value(5000, 'v');
  EXPECT_EQ(BuildBody(R"("MSG":{"A_1":")" + value + R"("})"), "MSG*" + value + "~");
}

TEST(X12Writer, StaysAtTheLastSegmentAfterAFailure) {
  const std::string doc = Doc(R"("N1":{"A_1":"x"},"N2":{"A_1":"y","Bad":"z"},"N3":{"A_1":"w"})");
  X12Writer writer(doc);
  ASSERT_TRUE(writer.Write());
  EXPECT_EQ(writer.SegmentText(), kIsaX12);
  ASSERT_TRUE(writer.Write());
  EXPECT_EQ(writer.SegmentText(), "N1*x~");
  // The second attempt must fail the same way: a failed Write doesn't move past the bad segment,
  // so N3 is never reached, even though N2's first element was read without trouble.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      writer.Write();
      ADD_FAILURE() << "no failure";
    } catch (const JsonError& e) {
      EXPECT_STREQ(e.what(), "Invalid element Bad");
    }
  }
}

TEST(X12Writer, WriteToEndTrimsLeadingWhiteSpaceAndAddsThePostfix) {
  const std::string doc = Doc(R"(" N1_x":{"A_1":"x"},"N2":{"A_1":"y"})");
  // The postfix follows each segment, the last one included, and the blank before N1 is dropped.
  // An empty postfix gives the same text as none.
  EXPECT_EQ(Build(doc, "\r\n"), kIsaX12 + "\r\nN1*x~\r\nN2*y~\r\n");
  EXPECT_EQ(Build(doc, ""), kIsaX12 + "N1*x~N2*y~");
  EXPECT_EQ(Build(doc), kIsaX12 + "N1*x~N2*y~");

  X12Writer writer(doc);
  ASSERT_TRUE(writer.Write());
  ASSERT_TRUE(writer.Write());
  EXPECT_EQ(writer.SegmentText(), " N1*x~");  // Write keeps the text as written
}

TEST(X12Writer, ArgumentFailures) {
  // A default string_view has a null pointer, which is an argument error; an empty but non-null
  // document is a JSON error instead, as RefusesABadHead shows. This line also proves that
  // something is thrown, which the try block below would not notice by itself.
  EXPECT_THROW(X12Writer(std::string_view()), ArgumentError);
  try {
    X12Writer writer{std::string_view()};
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.Name(), "ediStream");
  }

  Separators noTerminator;
  noTerminator.DataElement = U'*';
  // Constructing with an unset segment separator succeeds; the failure comes from the first Write.
  X12Writer writer(R"({"X":{"A_1":"x"}})", noTerminator);
  try {
    writer.Write();
    ADD_FAILURE() << "no failure";
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.Name(), "Separators.Segment");
  }
}

TEST(X12Writer, NeedsTheSeparatorsItWrites) {
  // Separators given without repetition or component separators.
  Separators separators;
  separators.DataElement = U'*';
  separators.Segment = U'~';
  // An array of one item needs no repetition separator, so this succeeds although none is set. The
  // next two documents have a second repeat, of an element and of a composite, and the last one a
  // second component, so each needs a separator that is missing.
  EXPECT_EQ(X12Writer(R"({"X":{"A_1":"x","B_3":["y"]}})", separators).WriteToEnd(std::nullopt), "X*x**y~");
  EXPECT_THROW(X12Writer(R"({"X":{"A_1":["x","y"]}})", separators).WriteToEnd(std::nullopt), JsonError);
  EXPECT_THROW(X12Writer(R"({"X":{"C_1":[{"A_1":"x"},{"A_1":"y"}]}})", separators).WriteToEnd(std::nullopt),
               JsonError);
  EXPECT_THROW(X12Writer(R"({"X":{"C_1":{"A_1":"x","B_2":"y"}}})", separators).WriteToEnd(std::nullopt),
               JsonError);
}

TEST(X12Writer, RefusesPositionsOutsideOneTo9999BeforeAppendingAnything) {
  // Each skipped position costs a separator: a huge position, or a negative
  // one before a small one, must not make the writer append billions.
  const std::string range = ": positions run from 1 to 9999";
  // The second case is the subtle one: from -1000000000 up to 1 the distance is over a billion,
  // though the later position is small. In the composite cases the name reported is that of the
  // member out of range, B_10000 inside C_2.
  const std::pair<std::string, std::string> cases[] = {
      {R"("X":{"A_1000000000":"a"})", "A_1000000000"},
      {R"("X":{"A_-1000000000":"a","A_1":"b"})", "A_-1000000000"},
      {R"("X":{"A_0":"a"})", "A_0"},
      {R"("X":{"A_10000":"a"})", "A_10000"},
      {R"("X":{"A_-2147483648":"a"})", "A_-2147483648"},
      {R"("X":{"A_1":"a","C_2":{"B_10000":"b"}})", "B_10000"},
      {R"("X":{"C_-3":{"B_1":"b"}})", "C_-3"},
  };
  for (const auto& [body, name] : cases) {
    SCOPED_TRACE(body);
    const std::string doc = Doc(body);
    EXPECT_EQ(FailureOf(doc), "Element position out of range in " + name + range);
    // Only what came before the member was written.
    X12Writer writer(doc);
    // The first Write gives the ISA, so the second is the one that meets the bad member.
    ASSERT_TRUE(writer.Write());
    EXPECT_THROW(writer.Write(), JsonError);
    // "X*a*" is the longest text possible here: in the C_2 case the first element and the
    // composite's own separator are written before its component is refused.
    EXPECT_LE(writer.SegmentText().size(), std::string_view("X*a*").size());
  }
  // The highest position still allowed. As an element it takes 9999 separators; as a component
  // only 9998, because the first component has none before it.
  EXPECT_EQ(BuildBody(R"("X":{"A_9999":"a"})"), "X" + std::string(9999, '*') + "a~");
  EXPECT_EQ(BuildBody(R"("X":{"C_1":{"A_9999":"a"}})"), "X*" + std::string(9998, ':') + "a~");
}

TEST(WriterHelpers, GetSegmentTag) {
  // The tag ends at the first "_", so "A_B_C" gives "A". A name that begins with "_" is kept
  // whole, and so is one without any.
  const std::pair<const char*, const char*> cases[] = {
      {"N1_PartyName", "N1"}, {"N1", "N1"}, {"Loop_N1", "Loop"}, {"A_B_C", "A"},
      {"_X", "_X"},           {"", ""},     {"__", "__"},        {"\u00e9_1", "\u00e9"},
  };
  for (const auto& [name, tag] : cases) EXPECT_EQ(WriterHelpers::GetSegmentTag(name), tag) << name;
}

TEST(WriterHelpers, GetElementPosition) {
  // The number may have white space around it, Unicode blanks such as U+00A0 included, and one
  // sign directly before the digits. It covers the full 32-bit range; zero and negative values
  // parse here and are refused only by GetCheckedPosition.
  const std::pair<const char*, std::int32_t> valid[] = {
      {"E98_1", 1},        {"C040_04", 4},       {"A_ 12 ", 12},         {"A_\t7\n", 7},
      {"A_+7", 7},         {"A_-3", -3},         {"A_-0", 0},            {"A_2147483647", 2147483647},
      {"A_-2147483648", std::numeric_limits<std::int32_t>::min()},      {"A_\u00a09\u3000", 9},
  };
  for (const auto& [name, position] : valid) EXPECT_EQ(WriterHelpers::GetElementPosition(name), position) << name;

  // Runs the same table through the checked version: what lies outside 1 to 9999 must throw, and
  // the rest must come out unchanged.
  for (const auto& [name, position] : valid) {
    if (position < 1 || position > 9999) {
      EXPECT_THROW(WriterHelpers::GetCheckedPosition(name), JsonError) << name;
    } else {
      EXPECT_EQ(WriterHelpers::GetCheckedPosition(name), position) << name;
    }
  }

  // "A_1_2" fails because everything after the first "_" has to be the number. The values one past
  // either 32-bit limit, and the one of twenty digits, must be refused and not wrap around; U+0661
  // is a digit in Unicode but not an ASCII one.
  for (const char* name : {"A", "_1", "A_", "A_x", "A_1.5", "A_1_2", "A_ ", "A_+", "A_-", "A_+-1", "A_1 2",
                           "A_2147483648", "A_-2147483649", "A_99999999999999999999", "A_\u0661", "A_0x1"}) {
    SCOPED_TRACE(name);
    try {
      WriterHelpers::GetElementPosition(name);
      ADD_FAILURE() << "no failure";
    } catch (const JsonError& e) {
      // The message repeats the name exactly as given, blanks included.
      EXPECT_EQ(std::string(e.what()), std::string("Invalid element ") + name);
    }
  }
}

}  // namespace
}  // namespace x12
