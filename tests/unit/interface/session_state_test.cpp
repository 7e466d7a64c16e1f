// The sessions and the result buffer under concurrent misuse: every call
// returns one of its codes, every fetched part is a whole segment, and what a
// call loaded stays alive when another thread drops it (the suite also runs
// under the sanitizers).
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "interface/merge_session.h"
#include "interface/process_state.h"
#include "interface/split_session.h"
#include "model/unicode_text.h"
#include "translation/x12_writer.h"
#include "x12.h"

namespace x12 {
namespace {

const std::string& PurchaseOrder() {
  static const std::string json = [] {
    std::ifstream in(std::string(X12_FIXTURES_DIR) + "/json/purchase_order_850.json", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }();
  return json;
}

std::set<std::string> SegmentsOf(const std::string& json) {
  std::set<std::string> segments;
  X12Writer writer(json);
  while (writer.Write()) segments.emplace(text::TrimStartWhiteSpace(writer.SegmentText()));
  return segments;
}

int32_t StartMerge(const std::string& json) {
  return start_merge(reinterpret_cast<const uint8_t*>(json.data()), static_cast<int32_t>(json.size()));
}

class SessionStateTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(clear_cache(), 0); }
  void TearDown() override { clear_cache(); }
};

// What went wrong on the worker threads, checked on the test's thread.
struct Faults {
  std::mutex mutex;
  std::vector<std::string> seen;
  void Add(std::string fault) {
    std::lock_guard lock(mutex);
    if (seen.size() < 20) seen.push_back(std::move(fault));
  }
};

TEST_F(SessionStateTest, ConcurrentMergeGetResultAndClearCacheNeverBreak) {
  const std::string& json = PurchaseOrder();
  const std::set<std::string> segments = SegmentsOf(json);
  ASSERT_GT(segments.size(), 10u);
  Faults faults;
  std::atomic<long> fetched{0};
  std::atomic<bool> stop{false};

  const auto merger = [&](int seed) {
    std::vector<uint8_t> buffer;
    for (int k = 0; k < 3000; ++k) {
      int32_t length = -1;
      const int32_t code = merge(&length);
      if (code == 626) {
        if (const int32_t started = StartMerge(json); started != 0) faults.Add("start_merge " + std::to_string(started));
        continue;
      }
      if (code != 0 || length < 0) {
        faults.Add("merge " + std::to_string(code) + " length " + std::to_string(length));
        continue;
      }
      if (length == 0) continue;  // this thread ended the session
      // Now and then ask with a wrong length, as a confused host would.
      const int32_t asked = (k + seed) % 7 == 0 ? length + 1 : length;
      buffer.assign(static_cast<std::size_t>(asked), 0);
      const int32_t got = get_result(buffer.data(), asked);
      if (got == 0) {
        // Whatever thread put it there, a fetched part is one whole segment.
        const std::string part(buffer.begin(), buffer.end());
        if (!segments.contains(part)) faults.Add("torn part " + part);
        fetched.fetch_add(1, std::memory_order_relaxed);
      } else if (got != 624 && got != 625) {
        faults.Add("get_result " + std::to_string(got));
      }
    }
  };
  const auto clearer = [&] {
    while (!stop.load()) {
      if (const int32_t code = clear_cache(); code != 0) faults.Add("clear_cache " + std::to_string(code));
      std::this_thread::yield();
    }
  };
  const auto starter = [&] {
    while (!stop.load()) {
      if (const int32_t code = StartMerge(json); code != 0) faults.Add("start_merge " + std::to_string(code));
      std::this_thread::yield();
    }
  };

  std::vector<std::thread> mergers;
  for (int seed = 0; seed < 4; ++seed) mergers.emplace_back(merger, seed);
  std::thread clearing(clearer);
  std::thread starting(starter);
  for (std::thread& thread : mergers) thread.join();
  stop.store(true);
  clearing.join();
  starting.join();

  EXPECT_EQ(faults.seen, std::vector<std::string>{});
  EXPECT_GT(fetched.load(), 0);
}

TEST_F(SessionStateTest, OneSessionEndsOnceUnderConcurrentMerges) {
  // Several threads drain one session: together they see every segment once
  // and exactly one of them sees the end.
  const std::string& json = PurchaseOrder();
  const std::size_t count = [&] {
    X12Writer writer(json);
    std::size_t n = 0;
    while (writer.Write()) ++n;
    return n;
  }();
  ASSERT_EQ(StartMerge(json), 0);
  std::atomic<long> parts{0}, ends{0}, gone{0}, other{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (;;) {
        int32_t length = -1;
        const int32_t code = merge(&length);
        if (code == 626) {
          gone.fetch_add(1);
          return;
        }
        if (code != 0) other.fetch_add(1);
        (length > 0 ? parts : ends).fetch_add(1);
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(parts.load(), static_cast<long>(count));
  EXPECT_EQ(ends.load(), 1);
  EXPECT_EQ(gone.load(), 4);
  EXPECT_EQ(other.load(), 0);
}

class StubClient final : public IModelClient {
 public:
  std::optional<std::string> GetFormat(const std::string&, const std::string&, const std::string&,
                                       const std::string&, const std::string&) override {
    return std::nullopt;
  }
};

TEST_F(SessionStateTest, ClearCacheDropsWhatItHoldsAndHoldersKeepTheirCopies) {
  ProcessState& state = TheProcessState();
  // A split still running on its session holds it: the session stays alive
  // for that call and its reader reads on, until the call lets it go.
  static const std::string input =
      "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *210101*1200*^*00501*000000001*0*T*:~"
      "IEA*1*000000001~";
  auto split = std::make_shared<SplitSession>();
  split->reader = std::make_unique<X12Reader>(std::string_view(input));
  const std::weak_ptr<SplitSession> splitWatch = split;
  state.splitSession.store(split);

  ASSERT_EQ(StartMerge(PurchaseOrder()), 0);
  std::shared_ptr<MergeSession> merging = state.mergeSession.load();
  ASSERT_NE(merging, nullptr);
  auto client = std::make_shared<StubClient>();
  state.modelClient.store(client);
  int32_t length = 0;
  ASSERT_EQ(merge(&length), 0);
  ASSERT_NE(state.result.load(), nullptr);

  ASSERT_EQ(clear_cache(), 0);
  EXPECT_EQ(state.splitSession.load(), nullptr);
  EXPECT_EQ(state.mergeSession.load(), nullptr);
  EXPECT_EQ(state.modelClient.load(), nullptr);
  EXPECT_EQ(state.result.load(), nullptr);

  EXPECT_FALSE(splitWatch.expired());
  EXPECT_EQ(split->reader->ReadSegment().value_or(""), input.substr(0, 105));
  EXPECT_TRUE(merging->writer.Write());
  split.reset();
  EXPECT_TRUE(splitWatch.expired());

  // Dropping with no holder frees the session at once.
  auto alone = std::make_shared<SplitSession>();
  const std::weak_ptr<SplitSession> aloneWatch = alone;
  state.splitSession.store(std::move(alone));
  ASSERT_EQ(clear_cache(), 0);
  EXPECT_TRUE(aloneWatch.expired());
}

}  // namespace
}  // namespace x12
