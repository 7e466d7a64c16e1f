// The X12 writer reads the usual shapes of a translation document (runs of
// closing brackets, a plain name and '{', '[' or "[{", an array's '{', an
// object's '}', plain members) without a token at a time. White space
// between the tokens turns those shortcuts off, so the same document with
// and without it must give the same text, or fail alike; and the shortcuts
// keep the nesting limit.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "model/failures.h"
#include "translation/byte_buffer.h"
#include "translation/x12_writer.h"
#include "x12_writer_doc.h"

namespace x12 {
namespace {

using testing::WriterDoc;

// A space and a line break after every ',', ':', '{' and '[' outside strings,
// and with closers also before every '}' and ']'.
std::string Spaced(std::string_view json, bool closers = false) {
  std::string out;
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    out += c;
    if (inString) {
      if (c == '\\' && i + 1 < json.size()) {
        out += json[++i];
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') inString = true;
    if (closers && (c == '}' || c == ']')) out.insert(out.size() - 1, "\n ");
    if (c == ',' || c == ':' || c == '{' || c == '[') out += " \n";
  }
  return out;
}

// The text written, its count, the text without a postfix (the segments
// then follow each other within one call) or its failure and what a Write
// then gives, or the failure without its offset.
struct Outcome {
  std::string text;
  std::size_t counted = 0;
  std::string joined;
  std::string failure;
};

// Wide: runs of plain members read 128 bytes at a time with AVX2 where the
// processor has it, else 64 at a time.
Outcome Write(const std::string& doc, bool wide = true) {
  Outcome outcome;
  const auto failure = [](const std::exception& e) {
    return std::regex_replace(e.what(), std::regex(" at offset [0-9]+"), "");
  };
  const auto with = [&](auto&& use) {
    X12Writer writer(doc);
    writer.UseWideMembers(wide);
    return use(writer);
  };
  try {
    outcome.text = with([](X12Writer& w) { return w.WriteToEnd(std::string_view("\n")); });
    ByteBuffer counted;
    counted.CountOnly();
    outcome.counted = with([&](X12Writer& w) { return w.WriteToEnd(std::string_view("\n"), counted); });
  } catch (const std::exception& e) {
    outcome.failure = failure(e);
  }
  std::optional<X12Writer> writer;
  try {
    writer.emplace(doc);
    writer->UseWideMembers(wide);
    outcome.joined = writer->WriteToEnd(std::nullopt);
  } catch (const std::exception& e) {
    outcome.joined = "failed: " + failure(e);
    // A Write after the failure reads again from the end of the last
    // segment written.
    if (writer) {
      try {
        outcome.joined += writer->Write() ? "; then " + std::string(writer->SegmentText()) : "; then none";
      } catch (const std::exception& again) {
        outcome.joined += "; then failed: " + failure(again);
      }
    }
  }
  return outcome;
}

// White space before the closing brackets too turns off the reading of a
// run of them at once.
void ExpectSameOutcome(const std::string& doc) {
  const Outcome compact = Write(doc);
  for (const bool closers : {false, true}) {
    SCOPED_TRACE(closers ? "spaced, also before closing brackets" : "spaced");
    const Outcome spaced = Write(Spaced(doc, closers));
    EXPECT_EQ(compact.failure, spaced.failure);
    EXPECT_EQ(compact.text, spaced.text);
    EXPECT_EQ(compact.counted, spaced.counted);
    EXPECT_EQ(compact.joined, spaced.joined);
  }
  if (compact.failure.empty()) {
    EXPECT_EQ(compact.counted, compact.text.size());
  }
  // The runs of members read 64 bytes at a time (the way without AVX2).
  SCOPED_TRACE("64-byte windows");
  const Outcome narrow = Write(doc, /*wide=*/false);
  EXPECT_EQ(compact.failure, narrow.failure);
  EXPECT_EQ(compact.text, narrow.text);
  EXPECT_EQ(compact.counted, narrow.counted);
  EXPECT_EQ(compact.joined, narrow.joined);
}

TEST(X12WriterPaths, WhiteSpaceBetweenTokensChangesNothing) {
  const std::string bodies[] = {
      R"("N1_Name":{"Code_1":"x","Name_3":"y"},"Loop_2000":[{"HL_Level":{"Id_1":"1","Code_3":"20"}},)"
      R"({"HL_Level":{"Id_1":"2"},"REF_Ref":[{"Q_1":"EI","Id_2":"1"},{"Q_1":"SY","Id_12":"2"}]}])",
      R"("C1":{"A_1":"a","C001_3":{"E_1":"76","E_3":"765","E_15":"9"},"C001_4":{"E_2":"x"},"B_5":"b"})",
      R"("C2":{"E_2":[{"F_1":"y","F_3":"w"},{"F_2":"z"}],"R_3":["a","","b"],"N_4":5,"T_5":true,"Z_6":null})",
      R"("N1":{},"N2":[{}],"N3":{"A_1":""},"N4":[],"Loop":{"N5":{"A_2":"after an empty loop"}})",
      R"("Foo_Bar_1":{"A_1":"two underscores in the tag's name"},"N9":{"Foo_Bar_1":"x"})",
      R"("_1":{"A_1":"a name that begins with one"},"_":{"A_1":"x"},"":{"A_1":"y"})",
      R"("N\u0031_x":{"A_1":"escaped tag"},"N1":{"A\u005f2":"escaped name","B_3":"v\"\\w"})",
      "\"\xc3\xa9\xc3\xa9_x\":{\"A_1\":\"a tag beyond ASCII\"},\"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9_y\":{\"A_1\":\"z\"}",
      "\"N1\":{\"A_1\":\"caf\xc3\xa9\",\"A_\xc3\xa9\":\"x\"}",
      R"("N1":{"A_0":"x"})",
      R"("N1":{"A_100":"three digits","B_0100":"leading zero","C_ 7":"space","D_+8":"sign"})",
      R"("N1":{"A_3":"x","A_2":"back","A_20":"far"},"N2":{"A_10000":"out of range"})",
      // Within a run: the same position again, one back, eight and nine
      // skipped, zero; bytes that are no digits where the digits go.
      R"("N1":{"A_1":"x","A_1":"same","A_3":"y","A_2":"back","A_11":"eight skipped","A_21":"nine"},"N2":{"A_1":"z"})",
      R"("N1":{"A_1":"x","B_0":"zero after a member"})",
      R"("N1":{"A_1":"x","B_:":"a colon for the digit"})",
      R"("N1":{"A_1":"x","B_9/":"a slash after a digit"})",
      R"("N1":{"A_1":"x","B_/1":"a slash for the tens"})",
      R"("N1":{"A_1":"x","B__1":"two underscores"})",
      R"("N1":{"A_1":"x"},"N2":{"A_1":"y","Bad":"z"})",
      R"("N1":{"A_1":"x" "B_2":"missing comma"})",
      R"("N1":{"A_1":"unterminated)",
      R"("N1":{"A_1":"x"},"Model":"m","Stray":"s")",
      R"("N1":[{"A_1":"x"},"a string in the array"])",
      // Arrays of segments and loops, closed by runs of brackets of every length.
      R"("REF":[{"A_1":"x"},{"A_1":"y","B_3":"z"}],"N1":[{"A_1":"z"}],"PER":[{"A_2":"p"}],"N2":{"A_1":"q"})",
      R"("Loop_A":[{"PID":{"A_1":"x"}},{"PID":{"A_1":"y"},"Loop_B":[{"N9":{"A_1":"q"},"MSG":[{"A_1":"m"}]},)"
      R"({"N9":{"A_2":"r"},"Loop_C":{"LX":[{"A_1":"deep"}]}}]}],"CTT":{"A_1":"after"})",
      R"("Loop_A":{"Loop_B":{"Loop_C":[{"N1":[{"A_1":"x"}]}]}},"N2":[{"A_1":"y"}],"Loop_D":[{"N3":{"A_1":"z"}}])",
      // Empty objects and arrays where a segment or loop would open or close.
      R"("N1":[],"N2":[{}],"Loop":[{}],"N3":{},"Loop_E":[{"N4":[]},{"N5":{}}],"N6":[{},{}])",
      // Tags held apart (they begin with white space), tags without "_".
      R"(" N1":{"A_1":"held apart"},"N2":[{"A_1":"x"}]," N3":[{"A_1":"y"},{"A_2":"z"}],"LE":{"A_1":"w"})",
      R"("N1":[{"A_1":"x"}]," ":{"A_1":"y"},"  _1":[{"A_1":"z"}],"ABCD":{"N7":{"A_1":"a loop"}})",
      // Composites: followed by members, by composites, repeated, in arrays.
      R"("C1":{"A_1":"a","C_2":{"E_1":"1"},"B_3":"b","C_4":{"E_2":"2"},"C_5":{"E_1":"3"}},"C2":{"C_1":{"E_1":"z"}})",
      R"("C1":{"C_2":[{"F_1":"y","F_3":"w"},{"F_2":"z"}],"E_3":"after"},"C2":[{"C_1":[{"F_1":"a"}]},{"E_2":"b"}])",
      // Arrays within arrays of segments, and brackets that do not match.
      R"("REF":[{"A_1":"x"},[{"A_1":"y"},{"A_2":"z"}]],"N1":{"A_1":"w"})",
      R"("REF":[{"A_1":"x"},[[{"A_1":"y"}]],{"A_1":"z"}])",
      R"("N1":[{"A_1":"x"}},"N2":{"A_1":"y"})",
      R"("Loop":[{"N1":{"A_1":"x"}]],"N2":{"A_1":"y"})",
      R"("N1":{"A_1":"x"}],"N2":{"A_1":"y"})",
      R"("N1":[{"A_1":"x"},"N2":{"A_1":"y"}])",
      // From one segment straight to the next: names without "_", loops
      // named so, arrays of segments after loops, held-apart and empty tags,
      // empty segments, a composite before the end, a tag of four bytes.
      R"("N1":{"A_1":"x"},"N2":{"A_1":"y"},"ABCD":{"N3":{"A_1":"z"}},"Loop":[{"N4":{"A_1":"w"}},)"
      R"({"N5":[{"A_1":"v"},{"A_2":"u"}]}],"N6":{"A_1":"t"},"N7_Name":[{"A_3":"s"}],"N8":{"A_1":"r"})",
      R"("N1":{"A_1":"x"}," N2":{"A_1":"y"},"N3":[{"A_1":"z"}],"  ":[{"A_1":"q"},{"A_1":"r"}],"N4":{"A_1":"s"})",
      R"("N1":{"A_1":"x"},"N2":{},"N3":{"A_1":"y"},"N4":[{}],"N5":{"A_1":"z"},"":{"A_1":"e"},"_":{"A_1":"f"})",
      R"("N1":{"A_1":"x","C_2":{"E_1":"1"}},"N2":[{"C_1":{"E_1":"2"}},{"A_2":"after a composite"}],"N3":{"A_1":"y"})",
      R"("Loop":[{"N1":[{"A_1":"x"}]},{"N1":[{"A_1":"y"},{"A_1":"z"}]}],"N2":{"A_1":"w"},"N\u0033":[{"A_1":"v"},{"A_1":"u"}])",
      R"("N1":{"A_1":"x"},"ABCD_1":{"A_1":"a loop of four"},"N2":{"A_1":"y"},"N3":{"A_1":"z"},"N4":"value")",
      testing::ShortNameRuns(),
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    ExpectSameOutcome(WriterDoc(body));
  }
}

