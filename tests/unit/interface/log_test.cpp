/*
 * Drives the log through real files and compares their whole contents, time stamps aside. OpenLog
 * installs a writer that later Log calls share without a handle; ShutdownLog ends it with a
 * closing line, CloseLog without one. Because that writer belongs to the process and not to a
 * test, the fixture closes it after each test and gives each test a directory of its own. The last
 * test goes through RunExport, which logs the exceptions it turns into return codes.
 */
#include "interface/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "interface/export_frame.h"
#include "model/failures.h"

namespace x12 {
namespace {

namespace fs = std::filesystem;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart and the test name keeps tests apart. A directory
    // left by an interrupted run with the same id is removed first, since OpenLog would continue
    // an old file.
    dir_ = fs::temp_directory_path() /
           ("x12_log_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Closing comes first, so that no writer still holds a file in the directory being removed.
    CloseLog();
    fs::remove_all(dir_);
  }

  std::string Path(const char* name) const { return (dir_ / name).string(); }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The file with every time stamp replaced by "T", once each has been checked.
  static std::string WithoutTimes(const std::string& text) {
    // Only a stamp of exactly this shape is replaced. One with six fractional digits, say, would
    // stay in the text and fail the comparison.
    static const std::regex stamp(R"(\[\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{7}Z\])");
    return std::regex_replace(text, stamp, "[T]");
  }

  fs::path dir_;
};

TEST(RoundTripUtc, FormatsSevenFractionalDigits) {
  using namespace std::chrono;
  // Digits past the seventh are cut, not rounded: 123456789 ns gives .1234567, and 99 ns, less
  // than one unit of 100 ns, gives .0000000. These initializers compile only where system_clock
  // counts in nanoseconds.
  const std::pair<system_clock::time_point, const char*> cases[] = {
      {system_clock::time_point{}, "1970-01-01T00:00:00.0000000Z"},
      {system_clock::time_point{seconds{951782400} + nanoseconds{123456789}}, "2000-02-29T00:00:00.1234567Z"},
      {system_clock::time_point{seconds{1705314600} + microseconds{999999}}, "2024-01-15T10:30:00.9999990Z"},
      {system_clock::time_point{seconds{4102444799} + nanoseconds{99}}, "2099-12-31T23:59:59.0000000Z"},
  };
  for (const auto& [time, text] : cases) EXPECT_EQ(RoundTripUtc(time), text);
}

TEST_F(LogTest, WritesOpeningFailureAndClosingLines) {
  const std::string path = Path("x12.log");
  // The level is an inclusive minimum: with 4, the message at 3 is dropped while those at 4 and 5
  // are written.
  OpenLog(path, 4);
  Log(3, "below the level");
  Log(4, "first failure");
  Log(5, "above the level\twith a tab");
  ShutdownLog();
  Log(4, "after shutdown");
  EXPECT_EQ(WithoutTimes(Contents(path)),
            "\xEF\xBB\xBF[T] logger initialized\n"
            "[T] [4] first failure\n"
            "[T] [5] above the level\twith a tab\n"
            "[T] logger shutdown\n");
}

TEST_F(LogTest, ContinuesAnExistingFileWithoutAMark) {
  const std::string path = Path("x12.log");
  { std::ofstream(path) << "earlier\n"; }
  // The temporary stream above is destroyed at the end of its statement, so "earlier" is already
  // in the file when OpenLog looks at it.
  OpenLog(path, 1);
  // Reopening closes the old writer without a closing line.
  OpenLog(path, 1);
  CloseLog();
  // Level 1 would let this message through, so its absence shows that CloseLog detached the
  // writer.
  Log(4, "after close");
  EXPECT_EQ(WithoutTimes(Contents(path)), "earlier\n[T] logger initialized\n[T] logger initialized\n");

  // An empty existing file gets the mark.
  const std::string empty = Path("empty.log");
  { std::ofstream{empty}; }
  OpenLog(empty, 4);
  ShutdownLog();
  EXPECT_EQ(WithoutTimes(Contents(empty)), "\xEF\xBB\xBF[T] logger initialized\n[T] logger shutdown\n");
}

TEST_F(LogTest, OpeningAPathThatIsNoFileFails) {
  EXPECT_ANY_THROW(OpenLog(dir_.string(), 4));
  EXPECT_ANY_THROW(OpenLog(Path("missing/x12.log"), 4));
  // The explicit length 3 keeps the zero byte inside the path; a plain literal would end at "a"
  // and name a valid file.
  EXPECT_ANY_THROW(OpenLog(std::string("a\0b", 3), 4));
}

TEST_F(LogTest, FrameLogsEveryFailureItTurnsIntoACode) {
  const std::string path = Path("x12.log");
  OpenLog(path, 4);
  // Codes that are returned, even a failing one such as 623, pass through and leave no line in the
  // log.
  EXPECT_EQ(RunExport([] { return 0; }), 0);
  EXPECT_EQ(RunExport([] { return 623; }), 623);
  // The second argument maps an exception to a code. With JsonInputFailure a JsonError becomes
  // 637; without it the same type becomes 501, as do the other exceptions here even with the
  // mapping.
  EXPECT_EQ(RunExport([]() -> int32_t { throw JsonError("Missing SegmentDelimiter"); }, JsonInputFailure), 637);
  EXPECT_EQ(RunExport([]() -> int32_t { throw JsonError("Invalid JSON"); }), 501);
  EXPECT_EQ(RunExport([]() -> int32_t { throw ArgumentError("ediStream"); }, JsonInputFailure), 501);
  EXPECT_EQ(RunExport([]() -> int32_t { throw std::bad_alloc(); }, JsonInputFailure), 501);
  EXPECT_EQ(RunExport([]() -> int32_t { throw 42; }), 501);
  // Here the mapping itself throws. The result is still 501, and the log keeps the original
  // "boom", not the second exception.
  EXPECT_EQ(RunExport([]() -> int32_t { throw std::runtime_error("boom"); },
                      [](const std::exception&) -> ExportFailure { throw std::bad_alloc(); }),
            501);
  ShutdownLog();
  EXPECT_EQ(WithoutTimes(Contents(path)),
            "\xEF\xBB\xBF[T] logger initialized\n"
            "[T] [4] Missing SegmentDelimiter\n"
            "[T] [4] Invalid JSON\n"
            "[T] [4] Value cannot be null or invalid. (Parameter 'ediStream')\n"
            "[T] [4] std::bad_alloc\n"
            "[T] [4] Unknown failure\n"
            "[T] [4] boom\n"
            "[T] logger shutdown\n");
}

}  // namespace
}  // namespace x12
