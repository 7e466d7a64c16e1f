/*
 * Checks the bytes JsonStreamWriter puts into a ByteBuffer: escapes, commas, numbers, and what
 * Reset forgets. The hand-made cases compare with literal text or with a second way of writing the
 * same member. The random ones write a document and build a tree of Node beside it, let simdjson
 * parse the bytes and walk both trees together. The writer checks no structure, so the tests make
 * the calls in a sensible order themselves, apart from the one that closes what was not opened.
 */
#include "translation/json_stream_writer.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/unicode_text.h"

namespace x12 {
namespace {

// The bytes that writing text as a JSON string value gives, quotes included.
// The text is copied into a block of exactly its size, so that the
// sanitizer build catches a read past its end.
std::string Quoted(std::string_view text) {
  // An empty text gets a block of size zero, so reading even one byte of it is caught.
  const auto exact = std::make_unique<char[]>(text.size());
  std::copy(text.begin(), text.end(), exact.get());
  ByteBuffer buffer;
  JsonStreamWriter writer(buffer);
  writer.WriteStringValue(std::string_view(exact.get(), text.size()));
  return buffer.ToString();
}

struct EscapeCase {
  const char* name;
  std::string input;
  std::string expected;  // without the surrounding quotes
};

// A character beyond the BMP becomes a surrogate pair. For U+1F600, taking off 0x10000 leaves
// 0xF600; its upper ten bits 0x3D give D83D and its lower ten bits 0x200 give DE00. Hex digits are
// upper case, and the short forms cover only backspace, tab, line feed, form feed, carriage return
// and backslash.
TEST(JsonStreamWriterEscaping, EveryCharacterClass) {
  const EscapeCase cases[] = {
      {"empty", "", ""},
      {"safe punctuation", " !#$%()*,-./09:;=?@AZ[]^_az{|}~", " !#$%()*,-./09:;=?@AZ[]^_az{|}~"},
      {"quotation mark", "\"", "\\u0022"},
      {"ampersand", "&", "\\u0026"},
      {"apostrophe", "'", "\\u0027"},
      {"plus", "+", "\\u002B"},
      {"less-than", "<", "\\u003C"},
      {"greater-than", ">", "\\u003E"},
      {"backslash", "\\", "\\\\"},
      {"grave accent", "`", "\\u0060"},
      {"backspace", "\b", "\\b"},
      {"tab", "\t", "\\t"},
      {"line feed", "\n", "\\n"},
      {"form feed", "\f", "\\f"},
      {"carriage return", "\r", "\\r"},
      {"NUL", std::string(1, '\0'), "\\u0000"},
      {"SOH", "\x01", "\\u0001"},
      {"vertical tab", "\x0B", "\\u000B"},
      {"unit separator", "\x1F", "\\u001F"},
      {"DEL", "\x7F", "\\u007F"},
      {"two-byte UTF-8", "\xC3\xA9", "\\u00E9"},
      {"lowest two-byte", "\xC2\x80", "\\u0080"},
      {"three-byte UTF-8", "\xE2\x82\xAC", "\\u20AC"},
      {"valid replacement character", "\xEF\xBF\xBD", "\\uFFFD"},
      {"last BMP character", "\xEF\xBF\xBF", "\\uFFFF"},
      {"four-byte UTF-8", "\xF0\x9F\x98\x80", "\\uD83D\\uDE00"},
      {"first supplementary", "\xF0\x90\x80\x80", "\\uD800\\uDC00"},
      {"last code point", "\xF4\x8F\xBF\xBF", "\\uDBFF\\uDFFF"},
      {"lone continuation byte", "\x80", "\\uFFFD"},
      {"truncated three-byte at end", "AB\xE2\x82", "AB\\uFFFD"},
      {"truncated sequence keeps the next ASCII", "\xE2(x", "\\uFFFD(x"},
      {"overlong two-byte", "\xC0\xAF", "\\uFFFD\\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", "\\uFFFD\\uFFFD\\uFFFD"},
      {"beyond the last code point", "\xF4\x90\x80\x80", "\\uFFFD\\uFFFD\\uFFFD\\uFFFD"},
      {"invalid lead byte", "\xFF", "\\uFFFD"},
      {"mixed", "A&B \"C\"\r\n\xC3\xA9", "A\\u0026B \\u0022C\\u0022\\r\\n\\u00E9"},
      {"X12 separators", "ISA*00*^:~", "ISA*00*^:~"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quoted(c.input), "\"" + c.expected + "\"") << c.name;
  }
}

// Every ASCII byte on its own, against the rule stated independently.
TEST(JsonStreamWriterEscaping, EveryAsciiByte) {
  // The backslash is in this list but is decided by the switch before the list is searched,
  // because it has a short form.
  const std::string_view eight = "\"&'+<>\\`";
  for (int c = 0; c < 0x80; ++c) {
    std::string expected;
    switch (c) {
      case '\b': expected = "\\b"; break;
      case '\t': expected = "\\t"; break;
      case '\n': expected = "\\n"; break;
      case '\f': expected = "\\f"; break;
      case '\r': expected = "\\r"; break;
      case '\\': expected = "\\\\"; break;
      default:
        if (c >= 0x20 && c <= 0x7E && eight.find(char(c)) == std::string_view::npos) {
          expected = std::string(1, char(c));
        } else {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\u%04X", c);
          expected = hex;
        }
    }
    EXPECT_EQ(Quoted(std::string(1, char(c))), "\"" + expected + "\"") << "byte " << c;
  }
}

// The scan for the next byte to escape works in blocks, and short texts with
// overlapping loads; put one or two escapes at every offset of safe runs of
// every short length and of a long one.
TEST(JsonStreamWriterEscaping, EscapesAtEveryOffsetOfSafeRuns) {
  // A quotation mark, a grave accent, DEL, a control character, a two-byte character and a stray
  // byte: different reasons to stop the scan, with raw lengths of one and two bytes.
  const struct {
    std::string raw;
    std::string escaped;
  } specials[] = {{"\"", "\\u0022"}, {"`", "\\u0060"}, {"\x7F", "\\u007F"},
                  {"\x01", "\\u0001"}, {"\xC3\xA9", "\\u00E9"}, {"\x80", "\\uFFFD"}};
  std::vector<std::size_t> lengths;
  // With 0 to 40 and 70, there are 14897 pairs of offsets for each special.
  for (std::size_t n = 0; n <= 40; ++n) lengths.push_back(n);
  lengths.push_back(70);
  for (const auto& special : specials) {
    for (const std::size_t n : lengths) {
      const std::string run(n, 'K');
      EXPECT_EQ(Quoted(run), "\"" + run + "\"") << "length " << n;
      for (std::size_t a = 0; a <= n; ++a) {
        // Starting at b = a puts the two specials side by side as well.
        for (std::size_t b = a; b <= n; ++b) {
          std::string raw = run, escaped = run;
          // The later offset goes first, since an insertion at a would shift b. For n = 3, a = 1,
          // b = 2 the run KKK becomes KK"K and then K"K"K.
          raw.insert(b, special.raw);
          raw.insert(a, special.raw);
          escaped.insert(b, special.escaped);
          escaped.insert(a, special.escaped);
          // ASSERT ends the test at the first mismatch, where EXPECT could report thousands of
          // them.
          ASSERT_EQ(Quoted(raw), "\"" + escaped + "\"")
              << special.escaped << " at " << a << " and " << b << " of " << n;
        }
      }
    }
  }
  // Far beyond the lengths above and without an escape, so the whole text must come through in one
  // run.
  const std::string longRun(100000, 'A');
  EXPECT_EQ(Quoted(longRun), "\"" + longRun + "\"");
}

// The name holds an escaped ASCII character, a non-ASCII one and plain letters, so it passes
// through the same rules as a value.
TEST(JsonStreamWriterEscaping, NamesAreEscapedLikeValues) {
  ByteBuffer buffer;
  JsonStreamWriter writer(buffer);
  writer.WriteStartObject();
  writer.WriteString("a\"b<\xC3\xA9>", "v'");
  writer.WriteEndObject();
  EXPECT_EQ(buffer.View(), "{\"a\\u0022b\\u003C\\u00E9\\u003E\":\"v\\u0027\"}");
}

// A comma goes before an item or member that follows another one. None goes after an opening
// bracket, before a closing one or between a name and its value, and an empty container counts as
// an item for the one after it.
TEST(JsonStreamWriter, CommasInNestedObjectsAndArrays) {
  ByteBuffer buffer;
  JsonStreamWriter w(buffer);
  w.WriteStartArray();
  w.WriteStartObject();
  w.WriteString("a", "1");
  w.WriteStartObject("b");
  w.WriteNull("c");
  w.WriteStartArray("d");
  w.WriteEndArray();
  w.WriteEndObject();
  w.WriteStartArray("e");
  w.WriteStringValue("x");
  w.WriteStartObject();
  w.WriteEndObject();
  w.WriteStartArray();
  w.WriteNullValue();
  w.WriteNumberValue(7);
  w.WriteEndArray();
  w.WriteStringValue("");
  w.WriteEndArray();
  // A name written by itself is followed by its value in a separate call: the comma belongs before
  // "f" and not before the brace.
  w.WritePropertyName("f");
  w.WriteStartObject();
  w.WriteEndObject();
  w.WriteNumber("n", -5);
  w.WriteEndObject();
  w.WriteStartObject();
  w.WriteEndObject();
  w.WriteStartArray();
  w.WriteEndArray();
  w.WriteEndArray();
  EXPECT_EQ(buffer.View(),
            "[{\"a\":\"1\",\"b\":{\"c\":null,\"d\":[]},\"e\":[\"x\",{},[null,7],\"\"],"
            "\"f\":{},\"n\":-5},{},[]]");
}

// WriteString has its own path for texts that need no escape; it must give
// the same bytes as the name and the value written one after the other.
TEST(JsonStreamWriter, StringMemberEqualsNameThenValue) {
  // Long enough to go past the short lengths, and free of characters that need an escape.
  const std::string clean(40, 'n');
  const struct {
    std::string name, value;
  } cases[] = {
      {"a", "1"},           {"", ""},
      {clean, clean},       {"NameLast_03", "O'BRIEN"},
      {"a<b", "plain"},     {clean + "\xC3\xA9", "x"},
      {"x", clean + "\n"}, {"Date_04", "20240131"},
  };
  // The cases put the character that needs an escape in the name, in the value or in neither, so
  // both the path for clean texts and the other one are taken.
  for (const auto& c : cases) {
    // Once as the first member and once after another, as the comma before the name is part of
    // what WriteString writes.
    for (bool second : {false, true}) {
      ByteBuffer one, two;
      JsonStreamWriter w1(one), w2(two);
      w1.WriteStartObject();
      w2.WriteStartObject();
      if (second) {
        w1.WriteNull("p");
        w2.WriteNull("p");
      }
      w1.WriteString(c.name, c.value);
      w2.WritePropertyName(c.name);
      w2.WriteStringValue(c.value);
      w1.WriteNull("q");  // the comma after it
      w2.WriteNull("q");
      w1.WriteEndObject();
      w2.WriteEndObject();
      EXPECT_EQ(one.View(), two.View()) << c.name << " / " << c.value;
    }
  }
  ByteBuffer buffer;
  JsonStreamWriter w(buffer);
  w.WriteStartObject();
  w.WriteString("ST01", "837");
  w.WriteString("ST02", "0001");
  w.WriteEndObject();
  EXPECT_EQ(buffer.View(), "{\"ST01\":\"837\",\"ST02\":\"0001\"}");
}

// The smallest 64-bit value has no positive counterpart, so a conversion that simply negates would
// overflow on it.
TEST(JsonStreamWriter, NumbersArePlainDecimalIntegers) {
  const struct {
    std::int64_t value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {-1, "-1"},
      {std::numeric_limits<std::int32_t>::max(), "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    ByteBuffer buffer;
    JsonStreamWriter w(buffer);
    w.WriteStartObject();
    w.WriteNumber("n", c.value);
    // A second member shows that the comma is still owed after a number of full length.
    w.WriteNumber("m", c.value);
    w.WriteEndObject();
    EXPECT_EQ(buffer.View(), std::string("{\"n\":") + c.expected + ",\"m\":" + c.expected + "}");
  }
}

// Split mode: pieces are cut into their own buffer, and the main buffer goes
// on where it stopped, with no comma owed to what went into the piece.
TEST(JsonStreamWriter, RepointingForgetsNestingAndPendingComma) {
  ByteBuffer main, piece1, piece2;
  JsonStreamWriter w(main);
  w.WriteStartArray();
  w.WriteStartObject();
  w.WriteString("GS", "g");
  // The array is left open and empty while the writer goes off to the pieces.
  w.WriteStartArray("Transactions");

  // From here the bytes go to piece1, and the writer forgets that it stood inside an array in
  // main. What main holds is not touched.
  w.Reset(piece1);
  w.WriteStartObject();
  w.WriteString("ST", "1");
  w.WriteNull("Model");
  w.WriteEndObject();

  w.Reset(piece2);  // the next piece starts with its brace, no comma
  w.WriteStartObject();
  w.WriteString("ST", "2");
  w.WriteEndObject();

  // Back in main nothing is owed, so "]" follows "[" directly. Closing the array then makes "GE"
  // get its comma in the usual way.
  w.Reset(main);
  w.WriteEndArray();
  w.WriteString("GE", "e");
  w.WriteEndObject();
  w.WriteEndArray();

  EXPECT_EQ(main.View(), "[{\"GS\":\"g\",\"Transactions\":[],\"GE\":\"e\"}]");
  EXPECT_EQ(piece1.View(), "{\"ST\":\"1\",\"Model\":null}");
  EXPECT_EQ(piece2.View(), "{\"ST\":\"2\"}");
  EXPECT_EQ(&w.Buffer(), &main);
}

// Even without a change of buffer the comma is dropped, so the two strings touch and the text is
// not valid JSON. A caller that goes on in an array which already has items must write the comma
// itself.
TEST(JsonStreamWriter, ResetOnTheSameBufferDropsThePendingComma) {
  ByteBuffer buffer;
  JsonStreamWriter w(buffer);
  w.WriteStartArray();
  w.WriteStringValue("a");
  w.Reset(buffer);
  w.WriteStringValue("b");
  EXPECT_EQ(buffer.View(), "[\"a\"\"b\"");
}

// No structure checks: closing what was never opened writes the bracket and
// nothing worse happens.
TEST(JsonStreamWriter, UnbalancedEndsAreWrittenAsAsked) {
  // A closing bracket takes no comma before it but leaves one owed to what follows, hence the
  // comma before "x".
  ByteBuffer buffer;
  JsonStreamWriter w(buffer);
  w.WriteEndObject();
  w.WriteEndArray();
  w.WriteEndObject();
  w.WriteStringValue("x");
  EXPECT_EQ(buffer.View(), "}]},\"x\"");
}

// ---- random documents checked with a real JSON parser ----

struct Node {
  // Tells which of the fields below counts; the others keep their defaults.
  enum Kind { Str, Null, Num, Obj, Arr } kind = Null;
  std::string text;  // the string that was written
  std::int64_t number = 0;
  // A list in the order written and not a map, because random names can repeat, the empty one
  // above all.
  std::vector<std::pair<std::string, Node>> members;  // Obj
  std::vector<Node> items;                            // Arr
};

// Writes random values to a JsonStreamWriter and returns a Node tree of what was written. Value
// calls itself for containers, and String makes names and texts. The generator is started from the
// seed alone, so a seed gives the same document again with the same standard library.
class RandomDocument {
 public:
  explicit RandomDocument(std::uint32_t seed) : rng_(seed) {}

  std::string String() {
    std::string s;
    // One string in four may have up to 200 steps, the others up to 12. A step adds one character,
    // or none when it draws a stray byte and those are not allowed.
    const int length = Pick(0, 3) == 0 ? Pick(0, 200) : Pick(0, 12);
    for (int i = 0; i < length; ++i) {
      switch (Pick(0, 9)) {
        case 0: s += char(Pick(0, 0x7F)); break;  // any ASCII, controls included
        case 1: text::AppendUtf8(s, char32_t(Pick(0x80, 0x7FF))); break;
        case 2: {
          char32_t cp = char32_t(Pick(0x800, 0xFFFF));
          // Surrogates have no valid UTF-8 form, so a code point from that range is swapped for an
          // ordinary one; otherwise invalid text would slip in where it is switched off.
          if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0x4E2D;
          text::AppendUtf8(s, cp);
          break;
        }
        case 3: text::AppendUtf8(s, char32_t(Pick(0x10000, 0x10FFFF))); break;
        case 4:
          if (allowInvalid_) s += char(Pick(0x80, 0xFF));  // a stray byte: invalid UTF-8 mostly
          break;
        // The index runs from 0 to 7, one for each of the eight ASCII characters that need an
        // escape although they are printable.
        case 5: s += "\"&'+<>\\`"[Pick(0, 7)]; break;
        default: s += char(Pick(0x20, 0x7E)); break;
      }
    }
    return s;
  }

  Node Value(JsonStreamWriter& w, int depth) {
    Node node;
    // From depth 8 on only a string, null or a number can be drawn, which ends the recursion. The
    // root's items start at depth 1, so containers reach depth 7 at most.
    const int kind = depth >= 8 ? Pick(0, 2) : Pick(0, 4);
    switch (kind) {
      case 0:
        node.kind = Node::Str;
        node.text = String();
        w.WriteStringValue(node.text);
        break;
      case 1:
        node.kind = Node::Null;
        w.WriteNullValue();
        break;
      case 2:
        node.kind = Node::Num;
        // The generator gives 0 to 4294967295; taking off 2147483648 moves that to the full range
        // of a signed 32-bit integer.
        node.number = static_cast<std::int64_t>(rng_()) - (std::int64_t(1) << 31);
        w.WriteNumberValue(node.number);
        break;
      case 3: {
        node.kind = Node::Obj;
        w.WriteStartObject();
        const int count = Pick(0, 5);
        for (int i = 0; i < count; ++i) {
          std::string name = String();
          if (Pick(0, 2) == 0) {  // the one-call form of a string member
            Node member;
            member.kind = Node::Str;
            member.text = String();
            w.WriteString(name, member.text);
            node.members.emplace_back(std::move(name), std::move(member));
            continue;
          }
          // The name must be in the buffer before Value writes what belongs to it.
          w.WritePropertyName(name);
          // std::move alone does not empty the name; it is moved when the pair is built, after
          // Value has returned.
          node.members.emplace_back(std::move(name), Value(w, depth + 1));
        }
        w.WriteEndObject();
        break;
      }
      default: {
        node.kind = Node::Arr;
        w.WriteStartArray();
        const int count = Pick(0, 5);
        for (int i = 0; i < count; ++i) node.items.push_back(Value(w, depth + 1));
        w.WriteEndArray();
        break;
      }
    }
    return node;
  }

  void AllowInvalid(bool allow) { allowInvalid_ = allow; }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  std::mt19937 rng_;
  bool allowInvalid_ = false;
};

// What a reader decodes from the written string: invalid UTF-8 became U+FFFD.
std::string Decoded(std::string_view text) {
  std::string out;
  // There is no step in the loop head: DecodeUtf8 moves i past what it has read.
  for (std::size_t i = 0; i < text.size();) text::AppendUtf8(out, text::DecodeUtf8(text, i));
  return out;
}

// Returns void because ASSERT needs that. A failed ASSERT leaves just this call, so the callers
// further up go on, and the test looks for failures itself.
void ExpectSame(simdjson::dom::element e, const Node& n, const std::string& path) {
  switch (n.kind) {
    case Node::Str:
      ASSERT_TRUE(e.is_string()) << path;
      EXPECT_EQ(std::string(e.get_string().value()), Decoded(n.text)) << path;
      break;
    case Node::Null:
      EXPECT_TRUE(e.is_null()) << path;
      break;
    case Node::Num:
      ASSERT_TRUE(e.is_int64()) << path;
      EXPECT_EQ(e.get_int64().value(), n.number) << path;
      break;
    case Node::Obj: {
      ASSERT_TRUE(e.is_object()) << path;
      std::size_t i = 0;
      // A local keeps the object alive: value() of a temporary result dangles.
      const simdjson::dom::object object = e.get_object().value();
      for (auto field : object) {
        // Stops before reading past the recorded members when the parsed object has more; the
        // comparison after the loop catches one that has fewer.
        ASSERT_LT(i, n.members.size()) << path;
        // Members are matched by position, as a lookup by name would find the wrong one where a
        // name repeats.
        EXPECT_EQ(std::string_view(field.key), Decoded(n.members[i].first)) << path;
        // The path is made of indexes, since the names may hold control characters.
        ExpectSame(field.value, n.members[i].second, path + "/" + std::to_string(i));
        ++i;
      }
      EXPECT_EQ(i, n.members.size()) << path;
      break;
    }
    case Node::Arr: {
      ASSERT_TRUE(e.is_array()) << path;
      std::size_t i = 0;
      const simdjson::dom::array array = e.get_array().value();
      for (auto item : array) {
        ASSERT_LT(i, n.items.size()) << path;
        ExpectSame(item, n.items[i], path + "[" + std::to_string(i) + "]");
        ++i;
      }
      EXPECT_EQ(i, n.items.size()) << path;
      break;
    }
  }
}

TEST(JsonStreamWriter, RandomDocumentsAreValidJsonWithTheirStrings) {
  simdjson::dom::parser parser;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    RandomDocument doc(seed);
    // Every third seed may put in stray bytes, which makes 100 of the 300 documents.
    doc.AllowInvalid(seed % 3 == 0);
    ByteBuffer buffer;
    JsonStreamWriter w(buffer);
    // The root is a container, as every document of the library is.
    w.WriteStartArray();
    Node root;
    root.kind = Node::Arr;
    for (int i = 0; i < 4; ++i) root.items.push_back(doc.Value(w, 1));
    w.WriteEndArray();

    // Every character outside printable ASCII, and every one of the eight,
    // is escaped, so the document is plain ASCII without those characters.
    for (unsigned char c : buffer.View()) {
      ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << "seed " << seed << " raw byte " << int(c);
      // Six of the eight are searched for. The quotation mark and the backslash must appear raw,
      // as delimiters and at the start of escapes.
      ASSERT_EQ(std::string_view("&'+<>`").find(char(c)), std::string_view::npos)
          << "seed " << seed << " raw " << char(c);
    }
    const simdjson::padded_string json(buffer.View());
    simdjson::dom::element parsed;
    const auto error = parser.parse(json).get(parsed);
    ASSERT_EQ(error, simdjson::SUCCESS) << "seed " << seed << ": " << buffer.View();
    ExpectSame(parsed, root, "seed " + std::to_string(seed));
    // A failure inside ExpectSame does not end this test, so the loop stops here and keeps the
    // report to one seed.
    if (HasFatalFailure() || HasNonfatalFailure()) break;
  }
}

}  // namespace
}  // namespace x12

