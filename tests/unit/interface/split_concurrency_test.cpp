// Split sessions under concurrent calls: "split", "get_result",
// "start_split" and "clear_cache" on several threads never break, every
// fetched part is a whole piece or the whole rest, and one session drained
// by several threads hands out each piece once and ends once. (The suite
// also runs under the sanitizers.)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "interface/process_state.h"
#include "interface/split_session.h"
#include "split_calls.h"

namespace x12 {
namespace {

using testing::SplitCall;

const std::string kAtSt = R"({"split":{"segment_id":"ST"}})";
const std::string kAtPo1 = R"({"split":{"segment_id":"PO1","segment_depth":1}})";

// What went wrong on the worker threads, checked on the test's thread.
struct Faults {
  std::mutex mutex;
  std::vector<std::string> seen;
  void Add(std::string fault) {
    std::lock_guard lock(mutex);
    if (seen.size() < 20) seen.push_back(std::move(fault));
  }
};

class SplitConcurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(clear_cache(), 0);
    ASSERT_EQ(testing::SetMap(testing::FixtureMap()), 0);
  }
  void TearDown() override { clear_cache(); }
};

TEST_F(SplitConcurrencyTest, SplitGetResultStartSplitAndClearCacheAtOnceNeverBreak) {
  const std::string input = testing::PurchaseOrders(40);
  // Every part any session of this input can hand out, at either point,
  // translating or validating too.
  std::set<std::string> parts;
  for (const std::int32_t mode : {1, 2})
    for (const std::string* config : {&kAtSt, &kAtPo1}) {
      testing::SplitRun run = testing::SplitAll(input, *config, mode);
      ASSERT_EQ(run.code, 0);
      ASSERT_GT(run.pieces.size(), 30u);
      parts.insert(run.pieces.begin(), run.pieces.end());
      parts.insert(run.last);
    }
  Faults faults;
  std::atomic<long> fetched{0};
  std::atomic<bool> stop{false};

  const auto splitter = [&](int seed) {
    // Bounded in time too: the other threads decide how often a session is open.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int k = 0; k < 1500 && std::chrono::steady_clock::now() < deadline;) {
      const SplitCall call = testing::Split();
      if (call.code == 623) {  // none open: the starter opens the next
        std::this_thread::yield();
        continue;
      }
      ++k;
      // Only the last call of a validating session has a json_length.
      if (call.code != 0 || call.length <= 0 || call.json < 0 || call.json >= call.length || call.done > 1 ||
          (call.json != 0 && call.done != 1)) {
        faults.Add("split " + std::to_string(call.code) + " length " + std::to_string(call.length));
        continue;
      }
      // Now and then ask with a wrong length, as a confused host would.
      const std::int32_t asked = (k + seed) % 5 == 0 ? call.length - 1 : call.length;
      std::string part;
      const std::int32_t got = asked > 0 ? testing::GetResult(asked, part) : 625;
      if (got == 0) {
        // Whatever thread or session put it there, it is one whole part.
        if (!parts.contains(part)) faults.Add("torn part " + part.substr(0, 80));
        fetched.fetch_add(1, std::memory_order_relaxed);
      } else if (got != 624 && got != 625) {
        faults.Add("get_result " + std::to_string(got));
      }
    }
  };
  const auto starter = [&] {
    for (int k = 0; !stop.load(); ++k) {
      const std::int32_t code = testing::StartSplit(input, k % 2 ? kAtSt : kAtPo1, 1 + (k / 2) % 2);
      // clear_cache drops the map too: put it back.
      if (code == 615) {
        if (testing::SetMap(testing::FixtureMap()) != 0) faults.Add("set_map");
      } else if (code != 0) {
        faults.Add("start_split " + std::to_string(code));
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  };
  const auto clearer = [&] {
    while (!stop.load()) {
      if (const std::int32_t code = clear_cache(); code != 0) faults.Add("clear_cache " + std::to_string(code));
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  };

  std::vector<std::thread> splitters;
  for (int seed = 0; seed < 4; ++seed) splitters.emplace_back(splitter, seed);
  std::thread starting(starter);
  std::thread clearing(clearer);
  for (std::thread& thread : splitters) thread.join();
  stop.store(true);
  starting.join();
  clearing.join();

  EXPECT_EQ(faults.seen, std::vector<std::string>{});
  EXPECT_GT(fetched.load(), 0);
}

TEST_F(SplitConcurrencyTest, OneSessionDrainedByManyThreadsHandsOutEachPieceOnceAndEndsOnce) {
  const std::string input = testing::PurchaseOrders(60);
  const testing::SplitRun alone = testing::SplitAll(input, kAtPo1);
  ASSERT_EQ(alone.code, 0);
  ASSERT_EQ(testing::StartSplit(input, kAtPo1), 0);
  std::atomic<long> pieces{0}, ends{0}, gone{0}, other{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (;;) {
        const SplitCall call = testing::Split();
        if (call.code == 623) {
          gone.fetch_add(1);
          return;
        }
        if (call.code != 0) other.fetch_add(1);
        (call.done ? ends : pieces).fetch_add(1);
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(pieces.load(), static_cast<long>(alone.pieces.size()));
  EXPECT_EQ(ends.load(), 1);
  EXPECT_EQ(gone.load(), 4);
  EXPECT_EQ(other.load(), 0);
}

TEST_F(SplitConcurrencyTest, EndingASessionNeverDropsTheOneStartedAfterIt) {
  const std::string first = testing::PurchaseOrders(1);
  const std::string second = testing::PurchaseOrders(2);
  ASSERT_EQ(testing::StartSplit(first, kAtSt), 0);
  ASSERT_EQ(testing::Split().code, 0);  // its one set; the next call ends it
  const std::shared_ptr<SplitSession> session = TheProcessState().splitSession.load();
  ASSERT_NE(session, nullptr);

  // The last call loads the session and waits for its mutex, held here,
  // while the next session is installed.
  SplitCall last;
  std::unique_lock hold(session->mutex);
  std::thread ending([&] { last = testing::Split(); });
  while (session.use_count() < 3) std::this_thread::yield();
  ASSERT_EQ(testing::StartSplit(second, kAtSt), 0);
  hold.unlock();
  ending.join();
  EXPECT_EQ(last.code, 0);
  EXPECT_EQ(last.done, 1);

  // The second session is still open, whole: its two sets, then its end.
  for (std::uint8_t done : {0, 0, 1}) {
    const SplitCall call = testing::Split();
    EXPECT_EQ(call.code, 0);
    EXPECT_EQ(call.done, done);
  }
  EXPECT_EQ(testing::Split().code, 623);
}

}  // namespace
}  // namespace x12
