// The validation output of the last "split" call, through the validator
// seam with a stand-in validator: which acknowledgment options reach it, and
// how its output lands behind the rest of the document.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "split_calls.h"
#include "translation/segment_validator.h"
#include "validation/validate_options.h"

namespace x12 {
namespace {

using testing::SplitAll;
using testing::SplitRun;

// Tests never hold the validator that a session gets from the factory, so this flag steers it from
// outside. WriteResult reads it on each call, which lets a test change the behaviour of a session
// that is already open.
bool writeNothing = false;  // the stand-in's WriteResult produces nothing

// Writes what it was asked to acknowledge with, as its "result".
class StandInValidator : public ISegmentValidator {
 public:
  // Null options become defaults, so SnipLevel and Options can dereference options_ without a
  // check.
  explicit StandInValidator(std::shared_ptr<ValidateOptions> options)
      : options_(options ? std::move(options) : std::make_shared<ValidateOptions>()) {}
  bool ValidateSegments(std::string_view, std::int32_t, const FSet&, std::optional<std::string_view>) override {
    return false;
  }
  void SetStop(bool stop) override { stop_ = stop; }
  bool Stop() const override { return stop_; }
  // The set itself is ignored. The count ends up in the written result, where it shows how often
  // one session validated.
  void Validate(const ParseSet&) override { ++validations_; }
  ValidationSet& Result() override { return *reinterpret_cast<ValidationSet*>(&validations_); }
  std::string WriteResult(bool ack, const Separators&, const AckOptions& options) override {
    if (writeNothing) return {};
    const auto flag = [](bool on) { return on ? "1" : "0"; };
    // The flag digits stand in the order Gen997, Ak901P, GenForValid, SupressTa1, so gen997 and
    // supress_ta1 alone give "1001".
    return std::string("{\"ack\":") + flag(ack) + ",\"flags\":\"" + flag(options.Gen997) + flag(options.Ak901P) +
           flag(options.GenForValid) + flag(options.SupressTa1) + "\",\"validations\":" +
           std::to_string(validations_) + "}";
  }
  std::int32_t SnipLevel() const override { return options_->SnipLevel; }
  const ValidateOptions& Options() const override { return *options_; }

 private:
  std::shared_ptr<ValidateOptions> options_;
  bool stop_ = false;
  int validations_ = 0;
};

std::unique_ptr<ISegmentValidator> MakeStandIn(const Separators&, std::shared_ptr<ValidateOptions> options) {
  return std::make_unique<StandInValidator>(std::move(options));
}

class SplitValidationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(clear_cache(), 0);
    // clear_cache drops the map as well, so the map has to be set after it.
    ASSERT_EQ(testing::SetMap(testing::FixtureMap()), 0);
    RegisterSegmentValidatorFactory(&MakeStandIn);
    writeNothing = false;
  }
  void TearDown() override {
    RegisterSegmentValidatorFactory(nullptr);
    writeNothing = false;
    clear_cache();
  }
};

TEST_F(SplitValidationTest, TheLastCallPutsTheValidationOutputBehindTheRest) {
  const std::string input = testing::PurchaseOrders(3);
  // The outer brace stays open so that each case can append its members before the closing one.
  const std::string atSt = R"({"split":{"segment_id":"ST"})";
  const SplitRun plain = SplitAll(input, atSt + "}");
  ASSERT_EQ(plain.code, 0);
  ASSERT_EQ(plain.pieces.size(), 3u);
  EXPECT_EQ(plain.lastJson, 0);

  struct Case {
    const char* name;
    std::int32_t mode;
    std::string members;  // after the "split" object
    std::string output;
  };
  // The ack digit follows the mode: 0 in mode 2, 1 in mode 3. Flags get through only in mode 3
  // with both "validate" and "ack" present, and an empty "validate" object is enough. Three sets
  // still give one validation, because it runs once for the session and not per piece.
  const Case cases[] = {
      {"mode 2", 2, "", R"({"ack":0,"flags":"0000","validations":1})"},
      {"mode 3, defaults", 3, "", R"({"ack":1,"flags":"0000","validations":1})"},
      {"mode 3, validate and ack", 3, R"(,"validate":{},"ack":{"gen997":true,"supress_ta1":true})",
       R"({"ack":1,"flags":"1001","validations":1})"},
      {"mode 3, ack without validate", 3, R"(,"ack":{"gen997":true,"ak901_p":true})",
       R"({"ack":1,"flags":"0000","validations":1})"},
      {"mode 3, validate without ack", 3, R"(,"validate":{"snip_level":1})",
       R"({"ack":1,"flags":"0000","validations":1})"},
      {"mode 2, ack is for mode 3", 2, R"(,"validate":{},"ack":{"gen_for_valid":true})",
       R"({"ack":0,"flags":"0000","validations":1})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SplitRun run = SplitAll(input, atSt + c.members + "}", c.mode);
    ASSERT_EQ(run.code, 0);
    // The pieces alone carry no validation output.
    EXPECT_EQ(run.pieces, plain.pieces);
    // With validation output, json_length is the offset where that output starts: the bytes before
    // it are the same rest that the plain run returned. Without such output it is 0, as checked
    // above.
    EXPECT_EQ(run.lastJson, static_cast<std::int32_t>(plain.last.size()));
    EXPECT_EQ(run.last, plain.last + c.output);
  }
}

TEST_F(SplitValidationTest, NothingWrittenGives619AndKeepsTheSession) {
  const std::string input = testing::PurchaseOrders(1);
  const std::string config = R"({"split":{"segment_id":"ST"}})";
  const std::string rest = SplitAll(input, config).last;
  ASSERT_FALSE(rest.empty());

  writeNothing = true;
  ASSERT_EQ(testing::StartSplit(input, config, 2), 0);
  ASSERT_EQ(testing::Split().code, 0);  // the set
  // The second round shows that the failed call consumed nothing: the code, the length of the rest
  // and the cleared done flag come back unchanged.
  for (int call = 0; call < 2; ++call) {
    const testing::SplitCall last = testing::Split();
    EXPECT_EQ(last.code, 619);
    EXPECT_EQ(last.length, static_cast<std::int32_t>(rest.size()));
    EXPECT_EQ(last.json, 0);
    EXPECT_EQ(last.done, 0);
  }
  // Once the validator writes, the same session ends; it validated once.
  writeNothing = false;
  const testing::SplitCall last = testing::Split();
  EXPECT_EQ(last.code, 0);
  EXPECT_EQ(last.done, 1);
  std::string part;
  // The length now covers the rest plus the validation output, unlike in the failed calls.
  ASSERT_EQ(testing::GetResult(last.length, part), 0);
  EXPECT_EQ(part, rest + R"({"ack":0,"flags":"0000","validations":1})");
  // 623 means that no session is open, so the successful last call has closed it.
  EXPECT_EQ(testing::Split().code, 623);
}

}  // namespace
}  // namespace x12
