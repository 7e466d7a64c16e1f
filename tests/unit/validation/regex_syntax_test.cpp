/*
 * Pins down how RegexSyntax judges values: a search rather than a full match, over characters
 * rather than bytes, with distinct exceptions for a missing pattern, a malformed one and a match
 * that runs too long. ElementValidator is run with the same class, so that a timeout is seen to
 * pass through it as an exception instead of a result code. The last tests cover long inputs and
 * one const object shared by threads.
 */
#include "validation/regex_syntax.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "model/failures.h"
#include "validation/element_validator.h"

namespace x12 {
namespace {

TEST(RegexSyntax, SearchesAnywhereUnlessThePatternAnchors) {
  struct Case {
    const char* pattern;
    // A std::string can carry an embedded NUL; the row with "A\0B" passes the length 3, since the
    // bare literal would end after "A".
    std::string value;
    bool valid;
  };
  const Case cases[] = {
      {"[0-9]", "AB1", true},
      {"[0-9]", "ABC", false},
      {"^[0-9]", "AB1", false},
      {"^[A-Z0-9 ]*$", "AB 1", true},
      {"^[A-Z0-9 ]*$", "AB-1", false},
      {"^.*$", "caf\u00E9", false},    // any character above U+007F fails
      {"^.*$", "A\xFF", false},         // so does invalid UTF-8
      {"^.*$", std::string("A\0B", 3), true},
      {"a|b", "xxb", true},
      {"(?i)^abc$", "ABC", true},
      {"^[^\\x{80}-\\x{ff}]+$", "plain", true},
  };
  for (const auto& c : cases) EXPECT_EQ(RegexSyntax(c.pattern).IsValid(c.value), c.valid) << c.pattern << " " << c.value;
}

TEST(RegexSyntax, RefusesMissingAndMalformedPatterns) {
  try {
    RegexSyntax syntax("");
    FAIL() << "an empty pattern was accepted";
  } catch (const ArgumentError& e) {
    EXPECT_EQ(e.Name(), "validSymbols");
  }
  // FAIL returns from the test, so the first pattern wrongly accepted also skips the ones after it
  // and the offset check below.
  for (const char* pattern : {"(", "[a-", "a{2,1}", "(?<n>a)(?<n>b)", "\\"}) {
    try {
      RegexSyntax syntax(pattern);
      FAIL() << pattern << " was accepted";
    } catch (const RegexPatternError& e) {
      EXPECT_NE(std::string(e.what()), "") << pattern;
    }
  }
  try {
    RegexSyntax syntax("(ab");
    FAIL() << "(ab was accepted";
  } catch (const RegexPatternError& e) {
    EXPECT_EQ(std::string(e.what()), "missing closing parenthesis");
    // Offset 3 is the length of "(ab": the error is reported at the end of the pattern, where the
    // parenthesis was still due.
    EXPECT_EQ(e.Offset(), 3u);
  }
}

TEST(RegexSyntax, CatastrophicBacktrackingEndsQuicklyWithTheTimeoutFailure) {
  const RegexSyntax syntax("^(a+)+$");
  // The "!" keeps $ from matching, and 40 letters can be split into a+ groups in 2^39 ways, which
  // plain backtracking would try in turn.
  const std::string value = std::string(40, 'a') + "!";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(syntax.IsValid(value), RegexMatchTimeoutError);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_LT(elapsed, std::chrono::milliseconds(1500));

  // The alphanumeric check lets it through: it is not a verdict on the value.
  ValidateOptions options;
  options.SyntaxSet = std::make_shared<const RegexSyntax>("(a|aa)+$");
  EXPECT_THROW(ElementValidator::ValidateAN(std::string(5000, 'a') + "!", options), RegexMatchTimeoutError);
  // The same pattern still judges short values.
  EXPECT_EQ(ElementValidator::ValidateAN("aaa", options), 0);
  // An unanchored search still needs one "a", so "b" is a real mismatch and yields code 16, not an
  // exception.
  EXPECT_EQ(ElementValidator::ValidateAN("b", options), 16);
}

TEST(RegexSyntax, DeepHonestMatchesComplete) {
  // Deep enough to overflow a small JIT stack; the match must still be found.
  const RegexSyntax syntax("^(a|b)*$");
  EXPECT_TRUE(syntax.IsValid(std::string(20000, 'a')));
  // Each "a" can match in only one way, so the failure is found without a blow-up and must come
  // back as false, not as a timeout.
  EXPECT_FALSE(syntax.IsValid(std::string(20000, 'a') + "c"));
}

TEST(RegexSyntax, OnePatternServesSeveralThreads) {
  const RegexSyntax syntax("^[A-Z]+[0-9]$");
  std::vector<std::thread> threads;
  // One counter per thread, so the increments need no lock; the joins below make them visible to
  // the final checks.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if (!syntax.IsValid("ABC" + std::to_string(i % 10))) ++wrong[t];
        if (syntax.IsValid("abc" + std::to_string(i % 10))) ++wrong[t];
      }
    });
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace x12
