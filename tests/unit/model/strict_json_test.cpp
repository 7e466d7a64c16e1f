/*
 * Pins two limits of the JSON parser: how deep containers may nest, and what counts as one strict
 * document. Depth cases are built by Nested; the other inputs are written out. A refusal must
 * arrive as JsonError, and a parser that has read one document must read the next one unaffected.
 */
#include "model/strict_json.h"

#include <gtest/gtest.h>

#include <string>

#include "model/failures.h"

namespace x12 {
namespace {

// Arrays and objects in turn around the innermost value; an empty innermost
// value leaves the innermost container empty.
std::string Nested(int containers, const std::string& innermost) {
  std::string json;
  // Even levels are arrays and odd levels objects: Nested(2, "1") gives [{"k":1}] and Nested(2,
  // "") gives [{}]. The last object drops its key when nothing follows, because {"k":} would be
  // refused for its syntax and not for its depth.
  for (int i = 0; i < containers; ++i) json += i % 2 ? (innermost.empty() && i == containers - 1 ? "{" : "{\"k\":") : "[";
  json += innermost;
  for (int i = containers - 1; i >= 0; --i) json += i % 2 ? "}" : "]";
  return json;
}

TEST(StrictJsonParser, NestingIsCountedInContainers) {
  struct Case {
    int containers;
    std::string innermost;
    bool accepted;
  };
  // Only containers count, not the scalar inside: 64 around "1" pass, while 64 around "[]" make 65
  // and fail.
  const Case cases[] = {
      {64, "1", true},   {64, "", true},    {64, "[]", false}, {65, "1", false},
      {65, "", false},   {1, "", true},     {200, "", false},
  };
  for (const auto& c : cases) {
    StrictJsonParser parser;
    const std::string json = Nested(c.containers, c.innermost);
    if (c.accepted)
      EXPECT_NO_THROW(parser.Parse(json)) << c.containers << " " << c.innermost;
    else
      EXPECT_THROW(parser.Parse(json), JsonError) << c.containers << " " << c.innermost;
  }
}

TEST(StrictJsonParser, RefusesWhatIsNotOneStrictDocument) {
  const char* refused[] = {"", " ", "\xEF\xBB\xBF{}", "{} {}", "[1,]", "{\"a\":1,}", "// c\n{}",
                           "/* c */{}", "{'a':1}", "[01]", "nul", "\"\\x\""};
  for (const char* json : refused) {
    StrictJsonParser parser;
    EXPECT_THROW(parser.Parse(json), JsonError) << json;
  }
  StrictJsonParser parser;
  // A default string_view has a null data pointer, unlike the empty literal above.
  EXPECT_THROW(parser.Parse(std::string_view()), JsonError);
  EXPECT_TRUE(parser.Parse(" null \n").is_null());
  // A deep document first, then an ordinary one on the same parser.
  EXPECT_NO_THROW(parser.Parse(Nested(64, "1")));
  // The 64 levels of the previous document must not count against this one.
  EXPECT_EQ(parser.Parse("[7]").at(0).get_int64().value(), 7);
}

}  // namespace
}  // namespace x12
