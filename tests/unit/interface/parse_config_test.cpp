/*
 * Checks the step after binding, where a configuration becomes the options that reading and
 * acknowledgement use. ToReadOptions replaces out-of-range numbers by defaults, treats empty texts
 * as not given and compiles the regex into a syntax test, while ToAckOptions carries four flags
 * over. Most tests build the configuration directly; the last one starts from JSON and runs
 * Deserialize and then the conversion. A pattern the engine refuses is therefore reported by the
 * conversion, not by the binding.
 */
#include "interface/parse_config.h"

#include <gtest/gtest.h>

#include <string>

#include "interface/parse_config_context.h"
#include "model/failures.h"
#include "validation/regex_syntax.h"
#include "validation/validate_options.h"

namespace x12 {
namespace {

TEST(ValidateConfig, LevelsAndLimitsOutOfRangeKeepTheDefaults) {
  struct Case {
    std::int32_t snipLevel, maxErrors;
    std::int32_t expectedLevel, expectedLimit;
  };
  // Levels 1 to 4 are kept and others become 2; limits above 0 are kept and others become 100.
  // Each field is judged by itself: {-1, 1} falls back to level 2 but keeps its limit of 1.
  const Case cases[] = {
      {0, 0, 2, 100},  {5, -5, 2, 100}, {-1, 1, 2, 1},  {1, 100000, 1, 100000},
      {3, 2147483647, 3, 2147483647},   {4, -2147483648, 4, 100},
  };
  for (const auto& c : cases) {
    const ValidateConfig config{.SnipLevel = c.snipLevel, .MaxErrors = c.maxErrors};
    const ReadOptions read = config.ToReadOptions();
    ASSERT_TRUE(read.ValidatorOptions);
    EXPECT_EQ(read.ValidatorOptions->SnipLevel, c.expectedLevel) << c.snipLevel;
    EXPECT_EQ(read.ValidatorOptions->MaxErrors, c.expectedLimit) << c.maxErrors;
  }
}

TEST(ValidateConfig, CopiesFormatsSwitchesAndBuildsTheSyntaxTest) {
  // The two switches have different values, so a mix-up between them would show; the swapped
  // configuration further down tries the opposite pair. "mmHH" is an unusual order that must
  // arrive unchanged.
  const ValidateConfig config{.Regex = "^[A-Z]+$", .DateFormat = "ddMMyyyy", .TimeFormat = "mmHH",
                              .SkipSeqCount = true, .SkipHlSeq = false};
  const ReadOptions read = config.ToReadOptions();
  const ValidateOptions& v = *read.ValidatorOptions;
  EXPECT_EQ(v.DateFormat, "ddMMyyyy");
  EXPECT_EQ(v.TimeFormat, "mmHH");
  EXPECT_TRUE(v.SkipSeqCount);
  EXPECT_FALSE(v.SkipHlSeq);
  ASSERT_TRUE(v.SyntaxSet);
  EXPECT_TRUE(v.SyntaxSet->IsValid("ABC"));
  // The pattern has to cover the whole text: the lower-case b in the middle is enough to refuse
  // it.
  EXPECT_FALSE(v.SyntaxSet->IsValid("AbC"));
  EXPECT_EQ(v.DecimalMark, U'.');
  // Left for the callers.
  EXPECT_FALSE(v.AckOptions.Gen997 || v.AckOptions.Ak901P || v.AckOptions.GenForValid || v.AckOptions.SupressTa1);
  EXPECT_FALSE(read.Split.has_value());
  EXPECT_FALSE(read.PresetSeparators.has_value());
  EXPECT_EQ(read.BufferSize, 1024);

  const ValidateConfig swapped{.SkipSeqCount = false, .SkipHlSeq = true};
  EXPECT_FALSE(swapped.ToReadOptions().ValidatorOptions->SkipSeqCount);
  EXPECT_TRUE(swapped.ToReadOptions().ValidatorOptions->SkipHlSeq);
}

TEST(ValidateConfig, EmptyTextsSetNothing) {
  // These fields are present but empty, unlike the absent ones of ValidateConfig{}; after the
  // conversion both give the same unset options.
  const ValidateConfig config{.Regex = "", .DateFormat = "", .TimeFormat = ""};
  const ReadOptions read = config.ToReadOptions();
  const ValidateOptions& v = *read.ValidatorOptions;
  EXPECT_FALSE(v.SyntaxSet);
  EXPECT_FALSE(v.DateFormat.has_value());
  EXPECT_FALSE(v.TimeFormat.has_value());
  const ReadOptions plain = ValidateConfig{}.ToReadOptions();
  const ValidateOptions& defaults = *plain.ValidatorOptions;
  EXPECT_FALSE(defaults.SyntaxSet);
  EXPECT_EQ(defaults.SnipLevel, 2);
  EXPECT_EQ(defaults.MaxErrors, 100);
}

TEST(ValidateConfig, ARegexTheEngineRefusesFailsTheConversion) {
  // The group is never closed. Setting the field checks nothing; the pattern is first compiled in
  // ToReadOptions.
  const ValidateConfig config{.Regex = "([A-Z]"};
  EXPECT_THROW(config.ToReadOptions(), RegexPatternError);
}

TEST(AckConfig, EachFlagReachesItsOwnOption) {
  struct Case {
    AckConfig config;
    AckOptions expected;
  };
  // Setting one flag at a time exposes a flag copied to the wrong option, which the rows with all
  // or none set cannot do.
  const Case cases[] = {
      {{}, {}},
      {{.Gen997 = true}, {.Gen997 = true}},
      {{.Ak901P = true}, {.Ak901P = true}},
      {{.GenForValid = true}, {.GenForValid = true}},
      {{.SupressTa1 = true}, {.SupressTa1 = true}},
      {{true, true, true, true}, {true, true, true, true}},
  };
  for (const auto& c : cases) {
    const AckOptions options = c.config.ToAckOptions();
    EXPECT_EQ(options.Gen997, c.expected.Gen997);
    EXPECT_EQ(options.Ak901P, c.expected.Ak901P);
    EXPECT_EQ(options.GenForValid, c.expected.GenForValid);
    EXPECT_EQ(options.SupressTa1, c.expected.SupressTa1);
  }
}

TEST(ParseConfig, DocumentToOptions) {
  struct Case {
    const char* json;
    std::int32_t level, limit;
    bool syntax;
  };
  // The third case gives the same result as the empty object: 5 and 0 are out of range and the
  // empty regex counts as none, so nothing in it has an effect.
  const Case cases[] = {
      {R"({"validate":{}})", 2, 100, false},
      {R"({"VALIDATE":{"MAX_ERRORS":1,"SNIP_LEVEL":3}})", 3, 1, false},
      {R"({"validate":{"snip_level":5,"max_errors":0,"regex":""}})", 2, 100, false},
      {R"({"validate":{"regex":"^[0-9]+$"}})", 2, 100, true},
  };
  for (const auto& c : cases) {
    const auto config = ParseConfigContext::Deserialize(c.json);
    ASSERT_TRUE(config && config->Validate) << c.json;
    const ReadOptions read = config->Validate->ToReadOptions();
    EXPECT_EQ(read.ValidatorOptions->SnipLevel, c.level) << c.json;
    EXPECT_EQ(read.ValidatorOptions->MaxErrors, c.limit) << c.json;
    EXPECT_EQ(static_cast<bool>(read.ValidatorOptions->SyntaxSet), c.syntax) << c.json;
  }
  // The broken pattern is an ordinary string to the JSON reader, so binding succeeds and only the
  // conversion throws.
  const auto bad = ParseConfigContext::Deserialize(R"({"validate":{"regex":"(("}})");
  ASSERT_TRUE(bad && bad->Validate);
  EXPECT_THROW(bad->Validate->ToReadOptions(), RegexPatternError);
}

}  // namespace
}  // namespace x12