// A run of a segment's members goes on through the composites among them:
// one that opens the segment, follows another straight or ends it, with
// members that go the token way inside, empty, repeated, or followed by
// what is no composite.
TEST(X12WriterPaths, CompositesWithinARunChangeNothing) {
  const std::string bodies[] = {
      R"("HI":{"C_1":{"E_1":"ABK","E_2":"J441"},"C_2":{"E_1":"ABF","E_2":"I10"},"C_3":{"E_1":"ABF"}},"N1":{"A_1":"x"})",
      R"("SV1":{"C_1":{"E_1":"HC","E_2":"99213","E_7":"far"},"A_2":"125","A_3":"UN","C_7":{"E_1":"1"}},"SV2":{"A_1":"y"})",
      R"("N1":{"A_1":"x","C_2":{"E_1":"1"}},"N2":{"C_1":{"E_1":"2"},"C_3":{"E_2":"3"}},"N3":[{"C_1":{"E_1":"4"}}])",
      R"("N1":{"C_1":{"E_1":"a","E_2":"escaped name","E_3":"v"w"},"C_2":{"E_12":"skips"},"A_3":"b"})",
      R"("N1":{"C_1":{},"C_2":{"E_1":"x"},"C_3":{}},"N2":{"C_1":{}},"N3":{"A_1":"y","C_2":{}})",
      R"("N1":{"C_1":{"E_1":"x"},"R_2":["a","b"],"C_3":{"E_1":"y"},"N_4":5,"C_5":{"E_1":"z"},"T_6":true})",
      R"("N1":{"C_1":[{"E_1":"x"},{"E_2":"y"}],"C_2":{"E_1":"z"},"C_3":[{"E_1":"w"}]},"N2":{"A_1":"v"})",
      R"("N1":{"C_1":{"E_1":"x","D_2":{"F_1":"deeper"},"E_3":"y"},"A_2":"z"},"N2":{"A_1":"w"})",
      R"("N1":{"C_1":{"E_1":"x"},"Bad":{"E_1":"y"}},"N2":{"C_1":{"E_1":"z"},"A_0":"w"})",
      // A composite's first member (its separator already written) with
      // eight and nine skipped, the same position again, one back; the
      // first of each repeat.
      R"("N1":{"C_1":{"E_9":"eight"},"C_2":{"E_10":"nine"},"C_3":{"E_1":"a","E_1":"same","E_3":"b","E_2":"back"}})",
      R"("N1":{"C_1":[{"E_1":"a"},{"E_1":"b","E_2":"c"},{"E_9":"d"},{"E_10":"e"},{"E_2":"f","E_1":"g"}]})",
      R"("N1":{"C_1":{"E_1":"x","F_:":"no digit"}})",
      R"(" N1":{"C_1":{"E_1":"held apart"},"C_2":{"E_1":"x"}},"N2":{"C_1":{"E_1":"y"}},"N3":"value")",
      R"("Loop":[{"N1":{"C_1":{"E_1":"x"}}},{"N1":{"A_1":"y","C_2":{"E_1":"z"}}}],"N2":{"C_1":{"E_1":"w"}})",
      R"("N1":{"C_1":{"E_1":"x"}]},"N2":{"A_1":"y"})",
      R"("N1":{"C_1":{"E_1":"x"},"C_2":{"E_1":"y"})",
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    ExpectSameOutcome(WriterDoc(body));
  }
  const std::string doc = WriterDoc(R"("N1":{"C_1":{"E_1":"a"},"C_2":{"E_2":"b"},"A_3":"c","C_4":{}},)"
                                    R"("N2":{"A_1":"d","C_2":{"E_1":"e"}},"N3":[{"C_1":{"E_1":"f"}}])");
  for (std::size_t length = 0; length <= doc.size(); ++length) {
    const std::string cut = doc.substr(0, length);
    SCOPED_TRACE(cut);
    ExpectSameOutcome(cut);
  }
}

