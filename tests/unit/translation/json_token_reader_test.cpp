#include "translation/json_token_reader.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "model/failures.h"

namespace x12 {
namespace {

using T = JsonTokenType;

struct Token {
  JsonTokenType type;
  std::int32_t depth;
  std::string text;  // decoded for strings and names, raw otherwise
  // Lets whole token vectors be compared with EXPECT_EQ; type, depth and text must all match.
  bool operator==(const Token&) const = default;
};

// Every token of a document, or the failure text.
struct Outcome {
  // Tokens read before a failure stay here next to the error, so comparing two outcomes also
  // checks how far each reader got.
  std::vector<Token> tokens;
  std::string error;  // empty: accepted
  bool Accepted() const { return error.empty(); }
};

// Appends to the caller's vector instead of returning one, so the tokens gathered before an
// exception survive it. It ends when Read returns false, which means the end of the document or,
// in a non-final block, that more bytes are needed.
void Collect(JsonTokenReader& reader, std::vector<Token>& tokens) {
  while (reader.Read()) {
    const bool textual = reader.TokenType() == T::String || reader.TokenType() == T::PropertyName;
    // The text is stored as an own string because the readers here are short-lived while the
    // tokens are compared later.
    tokens.push_back({reader.TokenType(), reader.Depth(),
                      textual ? reader.GetString() : std::string(reader.RawValue())});
  }
}

Outcome ReadWhole(std::string_view doc) {
  Outcome out;
  try {
    // The flag true marks the text as the last block, so a token cut off at its end is an error,
    // not a request for more bytes.
    JsonTokenReader reader(doc, true);
    Collect(reader, out.tokens);
  } catch (const JsonError& e) {
    out.error = e.what();
  }
  return out;
}

// Reads the document in blocks of `blockSize` bytes, carrying the unread
// bytes and the state over to the next block, and growing the block when
// one token does not fit, as a buffered reader would.
Outcome ReadInBlocks(std::string_view doc, std::size_t blockSize) {
  Outcome out;
  try {
    std::size_t used = 0;
    JsonReaderState state;
    for (;;) {
      // With "12345" and blockSize 2, the first block "12" yields nothing because the number may
      // go on. The block grows to 4, then to 8, is cut to the 5 bytes there are, becomes final and
      // gives one token.
      const std::size_t end = std::min(doc.size(), used + blockSize);
      // An empty document is final at once, so the loop body still runs and reports the unexpected
      // end.
      const bool final = end == doc.size();
      JsonTokenReader reader(doc.substr(used, end - used), final, state);
      Collect(reader, out.tokens);
      if (final) break;
      // Nothing consumed means the next pass would see the same bytes again and loop forever, so
      // the block must grow. It keeps the larger size for the rest of the document.
      if (reader.BytesConsumed() == 0) blockSize *= 2;
      used += reader.BytesConsumed();
      // Position and state must advance together: the next reader starts at the first unread byte
      // and knows the open containers only through this state.
      state = reader.CurrentState();
    }
  } catch (const JsonError& e) {
    out.error = e.what();
  }
  return out;
}

// simdjson, the oracle. Its depth limit counts the document level and lets an
// innermost empty container through, so 65 gives our 64 nested containers.
simdjson::error_code Oracle(std::string_view doc) {
  // Built on the first call and reused afterwards, so the depth limit is set once for all
  // comparisons.
  static simdjson::dom::parser parser = [] {
    simdjson::dom::parser p;
    // Going on with another depth limit would make the nesting comparisons meaningless, so a
    // failed setup ends the whole test run.
    if (p.allocate(1 << 16, JsonTokenReader::kMaxDepth + 1) != simdjson::SUCCESS) std::abort();
    return p;
  }();
  // padded_string copies the document and adds the spare bytes simdjson needs after the end. The
  // copy dies with this statement, which is fine since just the error code is kept.
  return parser.parse(simdjson::padded_string(doc)).error();
}

// simdjson also refuses numbers that no double or 64-bit integer holds, which
// the grammar allows.
bool BeyondOracleRange(const std::vector<Token>& tokens) {
  for (const Token& token : tokens) {
    if (token.type != T::Number) continue;
    const std::string& s = token.text;
    // Without a point or exponent the number is an integer and is held to the 64-bit ranges;
    // otherwise it is held to the range of a double.
    if (s.find_first_of(".eE") == std::string::npos) {
      const char* last = s.data() + s.size();
      std::int64_t i64;
      std::uint64_t u64;
      // The sign picks the range: negatives must fit int64_t, the others uint64_t. So
      // 18446744073709551616, one above the largest uint64_t, and -9223372036854775809, one below
      // the smallest int64_t, both count as out of range.
      if (s[0] == '-' ? std::from_chars(s.data(), last, i64).ec != std::errc{}
                      : std::from_chars(s.data(), last, u64).ec != std::errc{})
        return true;
    } else if (!std::isfinite(std::strtod(s.c_str(), nullptr))) {
      // Overflow such as 1e400 turns into infinity and is excused. Underflow such as 1e-400 stays
      // finite and is not, as simdjson is expected to accept it.
      return true;
    }
  }
  return false;
}

// Both accept, or both refuse; says why when they differ.
::testing::AssertionResult AgreesWithOracle(std::string_view doc) {
  const Outcome ours = ReadWhole(doc);
  const simdjson::error_code theirs = Oracle(doc);
  const bool theyAccept = theirs == simdjson::SUCCESS;
  if (ours.Accepted() == theyAccept) return ::testing::AssertionSuccess();
  // The excuse works in one direction: we accept, simdjson reports a number error, and a token
  // really is out of range. A refusal on our side, or another simdjson error, still counts as a
  // disagreement.
  if (ours.Accepted() && theirs == simdjson::NUMBER_ERROR &&
      BeyondOracleRange(ours.tokens))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "document [" << doc << "]: ours "
                                       << (ours.Accepted() ? "accepts" : "refuses: " + ours.error) << ", simdjson "
                                       << simdjson::error_message(theirs);
}

// Wraps inner in that many arrays: Nested(2, "1") gives "[[1]]", and an empty inner leaves the
// innermost array empty.
std::string Nested(int levels, std::string_view inner) {
  return std::string(levels, '[') + std::string(inner) + std::string(levels, ']');
}

TEST(JsonTokenReader, AcceptsAndRefusesAsSimdjson) {
  struct Case {
    // A std::string, because some cases hold a NUL byte. Those are built with an explicit length,
    // since conversion from a plain literal would stop at the NUL.
    std::string doc;
    bool valid;
  };
  const Case cases[] = {
      // Values and structure.
      {"[]", true}, {"{}", true}, {"0", true}, {"-0", true}, {"\"\"", true}, {"true", true},
      {"false", true}, {"null", true}, {" \t\r\n[ 1 , 2 ]\n", true}, {"{\"a\":{\"b\":[{}]}}", true},
      {"[1,[2,[3]],{\"x\":null}]", true}, {"{\"a\":1,\"a\":2}", true},
      {"", false}, {" ", false}, {"[", false}, {"]", false}, {"[1,]", false}, {"{\"a\":1,}", false},
      {"[,1]", false}, {"{,}", false}, {"{\"a\"}", false}, {"{\"a\" 1}", false}, {"{\"a\":}", false},
      {"{1:2}", false}, {"{a:1}", false}, {"{'a':1}", false}, {"[1 2]", false}, {"[1:2]", false},
      {"{\"a\":1 \"b\":2}", false}, {"[}", false}, {"{]", false}, {"[]]", false}, {"[][]", false},
      {"true false", false}, {"[] x", false}, {"[]\f", false}, {std::string("[]\0", 3), false},
      {"\xEF\xBB\xBF[]", false}, {"/* c */ []", false}, {"[] // c", false}, {"[1]#", false},
      // Literals.
      {"tru", false}, {"truex", false}, {"nul", false}, {"nulll", false}, {"True", false},
      {"NaN", false}, {"Infinity", false}, {"[-Infinity]", false}, {"undefined", false},
      // Numbers.
      {"1E5", true}, {"1e05", true}, {"0e0", true}, {"-1.5e-3", true}, {"1.0E+2", true},
      {"1e-400", true}, {"[0,-0,10,0.0]", true},
      {"01", false}, {"-01", false}, {"00", false}, {"-", false}, {"--1", false}, {"+1", false},
      {"1.", false}, {"2.e3", false}, {".5", false}, {"1e", false}, {"1e+", false}, {"1e-", false},
      {"0x10", false}, {"1.5.2", false}, {"[1e5e]", false}, {"[- 1]", false},
      // Strings and escapes.
      {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", true}, {"\"\\u0000\"", true}, {"\"\\u00e9\\u00E9\"", true},
      {"\"\\ud83d\\ude00\"", true}, {"\"\\uDBFF\\uDFFF\"", true}, {"\"\x7F\"", true},
      {"\"h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80\"", true},
      {"\"\\ud800\"", false}, {"\"\\udc00\"", false}, {"\"\\ud800\\u0041\"", false},
      {"\"\\ud800x\"", false}, {"\"\\ud800\\n\"", false}, {"\"\\ud800\\ud800\"", false},
      {"\"\\udc00\\ud800\"", false}, {"\"\\u12\"", false}, {"\"\\u00zz\"", false}, {"\"\\a\"", false},
      {"\"\\x41\"", false}, {"\"\\U0041\"", false}, {"\"\\\"", false}, {"\"abc", false}, {"\"\t\"", false},
      {"\"\n\"", false}, {"\"\x1F\"", false}, {std::string("\"a\0b\"", 5), false}, {"'a'", false},
      // Ill-formed UTF-8 inside and outside strings.
      {"\"\xC0\x80\"", false}, {"\"\xC1\xBF\"", false}, {"\"\xE0\x80\x80\"", false},
      {"\"\xED\xA0\x80\"", false}, {"\"\xF4\x90\x80\x80\"", false}, {"\"\xF5\x80\x80\x80\"", false},
      {"\"\x80\"", false}, {"\"\xC3\"", false}, {"\"\xE2\x82\"", false}, {"\"\xFF\"", false},
      {"[\xC3\xA9]", false},
      // Depth.
      {Nested(63, "1"), true}, {Nested(64, "1"), true}, {Nested(64, ""), true}, {Nested(65, "1"), false},
      {Nested(200, ""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("document [" + c.doc + "]");
    // The table is checked apart from simdjson, so a mistake shared by both parsers would still
    // show. The second read supplies the error text for the message.
    EXPECT_EQ(ReadWhole(c.doc).Accepted(), c.valid) << ReadWhole(c.doc).error;
    EXPECT_TRUE(AgreesWithOracle(c.doc));
  }
}

TEST(JsonTokenReader, DifferencesFromSimdjsonAreDeliberate) {
  // The grammar allows numbers beyond what a double or a 64-bit integer holds.
  for (const char* doc : {"1e400", "-1e400", "123456789012345678901234567890", "18446744073709551616",
                          "-9223372036854775809"}) {
    SCOPED_TRACE(doc);
    EXPECT_TRUE(ReadWhole(doc).Accepted());
    // Keeps the exemption in AgreesWithOracle honest: if simdjson began to accept these numbers,
    // this would fail.
    EXPECT_NE(Oracle(doc), simdjson::SUCCESS);
  }
  // simdjson lets an innermost empty container past its depth limit; we do not.
  EXPECT_FALSE(ReadWhole(Nested(65, "")).Accepted());
  EXPECT_EQ(Oracle(Nested(65, "")), simdjson::SUCCESS);
}

TEST(JsonTokenReader, TokensAndDepths) {
  const Outcome out = ReadWhole(R"([{"a":"x","b":[1,true,{"c":null}],"d":{}},false])");
  ASSERT_TRUE(out.Accepted()) << out.error;
  // A container's start and end tokens carry the depth outside it, and its contents one more. The
  // outer "[" is at 0, the "{" in it at 1, and the names and values of that object at 2. Strings
  // and names appear without their quotes.
  const std::vector<Token> expected = {
      {T::StartArray, 0, "["},   {T::StartObject, 1, "{"}, {T::PropertyName, 2, "a"}, {T::String, 2, "x"},
      {T::PropertyName, 2, "b"}, {T::StartArray, 2, "["},  {T::Number, 3, "1"},       {T::True, 3, "true"},
      {T::StartObject, 3, "{"},  {T::PropertyName, 4, "c"}, {T::Null, 4, "null"},     {T::EndObject, 3, "}"},
      {T::EndArray, 2, "]"},     {T::PropertyName, 2, "d"}, {T::StartObject, 2, "{"}, {T::EndObject, 2, "}"},
      {T::EndObject, 1, "}"},    {T::False, 1, "false"},    {T::EndArray, 0, "]"},
  };
  EXPECT_EQ(out.tokens, expected);

  // A lone value has depth 0, and the spaces around it are not part of its raw text.
  const Outcome scalar = ReadWhole("  -12.5e3  ");
  ASSERT_TRUE(scalar.Accepted());
  EXPECT_EQ(scalar.tokens, (std::vector<Token>{{T::Number, 0, "-12.5e3"}}));
}

TEST(JsonTokenReader, DecodesStringsAsSimdjson) {
  const char* docs[] = {
      R"("plain")",
      R"("\"\\\/\b\f\n\r\t")",
      R"("\u0041\u00e9\u20AC\ud83d\ude00")",
      R"("a\u0000b")",
      "\"mixed \xC3\xA9 and \\u00e9 \xF0\x9F\x98\x80 \\uD83D\\uDE00\"",
      R"("\uFFFF\uFFFE\uE000")",
  };
  simdjson::dom::parser parser;
  for (const char* doc : docs) {
    SCOPED_TRACE(doc);
    const Outcome out = ReadWhole(doc);
    ASSERT_TRUE(out.Accepted()) << out.error;
    ASSERT_EQ(out.tokens.size(), 1u);
    // This view points into the parser's own storage and holds until the next parse, so it must be
    // compared within the same pass.
    std::string_view expected;
    ASSERT_EQ(parser.parse(simdjson::padded_string(std::string_view(doc))).get(expected), simdjson::SUCCESS);
    EXPECT_EQ(out.tokens[0].text, expected);
  }
  // Raw text keeps the escapes; names decode the same way.
  JsonTokenReader reader(R"({"a\u0062":"\n"})", true);
  // The first Read gives the opening brace and the second the property name.
  ASSERT_TRUE(reader.Read());
  ASSERT_TRUE(reader.Read());
  EXPECT_EQ(reader.TokenType(), T::PropertyName);
  EXPECT_EQ(reader.RawValue(), "a\\u0062");
  EXPECT_TRUE(reader.ValueHasEscapes());
  EXPECT_EQ(reader.GetString(), "ab");
  ASSERT_TRUE(reader.Read());
  EXPECT_EQ(reader.GetString(), "\n");
}

TEST(JsonTokenReader, FailureTexts) {
  struct Case {
    std::string doc;
    std::string error;
  };
  const Case cases[] = {
      {"", "Unexpected end of JSON input"},
      {"[1,", "Unexpected end of JSON input"},
      {"{\"a\"", "Unexpected end of JSON input"},
      {"\"abc", "Unexpected end of JSON input"},
      {"[1,]", "Unexpected character ']' at offset 3"},
      {"{\"a\":1,}", "Expected property name after ',' at offset 7"},
      {"{\"a\":1 \"b\":2}", "Expected ',' or '}' after object member at offset 7"},
      {"[1 2]", "Expected ',' or ']' after array element at offset 3"},
      {"{1:2}", "Expected property name or '}' at offset 1"},
      {"{\"a\" 1}", "Expected ':' after property name at offset 5"},
      {"[] x", "Unexpected content after the JSON value at offset 3"},
      {"\xEF\xBB\xBF[]", "Unexpected byte 0xEF at offset 0"},
      {"[01]", "Invalid number at offset 1"},
      {"[1.]", "Invalid number at offset 1"},
      {"[nul]", "Invalid literal at offset 1"},
      {"[\"\\q\"]", "Invalid escape sequence in string at offset 2"},
      {"[\"ab\\ud800\"]", "Unpaired surrogate escape in string at offset 4"},
      {"[\"\x01\"]", "Unescaped control character in string at offset 2"},
      {"[\"\xC0\x80\"]", "Invalid UTF-8 in string at offset 2"},
      {Nested(65, "1"), "JSON nesting deeper than 64 levels at offset 64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("document [" + c.doc + "]");
    EXPECT_EQ(ReadWhole(c.doc).error, c.error);
  }
}

// Documents whose tokens straddle block boundaries in every possible way.
const char* const kResumeDocs[] = {
    R"([{"SegmentDelimiter":"~","ISA":{"A_1":"00","B_2":"  x  "}},-12.5e+3,true,null,false])",
    "{\"n\\u00e9me\":\"\\ud83d\\ude00 \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\",\"k\":[0,1e5,-0.25]}",
    "  [ 1 , [ ] , { } , \"\\\"\\\\\" ]  ",
    "12345",
    "[1,2,]",
    "{\"a\":\"\\ud800x\"}",
    "[\"\xE2\x82\"]",
    "[tru]",
};

TEST(JsonTokenReader, ResumesAcrossBlocksWithTheSameResult) {
  for (const char* doc : kResumeDocs) {
    SCOPED_TRACE(doc);
    // Some of these documents are refused, so acceptance is not asserted; the blocks must fail
    // after the same tokens with the same text.
    const Outcome whole = ReadWhole(doc);
    for (std::size_t blockSize : {1u, 2u, 3u, 5u, 8u, 13u}) {
      SCOPED_TRACE(blockSize);
      const Outcome blocks = ReadInBlocks(doc, blockSize);
      EXPECT_EQ(blocks.tokens, whole.tokens);
      // The texts contain offsets, so this also demands that offsets count from the start of the
      // document and not of the current block.
      EXPECT_EQ(blocks.error, whole.error);
    }
  }
}

TEST(JsonTokenReader, GoesOnFromAStateSavedAfterAnyToken) {
  for (const char* doc : kResumeDocs) {
    SCOPED_TRACE(doc);
    const Outcome whole = ReadWhole(doc);
    const std::string_view all(doc);
    // Stop 0 hands over before any token. The last stop hands over after the final token, where
    // the second reader meets just the trailing bytes or, in a refused document, the failure
    // itself.
    for (std::size_t stop = 0; stop <= whole.tokens.size(); ++stop) {
      Outcome resumed;
      try {
        JsonTokenReader first(all, true);
        // Testing k before calling Read matters: the other order would read one token too many and
        // lose it, since the second reader would start after it.
        for (std::size_t k = 0; k < stop && first.Read(); ++k)
          resumed.tokens.push_back({first.TokenType(), first.Depth(),
                                    first.TokenType() == T::String || first.TokenType() == T::PropertyName
                                        ? first.GetString()
                                        : std::string(first.RawValue())});
        // The remaining text alone would not be valid JSON, for example ",2]". The saved state
        // tells the second reader which containers are open and what may follow.
        JsonTokenReader second(all.substr(first.BytesConsumed()), true, first.CurrentState());
        Collect(second, resumed.tokens);
      } catch (const JsonError& e) {
        resumed.error = e.what();
      }
      EXPECT_EQ(resumed.tokens, whole.tokens) << "stopped after " << stop;
      EXPECT_EQ(resumed.error, whole.error) << "stopped after " << stop;
    }
  }
}

TEST(JsonTokenReader, IncompleteBlockWaitsForMoreBytes) {
  // A number at the end of a non-final block may still go on.
  JsonTokenReader reader("[12", false);
  ASSERT_TRUE(reader.Read());
  EXPECT_EQ(reader.TokenType(), T::StartArray);
  EXPECT_FALSE(reader.Read());
  // Just the bracket counts as consumed, so the caller has to supply "12" again at the start of
  // the next block.
  EXPECT_EQ(reader.BytesConsumed(), 1u);
  JsonTokenReader rest("12]", true, reader.CurrentState());
  ASSERT_TRUE(rest.Read());
  EXPECT_EQ(rest.RawValue(), "12");
  ASSERT_TRUE(rest.Read());
  EXPECT_EQ(rest.TokenType(), T::EndArray);
  EXPECT_FALSE(rest.Read());
  // Reading past the end keeps returning false and does not throw.
  EXPECT_FALSE(rest.Read());
}

// Random documents, then the same documents mutated, truncated and spliced:
// the tokenizer and simdjson must accept and refuse the same ones.
class RandomJson {
 public:
  // All methods draw from one generator, so an added or reordered call changes every document
  // after it. A fixed seed repeats the same run with the same standard library.
  explicit RandomJson(std::uint32_t seed) : rng_(seed) {}

  std::string Document() {
    std::string out;
    Value(out, 0);
    return out;
  }

  // Works on its own copy and applies one to three edits. The result may still be valid JSON, so
  // callers must not assume a refusal.
  std::string Mutate(std::string doc) {
    // Mostly characters with a meaning in JSON, so that many edits give near misses instead of
    // plain noise.
    static const std::string alphabet = "{}[]:,\"\\/ \t\n0123456789-+.eEtrufalsn\x01\x7F\xC3\xA9\xED\xF0\x80\xBF";
    const int edits = 1 + Pick(3);
    for (int k = 0; k < edits; ++k) {
      // Pick needs at least 1, and an earlier edit may have emptied the document, so emptiness is
      // checked anew for each edit.
      const std::size_t at = doc.empty() ? 0 : Pick(static_cast<int>(doc.size()));
      switch (Pick(6)) {
        case 0:
          if (!doc.empty()) doc[at] = alphabet[Pick(static_cast<int>(alphabet.size()))];
          break;
        case 1:
          doc.insert(doc.begin() + static_cast<std::ptrdiff_t>(at), alphabet[Pick(static_cast<int>(alphabet.size()))]);
          break;
        case 2:
          if (!doc.empty()) doc.erase(at, 1);
          break;
        case 3:
          // Since at lies below the size, this cuts at least one byte off any document that is not
          // empty.
          doc.resize(at);
          break;
        case 4:
          if (!doc.empty()) doc[at] = static_cast<char>(Pick(256));
          break;
        default: {
          const std::size_t from = doc.empty() ? 0 : Pick(static_cast<int>(doc.size()));
          // Copies up to six bytes from one place to another; substr stops at the end of the
          // document and makes a separate string, so inserting into the source is fine.
          doc.insert(at, doc.substr(from, 1 + Pick(6)));
          break;
        }
      }
    }
    return doc;
  }

  // Returns a quoted JSON string in source form, with escapes still in place, made of up to seven
  // random pieces.
  std::string Text() {
    std::string out = "\"";
    const int length = Pick(8);
    for (int k = 0; k < length; ++k) {
      switch (Pick(8)) {
        case 0: out += "\\n"; break;
        case 1: {
          const int cp = Pick(0xF800);  // no surrogates
          // Values from 0xD800 on are shifted past the 0x800 surrogates: 0xD800 becomes 0xE000 and
          // the largest, 0xF7FF, becomes 0xFFFF.
          out += "\\u" + Hex(cp < 0xD800 ? cp : cp + 0x800);
          break;
        }
        // A high surrogate followed by a low one, the one order in which surrogate escapes are
        // valid.
        case 2: out += "\\u" + Hex(0xD800 + Pick(0x400)) + "\\u" + Hex(0xDC00 + Pick(0x400)); break;
        case 3: out += "\xC3\xA9"; break;
        case 4: out += "\xF0\x9F\x98\x80"; break;
        case 5: out += "\\\""; break;
        default: out += static_cast<char>('a' + Pick(26)); break;
      }
    }
    return out + "\"";
  }

  // Returns 0 to n - 1, as the distribution includes both bounds; n must be at least 1.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

 private:
  static std::string Hex(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
  }

  void Space(std::string& out) {
    static const char* spaces[] = {"", "", "", " ", "\n", "\t ", "\r\n"};
    // The argument must equal the number of entries above; three of the seven are empty, so
    // spacing is often left out.
    out += spaces[Pick(7)];
  }

  void Value(std::string& out, int depth) {
    Space(out);
    // Past depth 6 the kinds 0 and 1, which recurse, are left out, so the recursion ends.
    // Documents thus stay far below the limit of 64 levels.
    const int kind = depth > 6 ? 2 + Pick(5) : Pick(7);
    switch (kind) {
      case 0:
      case 1: {
        const bool object = kind == 0;
        out += object ? '{' : '[';
        // Zero members is possible and gives an empty container, with perhaps some space inside.
        const int members = Pick(4);
        for (int k = 0; k < members; ++k) {
          if (k) out += ',';
          if (object) {
            Space(out);
            out += Text();
            Space(out);
            out += ':';
          }
          Value(out, depth + 1);
        }
        Space(out);
        out += object ? '}' : ']';
        break;
      }
      case 2:
      case 3: out += Text(); break;
      case 4: {
        // All of these fit a double or a 64-bit integer, so an unmutated document needs no range
        // exemption. The count passed to Pick must follow the list.
        static const char* numbers[] = {"0", "-0", "7", "-12", "3.25", "1e5", "2E-3", "-0.5e+2", "123456789"};
        out += numbers[Pick(9)];
        break;
      }
      case 5: {
        static const char* literals[] = {"true", "false", "null"};
        out += literals[Pick(3)];
        break;
      }
      default: out += "{\"SegmentDelimiter\":\"~\",\"ISA\":{\"A_1\":\"00\"}}"; break;
    }
    Space(out);
  }

  std::mt19937 rng_;
};

TEST(JsonTokenReader, RandomAndMutatedDocumentsAgreeWithSimdjson) {
  RandomJson random(20240517);
  int accepted = 0;
  int refused = 0;
  for (int k = 0; k < 3000; ++k) {
    const std::string doc = random.Document();
    // Stronger than agreement: the generator is meant to build valid JSON, so a refusal here is a
    // failure even if simdjson refuses too.
    ASSERT_TRUE(ReadWhole(doc).Accepted()) << doc;
    ASSERT_TRUE(AgreesWithOracle(doc));
    for (int m = 0; m < 4; ++m) {
      // Each of the four mutations starts from the intact document, so damage does not pile up.
      const std::string mutated = random.Mutate(doc);
      ASSERT_TRUE(AgreesWithOracle(mutated));
      (ReadWhole(mutated).Accepted() ? accepted : refused)++;
      if (m == 0) {
        // Blocks must not change the outcome.
        const Outcome whole = ReadWhole(mutated);
        const Outcome blocks = ReadInBlocks(mutated, 1 + random.Pick(7));
        ASSERT_EQ(blocks.error, whole.error) << mutated;
        ASSERT_EQ(blocks.tokens, whole.tokens) << mutated;
      }
    }
  }
  // The mutations must exercise both sides.
  EXPECT_GT(accepted, 500);
  // Out of 12000 mutations; without these floors the test could pass while nearly all documents
  // fell on one side.
  EXPECT_GT(refused, 2000);
}

TEST(JsonTokenReader, RandomStringsDecodeAsSimdjson) {
  RandomJson random(7);
  simdjson::dom::parser parser;
  for (int k = 0; k < 5000; ++k) {
    const std::string doc = random.Text();
    const Outcome out = ReadWhole(doc);
    ASSERT_TRUE(out.Accepted()) << doc << ": " << out.error;
    std::string_view expected;
    ASSERT_EQ(parser.parse(simdjson::padded_string(doc)).get(expected), simdjson::SUCCESS) << doc;
    // The document is a single string, so its decoded text is the first token.
    ASSERT_EQ(out.tokens.at(0).text, expected) << doc;
  }
}

// Where ReadPlainMembers says a name's first "_" is: npos for none, which
// it gives as null or as a place past the name's end (never before it).
std::size_t UnderscoreAt(std::string_view name, const char* underscore) {
  if (underscore == nullptr) return std::string::npos;
  EXPECT_GE(underscore, name.data());
  const auto at = static_cast<std::size_t>(underscore - name.data());
  return at < name.size() ? at : std::string::npos;
}

// The shortcuts' scans of names and values look at up to 48 bytes at once:
// every length and place of the first "_" and of a stop, also where the
// document ends within those bytes, must give what a byte at a time gives.
TEST(JsonTokenReader, PlainScansAgreeAtEveryLengthAndPlace) {
  const auto name = [](std::size_t length, std::size_t first, std::size_t second) {
    std::string text(length, 'N');
    if (first < length) text[first] = '_';
    if (second < length) text[second] = '_';
    return text;
  };
  const std::size_t places[] = {0, 1, 3, 14, 15, 16, 17, 31, 32, 33, 46, 47, 48, 49, 63, 64, 99};
  for (std::size_t length = 0; length <= 70; ++length) {
    for (const std::size_t first : places) {
      for (const std::size_t second : {std::size_t{99}, first + 1, first + 17, first + 33}) {
        const std::string key = name(length, first, second);
        const std::string value = name(length / 2, 99, 99);
        SCOPED_TRACE(key);
        // A member, then the same name opening an object, each as the whole
        // block so that nothing past the document is there to read.
        const std::string members = "{\"" + key + "\":\"" + value + "\",\"" + key + "\":\"" + key + "\"}";
        JsonTokenReader reader(members, /*finalBlock=*/true);
        ASSERT_TRUE(reader.Read());
        std::vector<std::string> seen;
        reader.ReadPlainMembers([&](std::string_view n, const char* underscore, std::string_view v) {
          EXPECT_EQ(n, key);
          EXPECT_EQ(UnderscoreAt(n, underscore), key.find('_'));
          seen.emplace_back(v);
        });
        EXPECT_EQ(seen, (std::vector<std::string>{value, key}));
        ASSERT_TRUE(reader.Read());
        EXPECT_EQ(reader.TokenType(), T::EndObject);

        // The tag is cut where GetSegmentTag cuts it.
        const std::size_t tag = key.find('_') == std::string::npos || key.find('_') == 0 ? key.size() : key.find('_');
        for (const std::string open : {"[]", "[{}]", "{}"}) {
          const std::string container = "{\"" + key + "\":" + open + "}";
          JsonTokenReader opener(container, /*finalBlock=*/true);
          ASSERT_TRUE(opener.Read());
          JsonTokenReader::OpenedName got{};
          ASSERT_EQ(opener.ReadOpening(0, got), JsonTokenReader::Opening::Named);
          EXPECT_EQ(got.name, key);
          EXPECT_EQ(got.tagLength, tag);
          EXPECT_EQ(got.depth, 1);
          EXPECT_EQ(got.object, open != "[]");
          EXPECT_EQ(opener.TokenType(), open == "[]" ? T::StartArray : T::StartObject);
          EXPECT_EQ(opener.BytesConsumed(), key.size() + 5 + (open == "[{}]"));
        }
      }
    }
  }
  // A stop in each place of a value: the run ends before that member.
  for (std::size_t length = 1; length <= 50; ++length) {
    for (std::size_t stop = 0; stop < length; ++stop) {
      std::string value(length, 'v');
      value[stop] = '\t';
      const std::string doc = "{\"A_1\":\"x\",\"B_2\":\"" + value + "\"}";
      JsonTokenReader reader(doc, /*finalBlock=*/true);
      ASSERT_TRUE(reader.Read());
      int members = 0;
      reader.ReadPlainMembers([&](std::string_view, const char*, std::string_view v) {
        EXPECT_EQ(v, "x");
        ++members;
      });
      EXPECT_EQ(members, 1) << length << " " << stop;
    }
  }
}

// A token and the state a reader is left in after it.
struct Step {
  Token token;
  std::size_t consumed;
  JsonReaderState state;
};

bool SameState(const JsonReaderState& a, const JsonReaderState& b) {
  return a.objects == b.objects && a.depth == b.depth && a.expect == b.expect && a.offset == b.offset;
}

Step StepOf(const JsonTokenReader& reader) {
  const bool textual = reader.TokenType() == T::String || reader.TokenType() == T::PropertyName;
  return {{reader.TokenType(), reader.Depth(), textual ? reader.GetString() : std::string(reader.RawValue())},
          reader.BytesConsumed(),
          reader.CurrentState()};
}

// Every token of the document a token at a time; the failure, if any.
std::string ReadAll(const std::string& doc, std::vector<Step>& steps) {
  try {
    JsonTokenReader reader(doc, /*finalBlock=*/true);
    while (reader.Read()) steps.push_back(StepOf(reader));
  } catch (const JsonError& e) {
    return e.what();
  }
  return {};
}

// ReadOpening wherever it reads something, Read elsewhere: each stretch it
// reads must be closing brackets, then at most a name and its brackets or an
// element's '{', and leave the reader as the Reads of those tokens do; the
// document then reads on, or fails, exactly as a token at a time.
TEST(JsonTokenReader, OpeningsLeaveTheReaderAsReadDoes) {
  const std::string bodies[] = {
      R"("N1":{"A_1":"x"},"REF":[{"A_1":"y"},{"A_2":"z"}],"Loop_2000":[{"HL_Level":{"A_1":"1"},)"
      R"("C1":{"C_2":{"E_1":"1"},"B_3":"b"},"Loop_2100":[{"N9":{"A_1":"q"}}]}],"N2":[],"N3":{},"N4":[[{}],{}])",
      R"("L1":{"L2":{"L3":[{"L4":[{"N1":{"A_1":"x"}}]}]}},"_x":{"A_1":"y"},"":[{}],"NoUnderscoreAtAllInIt":{})",
      R"("N1":[{"A_1":"x"}},"N2":{})",
      R"("N1":{"A_1":"x"}],"N2":{})",
      R"("N1":[{"A_1":"x"},"N2":{}])",
      R"("N\u0031":{"A_1":"x"},"N2" :{"A_1":"y"},"N3": [{}],"N4":[ {}],"N5":["s",{}])",
  };
  std::vector<std::string> docs;
  for (const std::string& body : bodies) {
    const std::string doc = R"([{"H":{"A_1":"a"},)" + body + "}]";
    for (std::size_t length = 0; length <= doc.size(); ++length) docs.push_back(doc.substr(0, length));
  }
  // The nesting limit at a name's "[{" (either bracket the 65th) and at an element's '{'.
  std::string pairs;
  for (int k = 0; k < 40; ++k) pairs += R"([{"L_2":)";
  docs.push_back("{\"A\":" + pairs);
  docs.push_back("[{\"A\":" + pairs);
  docs.push_back(std::string(63, '[') + "{}" + std::string(63, ']'));
  docs.push_back(std::string(64, '[') + "{}" + std::string(64, ']'));
  const std::uint64_t watches[] = {0, ~std::uint64_t{0}, 0x5555555555555555, std::uint64_t{1} << 3};
  for (const std::string& doc : docs) {
    SCOPED_TRACE(doc);
    std::vector<Step> steps;
    const std::string error = ReadAll(doc, steps);
    for (const std::uint64_t watched : watches) {
      std::size_t next = 0;  // the steps taken so far
      std::string failure;
      try {
        JsonTokenReader reader(doc, /*finalBlock=*/true);
        for (;;) {
          JsonTokenReader::OpenedName got{};
          const JsonTokenReader::Opening read = reader.ReadOpening(watched, got);
          if (read == JsonTokenReader::Opening::None) {
            if (!reader.Read()) break;
            ASSERT_LT(next, steps.size());
            EXPECT_EQ(StepOf(reader).token, steps[next].token);
            ++next;
            continue;
          }
          const Step now = StepOf(reader);
          std::size_t last = next;
          while (last < steps.size() && steps[last].consumed < now.consumed) ++last;
          ASSERT_LT(last, steps.size());
          EXPECT_EQ(now.token, steps[last].token);
          EXPECT_EQ(now.consumed, steps[last].consumed);
          EXPECT_TRUE(SameState(now.state, steps[last].state));
          // Closers (none at a watched depth), then what opens.
          std::size_t k = next;
          for (; k <= last && (steps[k].token.type == T::EndObject || steps[k].token.type == T::EndArray); ++k)
            EXPECT_EQ((watched >> steps[k].token.depth) & 1, 0u);
          EXPECT_EQ(read == JsonTokenReader::Opening::Closed, k == last + 1);
          if (read == JsonTokenReader::Opening::Named) {
            ASSERT_EQ(steps[k].token.type, T::PropertyName);
            EXPECT_EQ(got.name, steps[k].token.text);
            EXPECT_EQ(got.depth, steps[k].token.depth);
            const std::size_t cut = got.name.find('_');
            EXPECT_EQ(got.tagLength, cut == std::string_view::npos || cut == 0 ? got.name.size() : cut);
            EXPECT_EQ(got.object, now.token.type == T::StartObject);
            EXPECT_LE(last - k, 2u);
          } else if (read == JsonTokenReader::Opening::Element) {
            EXPECT_EQ(last, k);
            EXPECT_EQ(now.token.type, T::StartObject);
          }
          next = last + 1;
        }
      } catch (const JsonError& e) {
        failure = e.what();
      }
      EXPECT_EQ(failure, error) << "watched " << watched;
      EXPECT_EQ(next, steps.size()) << "watched " << watched;
    }
  }
}

// A segment's tag as cut from its container's name: up to its first "_",
// the whole name when it has none or begins with one.
std::size_t TagOf(const std::string& name) {
  const std::size_t cut = name.find('_');
  return cut == std::string::npos || cut == 0 ? name.size() : cut;
}

// Segments and loops whose names end about the edges of 16, 32 and 48
// bytes, their first "_" before or after those edges (a tag of up to three
// bytes opens a segment, a longer one a loop around the next segment), or
// with a stop before their end (an escape, a byte beyond ASCII).
std::string LongContainerNames() {
  std::string body = R"("N1":{"A_1":"x"})";
  for (const std::size_t length : {15, 16, 17, 31, 32, 33, 47, 48, 49}) {
    for (const std::size_t cut : {0, 2, 3, 4, 20, 40}) {
      if (cut >= length) continue;
      std::string name(length, 'N');
      name[cut] = '_';
      body += ",\"" + name + (cut != 0 && cut <= 3 ? R"(":{"A_1":"v"})" : R"(":{"N2":{"A_1":"v"}})");
    }
  }
  for (const std::string_view stop : {R"(\u005f)", "\xC3\xA9"}) {
    for (const std::size_t at : {3, 14, 18, 30, 35}) {
      std::string name(40, 'S');
      name[2] = '_';
      name.replace(at, 1, stop);
      body += ",\"" + name + R"(":{"A_1":"v"})";
    }
  }
  return body;
}

// PeekSegmentStep after every string value: where it finds the stretch
// usual, that stretch must be the '}' after the value, closers (none at a
// watched depth), a ',' and openings up to the first that opens a segment
// (a name whose tag has at most three bytes, or an element's '{' at
// elementDepth before any name), each as the Reads of its tokens read it;
// TakeSegmentStep must leave the reader as they do, and it reads on, or
// fails, exactly as a token at a time.
TEST(JsonTokenReader, SegmentStepsLeaveTheReaderAsReadDoes) {
  const std::string bodies[] = {
      R"("N1":{"A_1":"x"},"N2_Name":{"A_1":"y"},"REF":[{"A_1":"y"},{"A_2":"z"}],"PER":[{"A_1":"p"}],"N3":{"A_1":"q"},)"
      R"("Loop_2000":[{"HL_Level":{"A_1":"1"},"Loop_2100":[{"N9":{"A_1":"q"}}]},{"HL_Level":{"A_1":"2"}}],)"
      R"("LoopA":{"LoopB":[{"LoopC":{"N4":[{"A_1":"deep"}]}}]},"N5":{"A_1":"r"})",
      R"("N1":{"A_1":"x"},"ABCD":{"N2":{"A_1":"y"}},"_x":{"A_1":"z"},"":{"A_1":"e"},"NoUnderscore":[{"X":{"A_1":"w"}}])",
      R"("N1":{"A_1":"x"},"N2":{},"N3":[],"N4":[[{}]],"N5":"s","N6":{"A_1":"x"},"N7":["s"],"N8":{"A_1":"x"},"N9":5)",
      R"("N1":{"A_1":"x"} ,"N2":{"A_1":"x"}, "N3":{"A_1":"x"},"N4" :{"A_1":"x"},"N\u0035":{"A_1":"x"},"N6":{ "A_1":"x"})",
      R"("N1":{"A_1":"x"}],"N2":{"A_1":"y"}},"N3":[{"A_1":"z"}}],"N4":{"A_1":"w"})",
  };
  std::vector<std::string> all(std::begin(bodies), std::end(bodies));
  all.push_back(LongContainerNames());
  std::vector<std::string> docs;
  for (const std::string& body : all) {
    const std::string doc = R"([{"H":{"A_1":"a"},)" + body + "}]";
    for (std::size_t length = 0; length <= doc.size(); ++length) docs.push_back(doc.substr(0, length));
  }
  // The nesting limit at each kind of opening: a name's '{' or "[{" (either
  // bracket the 65th) and an element's '{', after a loop's names too.
  for (const std::string_view opening : {R"("N2":{"A_1":"y"})", R"("N2":[{"A_1":"y"}])", R"({"A_1":"y"})",
                                     R"("Loop":{"N2":{"A_1":"y"}})", R"("Loop":[{"N2":{"A_1":"y"}}])"}) {
    const bool element = opening[0] == '{';
    for (int depth = 60; depth <= 65; ++depth) {
      std::string doc;
      for (int k = 0; k < depth - 2; ++k) doc += element ? "[" : R"({"L":)";
      doc += element ? R"([{"A_1":"x"},)" : R"({"N1":{"A_1":"x"},)";
      docs.push_back(doc + std::string(opening));
    }
  }
  std::size_t taken = 0;
  for (const std::string& doc : docs) {
    SCOPED_TRACE(doc);
    std::vector<Step> steps;
    const std::string error = ReadAll(doc, steps);
    // After each string value, with depths watched or not and elements
    // opening segments at a few depths.
    JsonTokenReader at(doc, /*finalBlock=*/true);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      ASSERT_TRUE(at.Read());
      if (steps[i].token.type != T::String) continue;
      for (const std::int32_t elementDepth : {-1, 3, 63}) {
        for (const std::uint64_t watched : {std::uint64_t{0}, std::uint64_t{0x5555555555555555}}) {
          JsonTokenReader reader = at;
          JsonTokenReader::SegmentStep step{};
          if (!reader.PeekSegmentStep(watched, elementDepth, step)) {
            EXPECT_EQ(StepOf(reader).consumed, steps[i].consumed);  // nothing read
            continue;
          }
          ++taken;
          std::size_t k = i + 1;
          ASSERT_LT(k, steps.size());
          ASSERT_EQ(steps[k].token.type, T::EndObject);
          EXPECT_EQ(step.closedAt, steps[k].consumed);
          EXPECT_TRUE(SameState(step.closed, steps[k].state));
          for (++k; k < steps.size() && (steps[k].token.type == T::EndObject || steps[k].token.type == T::EndArray); ++k)
            EXPECT_EQ((watched >> steps[k].token.depth) & 1, 0u);
          // The openings, the last of them a segment's.
          std::string name;
          bool named = false, segment = false;
          std::size_t tag = 0;
          while (!segment) {
            ASSERT_LT(k, steps.size());
            const Token& token = steps[k].token;
            if (token.type == T::StartObject) {
              segment = !named && token.depth == elementDepth;
              if (!segment) ++k;
              continue;
            }
            ASSERT_EQ(token.type, T::PropertyName);
            named = true;
            name = token.text;
            tag = TagOf(name);
            ++k;
            ASSERT_LT(k, steps.size());
            if (steps[k].token.type == T::StartArray) ++k;
            ASSERT_LT(k, steps.size());
            ASSERT_EQ(steps[k].token.type, T::StartObject);
            segment = tag <= 3;
            if (!segment) ++k;
          }
          EXPECT_EQ(step.name, name);
          EXPECT_EQ(step.name.data() != nullptr, named);
          if (named) {
            EXPECT_EQ(step.tagLength, tag);
          }
          EXPECT_EQ(step.depth, steps[k].token.depth);
          EXPECT_EQ(step.end, steps[k].consumed);
          reader.TakeSegmentStep(step);
          const Step now = StepOf(reader);
          EXPECT_EQ(now.token, steps[k].token);
          EXPECT_EQ(now.consumed, steps[k].consumed);
          EXPECT_TRUE(SameState(now.state, steps[k].state));
          // It reads on as a token at a time.
          std::string failure;
          const std::size_t until = std::min(steps.size(), k + 4);
          try {
            for (++k; k < until && reader.Read(); ++k) EXPECT_EQ(StepOf(reader).token, steps[k].token);
            if (k == steps.size()) {
              EXPECT_FALSE(reader.Read());
            }
          } catch (const JsonError& e) {
            failure = e.what();
          }
          if (k == steps.size()) {
            EXPECT_EQ(failure, error);
          }
          EXPECT_EQ(k, until);
        }
      }
    }
  }
  // The usual stretches are taken.
  EXPECT_GT(taken, 5000u) << taken;
}

// Where the stretch after a segment's last value is the usual one (its
// '}', closing brackets, a ',', then plain names whose '{' opens a loop, up
// to one with a tag of up to three bytes), PeekSegmentStep takes it, with
// the name's tag, however long the names: only a name with a stop in it is
// left to Read.
TEST(JsonTokenReader, SegmentStepsTakeLongNames) {
  const std::string doc = R"([{"H":{"A_1":"a"},)" + LongContainerNames() + "}]";
  // The name at at (its opening quote) when it is plain, else none.
  const auto plainName = [&](std::size_t at) -> std::optional<std::string> {
    const std::size_t end = doc.find('"', at + 1);
    const std::string name = doc.substr(at + 1, end - at - 1);
    for (const char c : name)
      if (c == '\\' || static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    return name;
  };
  JsonTokenReader reader(doc, /*finalBlock=*/true);
  std::size_t taken = 0, expected = 0;
  while (reader.Read()) {
    if (reader.TokenType() != T::String) continue;
    // What the stretch after the value holds, from the text.
    std::size_t at = reader.BytesConsumed();
    while (doc[at] == '}') ++at;
    std::optional<std::string> segment;
    while (doc[at] == ',' || doc[at] == '{') {
      const std::optional<std::string> name = plainName(at + 1);
      if (!name) break;
      if (TagOf(*name) <= 3) {
        segment = name;
        break;
      }
      at += name->size() + 4;  // to the name's {
    }
    JsonTokenReader::SegmentStep step{};
    const bool took = reader.PeekSegmentStep(0, -1, step);
    EXPECT_EQ(took, segment.has_value()) << doc.substr(reader.BytesConsumed(), 80);
    expected += segment.has_value();
    if (!took || !segment) continue;
    ++taken;
    EXPECT_EQ(step.name, *segment);
    EXPECT_EQ(step.tagLength, TagOf(*segment));
  }
  EXPECT_EQ(taken, expected);
  EXPECT_GT(expected, 40u);
}

// The members of a run as a byte at a time reads them: each plain name and
// plain string value (no stop: quotation mark, backslash, control or byte
// beyond ASCII), with white space allowed around ":" and ",", from the
// reader's place after a '{'; what ReadPlainMembers must hand out.
struct PlainMember {
  std::string name;
  std::size_t underscore;  // the name's first "_", npos when none
  std::string value;
  bool operator==(const PlainMember&) const = default;
};

struct PlainRun {
  std::vector<PlainMember> members;
  std::size_t consumed = 0;  // after the last value's quote; 0 when none
  bool operator==(const PlainRun&) const = default;
};

// ReadPlainMembers as "build" calls it where the processor has AVX2: in a
// function compiled for AVX2 as a whole, reading windows of 128 bytes.
#if X12_WIDE_MEMBERS
template <class OnMember>
[[gnu::target("avx2,bmi,bmi2"), gnu::flatten]] void ReadPlainMembersWide(JsonTokenReader& reader, OnMember& onMember) {
  reader.ReadPlainMembers<true>(onMember);
}
#endif

// The ways this processor can read a run: 64-byte windows, and 128-byte
// ones where it has AVX2.
std::vector<bool> WindowWays() {
  return JsonTokenReader::WideMembersAvailable() ? std::vector<bool>{false, true} : std::vector<bool>{false};
}

template <class OnMember>
void ReadPlainMembersOneWay(JsonTokenReader& reader, bool wide, OnMember&& onMember) {
#if X12_WIDE_MEMBERS
  if (wide) return ReadPlainMembersWide(reader, onMember);
#else
  (void)wide;
#endif
  reader.ReadPlainMembers(onMember);
}

PlainRun ReadPlainRunByteAtATime(std::string_view doc, std::size_t at) {
  const auto stop = [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b >= 0x80 || c == '"' || c == '\\';
  };
  const auto space = [&](std::size_t k) {
    while (k < doc.size() && (doc[k] == ' ' || doc[k] == '\t' || doc[k] == '\n' || doc[k] == '\r')) ++k;
    return k;
  };
  const auto string = [&](std::size_t k, std::string& out) {  // k at the opening quote
    std::size_t end = k + 1;
    while (end < doc.size() && !stop(doc[end])) ++end;
    if (end == doc.size() || doc[end] != '"') return std::string::npos;
    out.assign(doc.substr(k + 1, end - k - 1));
    return end + 1;
  };
  PlainRun run;
  std::size_t k = space(at);
  while (k < doc.size() && doc[k] == '"') {
    PlainMember member;
    std::size_t after = string(k, member.name);
    if (after == std::string::npos) break;
    after = space(after);
    if (after == doc.size() || doc[after] != ':') break;
    after = space(after + 1);
    if (after == doc.size() || doc[after] != '"') break;
    after = string(after, member.value);
    if (after == std::string::npos) break;
    member.underscore = member.name.find('_');
    run.members.push_back(member);
    run.consumed = after;
    k = space(after);
    if (k == doc.size() || doc[k] != ',') break;
    k = space(k + 1);
  }
  return run;
}

// ReadPlainMembers reads the members of a run from masks of 64 or 128 bytes
// at a time: runs of every length of name and value, placed at every offset
// from those bytes, with stops, white space and other values here and
// there, and documents that end at each byte near their end (in memory of
// just their length, so that a read past it shows under the address
// sanitizer), must give what a byte at a time gives, and leave the reader
// where it would, both ways.
TEST(JsonTokenReader, PlainMembersAgreeWithAByteAtATimeReading) {
  std::mt19937 rng(17);
  const auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const auto text = [&](std::size_t length) {
    std::string out;
    for (std::size_t k = 0; k < length; ++k) {
      const std::size_t roll = pick(40);
      out += roll == 0 ? '_' : roll == 1 ? ':' : roll == 2 ? ' ' : static_cast<char>('A' + pick(26));
    }
    return out;
  };
  const auto name = [&] {
    std::string out = text(pick(4) == 0 ? pick(70) : pick(40));
    out += '_';
    out += std::to_string(1 + pick(pick(2) == 0 ? 9 : 99));
    return out;
  };
  const char* const unusual[] = {"\t", "\\n", "\xC3\xA9", "\x7F", "\"", ":{", "\x01", "\"x\""};
  int checked = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string doc = "{" + std::string(pick(4) == 0 ? pick(3) : 0, ' ');
    const std::size_t members = 1 + pick(8);
    for (std::size_t m = 0; m < members; ++m) {
      if (m != 0) doc += pick(20) == 0 ? " , " : ",";
      std::string key = name(), value = text(pick(4) == 0 ? pick(80) : pick(20));
      // Now and then something that ends the run or goes the token way.
      if (pick(12) == 0) {
        std::string& in = pick(2) == 0 ? key : value;
        in.insert(pick(in.size() + 1), unusual[pick(std::size(unusual))]);
      }
      doc += '"' + key + '"' + (pick(25) == 0 ? " : " : ":");
      doc += pick(30) == 0 ? std::string("7") : '"' + value + '"';
    }
    doc += "}";
    for (std::size_t cut = doc.size() > 140 ? doc.size() - 140 : 1; cut <= doc.size(); ++cut) {
      const std::unique_ptr<char[]> bytes(new char[cut]);
      std::memcpy(bytes.get(), doc.data(), cut);
      const std::string_view view(bytes.get(), cut);
      SCOPED_TRACE(std::string(view));
      const PlainRun expected = ReadPlainRunByteAtATime(view, 1);
      for (const bool wide : WindowWays()) {
        SCOPED_TRACE(wide ? "128-byte windows" : "64-byte windows");
        JsonTokenReader reader(view, /*finalBlock=*/true);
        ASSERT_TRUE(reader.Read());
        PlainRun got;
        ReadPlainMembersOneWay(reader, wide, [&](std::string_view n, const char* underscore, std::string_view v) {
          ASSERT_TRUE(n.data() >= view.data() && v.data() + v.size() <= view.data() + view.size());
          got.members.push_back({std::string(n), UnderscoreAt(n, underscore), std::string(v)});
        });
        ASSERT_EQ(got.members, expected.members);
        EXPECT_EQ(reader.BytesConsumed(), expected.members.empty() ? std::size_t{1} : expected.consumed);
        if (!expected.members.empty()) {
          EXPECT_EQ(reader.TokenType(), T::String);
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 100000);
}

// Where each object's run of plain members begins, and what it reads.
struct ObjectRuns {
  std::vector<std::size_t> starts;  // just after each '{'
  std::vector<PlainRun> runs;
  bool accepted = true;
  bool operator==(const ObjectRuns&) const = default;
};

// One reader over the whole document, as "build" reads its segments: each
// object's plain members through ReadPlainMembers, everything else a token
// at a time; or, as the oracle, each run read a byte at a time from the
// object's '{' while the reader goes on token by token.
ObjectRuns ReadObjectRuns(std::string_view doc, bool shortcut, bool wide = false) {
  ObjectRuns out;
  try {
    JsonTokenReader reader(doc, /*finalBlock=*/true);
    while (reader.Read()) {
      if (reader.TokenType() != T::StartObject) continue;
      const std::size_t start = reader.BytesConsumed();
      out.starts.push_back(start);
      if (!shortcut) {
        out.runs.push_back(ReadPlainRunByteAtATime(doc, start));
        continue;
      }
      PlainRun run;
      ReadPlainMembersOneWay(reader, wide, [&](std::string_view n, const char* underscore, std::string_view v) {
        run.members.push_back({std::string(n), UnderscoreAt(n, underscore), std::string(v)});
      });
      if (!run.members.empty()) run.consumed = reader.BytesConsumed();
      out.runs.push_back(run);
    }
  } catch (const JsonError&) {
    out.accepted = false;
  }
  return out;
}

// Objects one after another in one reader: every member crosses each
// 64- and 128-byte boundary of the data, and of the run, at every offset,
// read both ways (a pad before them moves them on a byte at a time); stops, escapes and
// underscores lie next to those boundaries; runs end and begin again a
// few bytes apart; and the data ends at every byte of its last 70, held
// in memory of exactly its length. A stop or escape inserted in one
// member is in each repeat of it.
TEST(JsonTokenReader, PlainRunsOfOneReaderAgreeAtEveryOffset) {
  const char* const inserts[] = {"", "\t", "\\n", "_", "\xC3\xA9", "\""};
  for (std::size_t pad = 0; pad <= 130; ++pad) {
    for (const char* insert : inserts) {
      for (const std::size_t place : {std::size_t{0}, std::size_t{1}, std::size_t{9}, std::size_t{20}}) {
        std::string name = "LongerElementName_2", value = "ABCDEFGHIJKLMNOPQRSTU";
        std::string& in = place % 2 == 0 ? value : name;
        in.insert(std::min(place, in.size()), insert);
        // Segments of some 2 KB in all, each repeat a few bytes longer,
        // so that an index kept from one run to the next must be made
        // again and carried over more than once.
        std::string doc = "[{\"P_1\":\"" + std::string(pad, 'x') + "\"}";
        for (std::size_t k = 0; k < 12; ++k) {
          doc += ",{\"A_1\":\"" + std::string((pad + k) % 7, 'y') + "\",\"" + name + "\":\"" + value +
                 "\",\"Another_Name_13\":\"" + std::string(40 + k, '0') +
                 "\"},{\"NM1_Name\":{\"C_1\":\"v\",\"D_3\":\"\"}},{\"E_2\":\"w\"}";
        }
        doc += "]";
        // The whole document, then cut near its end (once per pad).
        const std::size_t from = *insert == 0 && place == 0 ? doc.size() - 70 : doc.size();
        for (std::size_t cut = from; cut <= doc.size(); ++cut) {
          const std::unique_ptr<char[]> bytes(new char[cut]);
          std::memcpy(bytes.get(), doc.data(), cut);
          const std::string_view view(bytes.get(), cut);
          SCOPED_TRACE(std::string(view));
          const ObjectRuns expected = ReadObjectRuns(view, false);
          for (const bool wide : WindowWays()) {
            SCOPED_TRACE(wide ? "128-byte windows" : "64-byte windows");
            ASSERT_EQ(ReadObjectRuns(view, true, wide), expected);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace x12