namespace x12 {
namespace {

// Member names and values of every short length go through the copying
// that avoids a call of memcpy: each is written whole, nothing past it is
// read (the texts sit in blocks of exactly their size) or written.
TEST(JsonStreamWriterMembers, NamesAndValuesOfEveryShortLengthAreCopiedExactly) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t nameLength = 0; nameLength <= 40; ++nameLength)
    for (std::size_t valueLength = 0; valueLength <= 40; valueLength += 3) {
      // The value starts ten characters further on, so bytes copied from the wrong text show up.
      // Its last position, 48, is still inside the 62 characters.
      const std::string name = alphabet.substr(0, nameLength), value = alphabet.substr(10, valueLength);
      const auto exactName = std::make_unique<char[]>(nameLength + 1);
      const auto exactValue = std::make_unique<char[]>(valueLength + 1);
      std::copy(name.begin(), name.end(), exactName.get());
      std::copy(value.begin(), value.end(), exactValue.get());
      const std::string_view n(exactName.get(), nameLength), v(exactValue.get(), valueLength);
      ByteBuffer buffer;
      JsonStreamWriter writer(buffer);
      writer.WriteStartObject();
      writer.WriteString(n, v);
      // WritePlainNameString is meant for names that need no escape, so that is made sure of
      // before the call.
      ASSERT_FALSE(JsonStreamWriter::NeedsEscape(n));
      // The same member again by the other way; both must give equal bytes, with one comma between
      // them.
      writer.WritePlainNameString(n, v);
      writer.WriteEndObject();
      const std::string member = "\"" + name + "\":\"" + value + "\"";
      ASSERT_EQ(buffer.ToString(), "{" + member + "," + member + "}") << nameLength << " " << valueLength;
    }
}

// Plain refers to the name alone: the value is still searched and escaped.
TEST(JsonStreamWriterMembers, APlainNameWithAValueThatNeedsEscapesIsEscaped) {
  ByteBuffer buffer;
  JsonStreamWriter writer(buffer);
  // No object is opened first. The writer does not mind, and the member stands alone without
  // braces or a comma.
  writer.WritePlainNameString("Name_1", "A\"B");
  EXPECT_EQ(buffer.ToString(), R"("Name_1":"A\u0022B")");
  // One of the eight ASCII characters is enough to need an escape, and so is a character outside
  // ASCII; an empty name needs none.
  EXPECT_TRUE(JsonStreamWriter::NeedsEscape("N<1"));
  EXPECT_TRUE(JsonStreamWriter::NeedsEscape("\xC3\xA9"));
  EXPECT_FALSE(JsonStreamWriter::NeedsEscape(""));
}

}  // namespace
}  // namespace x12