// The shortcuts look ahead for brackets, a name and its opening: a document
// that ends anywhere within those (or anywhere at all) fails as it does a
// token at a time.
TEST(X12WriterPaths, DocumentsEndingAtEveryOffsetFailAlike) {
  for (const std::string& doc :
       {WriterDoc(R"("N1":{"A_1":"x"},"REF":[{"A_1":"y"},{"A_2":"z"}],"Loop_2000":[{"HL_Level":{"A_1":"1"},)"
                  R"("C1":{"C_2":{"E_1":"1"},"B_3":"b"},"Loop_2100":[{"N9":{"A_1":"q"}}]}],"N2":[],"N3":{})"),
        WriterDoc(R"("N1":{"A_1":"x"},"N2_Name":{"A_1":"y"},"Loop":[{"N3":{"A_1":"z"}},{"N4":[{"A_1":"w"}]}],)"
                  R"(" N5":{"A_1":"v"},"N6":{"A_1":"u"},"N7":[{"A_1":"t"},{"A_2":"s"}],"N8":{"A_1":"r"})")}) {
    for (std::size_t length = 0; length <= doc.size(); ++length) {
      const std::string cut = doc.substr(0, length);
      SCOPED_TRACE(cut);
      ExpectSameOutcome(cut);
    }
  }
}

