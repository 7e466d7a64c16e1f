// "parse" on many threads at once, in every mode, while another thread
// installs the map again and again: every call gives what a call alone
// gives. (Also run under ThreadSanitizer, in a build of its own.)
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "interface/process_state.h"
#include "parse_calls.h"

namespace x12 {
namespace {

using testing::Fixture;
using testing::Parse;
using testing::ParseCall;

TEST(ParseConcurrencyTest, ParallelParsesWhileTheMapIsReplacedGiveTheSingleThreadedResults) {
  ASSERT_EQ(testing::SetMap(testing::FixtureMap()), 0);
  const std::vector<std::string> inputs = {
      Fixture("x12/po850_basic.x12"), Fixture("x12/claim837_nested_hl.x12"), Fixture("x12/po850_then_claim837.x12"),
      Fixture("x12/unordered_any_order.x12"), Fixture("x12/po850_unexpected_segment.x12")};
  // Acknowledgments carry the time of writing in ISA09/ISA10 and GS04/GS05.
  const std::regex stamp(R"(\*[0-9]{6}\*[0-9]{4}\*)");
  const auto call = [&](std::size_t which) {
    const std::int32_t mode = 1 + static_cast<std::int32_t>(which / inputs.size());
    ParseCall result = Parse(inputs[which % inputs.size()], mode);
    result.output = std::regex_replace(result.output, stamp, "*date*time*");
    return result;
  };
  const std::size_t calls = inputs.size() * 3;
  std::vector<ParseCall> expected;
  for (std::size_t which = 0; which < calls; ++which) expected.push_back(call(which));
  ASSERT_EQ(expected[0].code, 0);
  ASSERT_EQ(expected[4].code, 102);
  ASSERT_NE(expected[2 * inputs.size()].output.find("\"ack\":\"ISA*"), std::string::npos);

  constexpr int kThreads = 8, kRounds = 40;
  std::atomic<int> mismatches{0}, running{kThreads};
  std::atomic<long> maps{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round)
        for (std::size_t i = 0; i < calls; ++i) {
          const std::size_t which = (i + static_cast<std::size_t>(t)) % calls;
          if (!(call(which) == expected[which])) ++mismatches;
        }
      --running;
    });
  }
  // The same entries under keys of two letter cases: every map finds the models.
  std::thread installer([&] {
    while (running.load() > 0) {
      if (testing::SetMap(testing::FixtureMap(maps % 2 ? "837:005010X222A1" : "837:005010x222a1")) != 0) ++mismatches;
      ++maps;
    }
  });
  for (std::thread& thread : threads) thread.join();
  installer.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_GT(maps.load(), 0);
}

}  // namespace
}  // namespace x12
