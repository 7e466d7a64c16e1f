/*
 * Checks how a JSON map of model files is bound, searched and read. Deserialize turns the JSON
 * into a TemplateResolver, whose GetFormat picks an entry by message and version or model, and the
 * entry then reads its file. The outcomes are kept apart: no matching entry gives nullopt, bad
 * JSON throws JsonError, a broken entry throws ModelException, and a path that exists but cannot
 * be read throws a plain std::runtime_error. Tests that need files share a fixture with a fresh
 * temporary folder; some go through the whole resolver, others call GetFormat on a single entry.
 */
#include "model/template_resolver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <typeinfo>

#include "model/failures.h"
#include "model/template_resolver_context.h"

namespace x12 {
namespace {

namespace fs = std::filesystem;

// A folder of model files that lives for one test.
class ModelFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so the pattern has to be a writable string, and
    // afterwards it holds the name of the folder that was created.
    std::string pattern = (fs::temp_directory_path() / "x12-models-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Returns the full path of the written file. Parent folders are made first because an ofstream
  // does not create them, which lets names such as "sub/m.json" work. The stream is a temporary,
  // so the file is flushed and closed before the path is returned.
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = fs::path(dir_) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  TemplateResolver Bind(const std::string& json) {
    auto resolver = TemplateResolverContext::Deserialize(json);
    EXPECT_TRUE(resolver.has_value());
    // A failed bind has already been recorded above; the empty resolver lets the test run on
    // without dereferencing nullopt.
    return resolver ? std::move(*resolver) : TemplateResolver{};
  }
  // A map JSON whose entries all point into the folder.
  std::string Entry(const std::string& name, int type = 1) {
    // Name and folder go into the JSON without escaping, so neither may contain a quote or a
    // backslash.
    return R"({"type":)" + std::to_string(type) + R"(,"name":")" + name + R"(","location":")" + dir_ + R"("})";
  }

  std::string dir_;
};

TEST_F(ModelFolder, FindsEntriesByMessageAndVersionOrModelIgnoringCase) {
  Write("a.json", "A");
  Write("b.json", "B");
  Write("m.json", "M");
  // The keys have the form message:version or message:model, and the member names are in mixed
  // case on purpose.
  const TemplateResolver resolver = Bind(R"({"Default":"key","MAPS":{"837:005010X222A1":)" + Entry("a.json") +
                                         R"(,"837:MyModel":)" + Entry("m.json") + R"(,"850:004010":)" +
                                         Entry("b.json") + "}}");
  EXPECT_EQ(resolver.Default, "key");
  struct Case {
    std::string version, message, model;
    std::optional<std::string> bytes;
  };
  // A model name, once given, is the only thing looked up: "Other" finds nothing although
  // 837:005010X222A1 is in the map. An empty version with an empty model finds nothing either.
  const Case cases[] = {
      {"005010X222A1", "837", "", "A"},
      {"005010x222a1", "837", "", "A"},
      {"005010X222A1", "837", "mymodel", "M"},  // the model name wins over the version
      {"005010X222A1", "837", "Other", std::nullopt},
      {"004010", "850", "", "B"},
      {"004010", "810", "", std::nullopt},
      {"", "837", "", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resolver.GetFormat("X12", c.version, c.message, c.model), c.bytes) << c.message << ":" << c.version;
}

TEST_F(ModelFolder, KeysAreStoredLowerCasedAndALaterDuplicateReplaces) {
  Write("first.json", "1");
  Write("second.json", "2");
  Write("third.json", "3");
  // Four entries shrink to two. 837:ABC and 837:abc are the same key once lower-cased, and 850:X
  // is there twice; in both pairs the later file wins, hence "2" and "3" below.
  const TemplateResolver resolver =
      Bind(R"({"maps":{"837:ABC":)" + Entry("first.json") + R"(,"837:abc":)" + Entry("second.json") +
           R"(,"850:X":)" + Entry("first.json") + R"(,"850:X":)" + Entry("third.json") + "}}");
  ASSERT_TRUE(resolver.Maps.has_value());
  EXPECT_EQ(resolver.Maps->size(), 2u);
  // The map finds keys in any case, so a lookup could not show how they are stored; this looks at
  // the stored text itself.
  for (const auto& [key, entry] : *resolver.Maps) EXPECT_EQ(key, text::ToLowerInvariant(key));
  EXPECT_EQ(resolver.GetFormat("X12", "abc", "837", ""), "2");
  EXPECT_EQ(resolver.GetFormat("X12", "x", "850", ""), "3");
}

TEST(TemplateResolver, ToLowerKeysLowerCasesBeyondAscii) {
  TemplateMaps maps;
  maps.emplace("837:\xC3\x89TAT", TemplateMap{1, "n", "l"});  // "ÉTAT"
  const TemplateMaps lowered = TemplateResolver::ToLowerKeys(maps);
  ASSERT_EQ(lowered.size(), 1u);
  // The capital \xC3\x89 becomes \xC3\xA9, so the mapping has to work on characters and not on
  // single bytes.
  EXPECT_EQ(lowered.begin()->first, "837:\xC3\xA9tat");
  EXPECT_EQ(lowered.count("837:\xC3\x89tAt"), 1u);  // found ignoring case
}

TEST_F(ModelFolder, NullEntriesAndMissingMapsGiveNothing) {
  Write("a.json", "A");
  struct Case {
    std::string json;
    bool has_maps;
  };
  // A null entry still leaves a map behind, while a null or absent "maps" leaves none. The lookup
  // gives nullopt in each case and does not throw.
  const Case cases[] = {
      {R"({"maps":{"837:1":null}})", true},
      {R"({"maps":{"837:1":)" + Entry("a.json") + R"(,"837:1":null}})", true},  // a later null replaces
      {R"({"maps":null})", false},
      {R"({"default":"k"})", false},
      {R"({})", false},
  };
  for (const auto& c : cases) {
    const TemplateResolver resolver = Bind(c.json);
    EXPECT_EQ(resolver.Maps.has_value(), c.has_maps) << c.json;
    EXPECT_EQ(resolver.GetFormat("X12", "1", "837", ""), std::nullopt) << c.json;
  }
}

TEST(TemplateResolverContext, BindsMembersIgnoringCaseAndSkipsOthers) {
  // "DEFAULT" and "default" name the same member, so the later value stays. Unknown members may
  // hold any valid JSON, at the top level as well as inside an entry.
  const auto resolver = TemplateResolverContext::Deserialize(
      R"({"other":[1,{"x":[null,true]}],"DEFAULT":"first","default":"second",)"
      R"("Maps":{"k:1":{"TYPE":7,"Name":"n","LOCATION":null,"extra":{}}}})");
  ASSERT_TRUE(resolver.has_value());
  EXPECT_EQ(resolver->Default, "second");
  const auto& entry = resolver->Maps->at("k:1");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->Type, 7);
  EXPECT_EQ(entry->Name, "n");
  EXPECT_EQ(entry->Location, std::nullopt);

  // An absent type binds as 0, which GetFormat refuses as unsupported; binding itself does not
  // complain.
  const auto defaults = TemplateResolverContext::Deserialize(R"({"default":null,"maps":{"k:1":{}}})");
  EXPECT_EQ(defaults->Default, std::nullopt);
  EXPECT_EQ(defaults->Maps->at("k:1")->Type, 0);

  // Both ends of the 32-bit range are accepted; one step further on either side is refused in the
  // next test.
  const auto limits = TemplateResolverContext::Deserialize(R"({"maps":{"a:1":{"type":-2147483648},"b:1":{"type":2147483647}}})");
  EXPECT_EQ(limits->Maps->at("a:1")->Type, INT32_MIN);
  EXPECT_EQ(limits->Maps->at("b:1")->Type, INT32_MAX);

  // The document null is valid JSON and gives no resolver, in contrast to an empty text, which
  // throws.
  EXPECT_EQ(TemplateResolverContext::Deserialize("null"), std::nullopt);
  EXPECT_EQ(TemplateResolverContext::Deserialize(" \n null \t"), std::nullopt);
}

TEST(TemplateResolverContext, RefusesMalformedJsonAndWrongTypes) {
  // The type has to be written as an integer in the 32-bit range: 1.0 and 1e0 are refused although
  // their value is whole, and so is null, which name and location do accept. The last case puts 70
  // nested arrays under an unknown member, so skipping a member does not exempt it from the depth
  // limit.
  const std::string cases[] = {
      R"({"maps":{"837:1":{"type":"1"}}})",
      R"({"maps":{"837:1":{"type":1.0}}})",
      R"({"maps":{"837:1":{"type":1e0}}})",
      R"({"maps":{"837:1":{"type":2147483648}}})",
      R"({"maps":{"837:1":{"type":-2147483649}}})",
      R"({"maps":{"837:1":{"type":18446744073709551615}}})",
      R"({"maps":{"837:1":{"type":true}}})",
      R"({"maps":{"837:1":{"type":null}}})",
      R"({"maps":{"837:1":{"name":5}}})",
      R"({"maps":{"837:1":{"location":["x"]}}})",
      R"({"maps":{"837:1":"file.json"}})",
      R"({"maps":[]})",
      R"({"default":5})",
      R"({"Default":{}})",
      R"([])",
      R"("text")",
      R"(1)",
      "\xEF\xBB\xBF{}",
      R"({/* note */})",
      R"({"default":"k",})",
      R"({} x)",
      R"({}{})",
      R"({"default":"k")",
      "",
      "   ",
      "{\"default\":\"\xFF\"}",
      R"({"other":)" + std::string(70, '[') + std::string(70, ']') + "}",
  };
  for (const auto& json : cases) {
    try {
      // Only JsonError is caught here, so an exception of an unrelated type fails the test.
      TemplateResolverContext::Deserialize(json);
      ADD_FAILURE() << "bound: " << json;
    } catch (const JsonError& e) {
      EXPECT_STRNE(e.what(), "") << json;
    }
  }
}

TEST_F(ModelFolder, BrokenEntriesFailInOrderWithTheirTexts) {
  const std::string existing = Write("m.json", "{}");
  fs::create_directories(fs::path(dir_) / "folder");
  struct Case {
    TemplateMap entry;
    std::string text;
  };
  // The checks run in a fixed order: name, location, existence of the path, then type. A type 2
  // entry with a missing file therefore reports the path, and type -7 on an existing folder gets
  // as far as the type. A trailing slash on the location is not doubled, and a rooted name
  // replaces the location altogether.
  const Case cases[] = {
      {{1, std::nullopt, dir_}, "Model file name  is missing."},
      {{1, "", dir_}, "Model file name  is missing."},
      {{1, std::nullopt, std::nullopt}, "Model file name  is missing."},  // the name is checked first
      {{1, "m.json", std::nullopt}, "Model file location  is missing."},
      {{1, "m.json", ""}, "Model file location  is missing."},
      {{1, "none.json", dir_}, "Could not find a part of the path '" + dir_ + "/none.json'."},
      {{1, "none.json", dir_ + "/"}, "Could not find a part of the path '" + dir_ + "/none.json'."},
      {{1, "sub/none.json", dir_}, "Could not find a part of the path '" + dir_ + "/sub/none.json'."},
      {{1, dir_ + "/none.json", "/elsewhere"}, "Could not find a part of the path '" + dir_ + "/none.json'."},
      {{2, "none.json", dir_}, "Could not find a part of the path '" + dir_ + "/none.json'."},  // path before type
      // An embedded NUL names no file, not the shorter name before it; the
      // text of a failure ends at the NUL.
      {{1, std::string("m.json\0x", 8), dir_}, "Could not find a part of the path '" + dir_ + "/m.json"},
      {{2, "m.json", dir_}, "Map type 2 is not supported."},
      {{0, "m.json", dir_}, "Map type 0 is not supported."},
      {{-7, "folder", dir_}, "Map type -7 is not supported."},
  };
  for (const auto& c : cases) {
    try {
      c.entry.GetFormat();
      ADD_FAILURE() << "no failure for " << c.text;
    } catch (const ModelException& e) {
      EXPECT_EQ(e.what(), c.text);
    }
  }
}

TEST_F(ModelFolder, ReadsTheJoinedPathOrARootedNameAlone) {
  const std::string nested = Write("sub/m.json", "nested");
  Write("empty.json", "");
  // Large enough to show that a long file comes back whole and not just its first block.
  const std::string large(300000, 'x');
  Write("large.json", large);
  struct Case {
    std::string name, location, bytes;
  };
  const Case cases[] = {
      {"sub/m.json", dir_, "nested"},
      {"m.json", dir_ + "/sub/", "nested"},
      {nested, "/no/such/folder", "nested"},  // rooted: the location is only required to be there
      {"empty.json", dir_, ""},
      {"large.json", dir_, large},
  };
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  for (const auto& c : cases) EXPECT_EQ((TemplateMap{1, c.name, c.location}.GetFormat()), c.bytes) << c.name;
}

TEST_F(ModelFolder, AFolderAtThePathIsAGeneralFailure) {
  fs::create_directories(fs::path(dir_) / "folder");
  try {
    // The folder exists and type 1 is supported, so both checks pass and the failure comes from
    // the read itself.
    TemplateMap{1, "folder", dir_}.GetFormat();
    FAIL() << "a folder was read";
  } catch (const ModelException& e) {
    FAIL() << "a read failure became a map failure: " << e.what();
  } catch (const std::runtime_error& e) {
    // Compares the dynamic type, so a class derived from std::runtime_error does not pass.
    EXPECT_EQ(typeid(e), typeid(std::runtime_error));
    EXPECT_EQ(std::string(e.what()), "Access to the path '" + dir_ + "/folder' is denied.");
  }
}

TEST_F(ModelFolder, AnUnreadableFileIsAGeneralFailure) {
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  const std::string locked = Write("locked.json", "{}");
  // Removing a file needs rights on its folder and not on the file, so TearDown can still clean
  // up.
  fs::permissions(locked, fs::perms::none);
  try {
    TemplateMap{1, "locked.json", dir_}.GetFormat();
    FAIL() << "an unreadable file was read";
  } catch (const ModelException& e) {
    FAIL() << "a read failure became a map failure: " << e.what();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Access to the path '" + locked + "' is denied.");
  }
}

TEST_F(ModelFolder, ResolverPassesEntryFailuresOn) {
  // An entry that is present but broken throws, unlike a null entry, which counts as not found.
  const TemplateResolver resolver = Bind(R"({"maps":{"837:1":{"type":1,"name":"","location":"x"}}})");
  EXPECT_THROW(resolver.GetFormat("X12", "1", "837", ""), ModelException);
}

}  // namespace
}  // namespace x12