// The offset of the '{' or '[' that opens the 65th level.
std::size_t TooDeep(std::string_view json) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth == 65) return i;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return std::string_view::npos;
}

TEST(X12WriterPaths, KeepsTheNestingLimit) {
  std::string names, arrays;
  for (int k = 0; k < 70; ++k) {
    names += R"({"A_1":"x","B_2":)";
    arrays += "[{}, ";
  }
  // A name with "[{" opens two levels at once, the 65th at either of them;
  // an array element's '{' opens the 65th after arrays.
  std::string pairs, elements(62, '[');
  for (int k = 0; k < 40; ++k) pairs += R"([{"L_2":)";
  elements += R"({"A_1":"x"})";
  for (const std::string& body : {R"("N1":)" + names + "{}", R"("N1":)" + arrays + "{}", R"("N1":)" + pairs + "{}",
                                  R"("N1":{"M_1":)" + pairs + "{}", R"("N1":)" + elements,
                                  R"("N1":[)" + elements}) {
    const std::string doc = WriterDoc(body);
    const std::size_t at = TooDeep(doc);
    ASSERT_NE(at, std::string::npos);
    try {
      X12Writer(doc).WriteToEnd(std::nullopt);
      ADD_FAILURE() << "no failure";
    } catch (const JsonError& e) {
      EXPECT_EQ(std::string(e.what()), "JSON nesting deeper than 64 levels at offset " + std::to_string(at));
    }
  }
}

