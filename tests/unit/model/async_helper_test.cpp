/*
 * Checks that RunSync runs a callable on the calling thread, returns its optional result, empty or
 * not, and lets its exceptions through unchanged.
 */
#include "model/async_helper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <typeinfo>

#include "model/failures.h"

namespace x12 {
namespace {

TEST(AsyncHelper, ReturnsTheResultOnTheCallingThread) {
  const auto caller = std::this_thread::get_id();
  std::thread::id ran_on;
  const auto bytes = AsyncHelper::RunSync([&] {
    ran_on = std::this_thread::get_id();
    return std::optional<std::string>("model");
  });
  EXPECT_EQ(bytes, "model");
  EXPECT_EQ(ran_on, caller);
  EXPECT_EQ(AsyncHelper::RunSync([] { return std::optional<std::string>(); }), std::nullopt);
}

template <class Failure>
void ExpectRaisedUnchanged(const Failure& failure) {
  try {
    // The explicit return type is needed because a body that only throws would deduce void.
    AsyncHelper::RunSync([&]() -> std::optional<std::string> { throw failure; });
    ADD_FAILURE() << "nothing raised";
  } catch (const std::exception& e) {
    // typeid on the reference yields the dynamic type, so a failure wrapped or sliced to a base is
    // caught even if its message matches.
    EXPECT_EQ(typeid(e), typeid(Failure));
    EXPECT_STREQ(e.what(), failure.what());
  }
}

TEST(AsyncHelper, RaisesTheOperationsOwnFailure) {
  ExpectRaisedUnchanged(ModelException("Model file name  is missing."));
  ExpectRaisedUnchanged(HttpRequestError("Invalid API key"));
  ExpectRaisedUnchanged(InvalidDataError("Format not found"));
  ExpectRaisedUnchanged(std::runtime_error("timed out"));
}

}  // namespace
}  // namespace x12