// From one segment to the next the writer reads the end, the closing
// brackets and what opens next in one step: where that opens deeper than
// the segment before (an array of segments, loops), the 65th level is
// refused at its offset, in both counting and writing, with and without a
// postfix.
TEST(X12WriterPaths, KeepsTheNestingLimitBetweenSegments) {
  const std::string bodies[] = {
      R"("N1":{"A_1":"x"},"N2":[{"A_1":"y"}])",
      R"("N1":{"A_1":"x"},"Loop":{"N2":{"A_1":"y"}})",
      R"("N1":{"A_1":"x"},"Loop":[{"N2":[{"A_1":"y"}]}])",
      R"("N1":[{"A_1":"x"}],"Loop":[{"N2":{"A_1":"y"}},{"N3":{"A_1":"z"}}])",
      // Composites that open one level deeper, and two in "[{".
      R"("N1":{"A_1":"x","C_2":{"E_1":"y"},"C_3":{"E_1":"z"}})",
      R"("N1":{"C_1":{"E_1":"x"},"C_2":[{"E_1":"y"}]})",
  };
  for (const std::string& body : bodies) {
    for (int levels = 56; levels <= 63; ++levels) {
      std::string nested;
      for (int k = 0; k < levels; ++k) nested += R"("Loop":{)";
      nested += body + std::string(static_cast<std::size_t>(levels), '}');
      const std::string doc = WriterDoc(nested);
      SCOPED_TRACE(doc);
      ExpectSameOutcome(doc);
      const std::size_t at = TooDeep(doc);
      if (at == std::string::npos) continue;
      const std::string expected = "JSON nesting deeper than 64 levels at offset " + std::to_string(at);
      for (const bool postfix : {false, true}) {
        for (const bool count : {false, true}) {
          try {
            ByteBuffer out;
            if (count) out.CountOnly();
            X12Writer(doc).WriteToEnd(postfix ? std::optional<std::string_view>("\n") : std::nullopt, out);
            ADD_FAILURE() << "no failure";
          } catch (const JsonError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace x12
