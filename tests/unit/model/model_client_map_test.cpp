/*
 * Drives ModelClientMap against a temporary directory of model files and a loopback HTTP server,
 * to show whether an answer comes from a file, from the service or from neither. The fixture
 * writes the files, Map describes them in a resolver whose key decides whether a remote client
 * exists, and each test then asks GetFormat for versions that hit the different entries. The
 * server's request count is what tells a local answer from a remote one.
 */
#include "model/model_client_map.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "loopback_http_server.h"
#include "model/failures.h"
#include "model/template_resolver_context.h"

namespace x12 {
namespace {

namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;
using testing_support::Reply;

class ModelClientMapTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing_support::BypassProxiesForLoopback(); }
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable string, and dir_ can only be taken
    // from the pattern after the call.
    std::string pattern = (fs::temp_directory_path() / "x12-map-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(fs::path(dir_) / "local.json", std::ios::binary) << "local model";
    std::ofstream(fs::path(dir_) / "empty.json", std::ios::binary);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A map with entries for 837 versions: a file, an empty file, a null entry
  // and two broken entries; key "" means no remote service.
  TemplateResolver Map(const std::string& key) {
    // Entry keys join the transaction and the version, so GetFormat with "837" and "local" looks
    // for "837:local". dir_ is pasted in unescaped, which relies on a path without quotes or
    // backslashes.
    const std::string json = R"({"default":")" + key + R"(","maps":{)"
                             R"("837:local":{"type":1,"name":"local.json","location":")" + dir_ + R"("},)"
                             R"("837:empty":{"type":1,"name":"empty.json","location":")" + dir_ + R"("},)"
                             R"("837:null":null,)"
                             R"("837:noname":{"type":1,"name":"","location":")" + dir_ + R"("},)"
                             R"("837:missing":{"type":1,"name":"gone.json","location":")" + dir_ + R"("},)"
                             R"("837:type2":{"type":2,"name":"local.json","location":")" + dir_ + R"("}}})";
    return *TemplateResolverContext::Deserialize(json);
  }

  std::string dir_;
};

TEST_F(ModelClientMapTest, AnswersFromTheFileFirstAndAsksTheServiceOnlyForNothingOrZeroBytes) {
  LoopbackHttpServer server([](const std::string&) { return Reply{200, "remote model"}; });
  ModelClientMap client(Map("key"), server.Url());
  ASSERT_NE(client.RemoteClient(), nullptr);
  struct Case {
    std::string version;
    std::string bytes;
    std::size_t requests_after;
  };
  // The counts are running totals, so the order of the rows matters: the file answers with 0
  // requests, the next three rows add one each, and "LOCAL" leaves the total at 3 because versions
  // match regardless of case.
  const Case cases[] = {
      {"local", "local model", 0},
      {"empty", "remote model", 1},
      {"null", "remote model", 2},
      {"absent", "remote model", 3},
      {"LOCAL", "local model", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(client.GetFormat("X12", "HIPAA", c.version, "837", ""), c.bytes) << c.version;
    EXPECT_EQ(server.RequestCount(), c.requests_after) << c.version;
  }
  // "LOCAL" sent nothing, so the last recorded target still belongs to the "absent" row.
  EXPECT_NE(server.Targets().back().find("&version=absent&"), std::string::npos);
}

TEST_F(ModelClientMapTest, ABrokenEntryNeverReachesTheService) {
  LoopbackHttpServer server([](const std::string&) { return Reply{200, "remote model"}; });
  ModelClientMap client(Map("key"), server.Url());
  // An empty name, a file that is not on disk and a type of 2 each throw even though a key is set,
  // unlike a null entry, which does ask the service.
  for (const char* version : {"noname", "missing", "type2"})
    EXPECT_THROW(client.GetFormat("X12", "HIPAA", version, "837", ""), ModelException) << version;
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(ModelClientMapTest, PassesRemoteFailuresOn) {
  LoopbackHttpServer server([](const std::string&) { return Reply{401}; });
  ModelClientMap client(Map("key"), server.Url());
  ::testing::internal::CaptureStdout();
  // The call prints to stdout before it throws, so the capture has to start ahead of it.
  EXPECT_THROW(client.GetFormat("X12", "HIPAA", "absent", "837", ""), HttpRequestError);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Unauthorized\n");
}

TEST_F(ModelClientMapTest, WithoutAKeyThereIsNoRemoteClient) {
  ModelClientMap client(Map(""));
  EXPECT_EQ(client.RemoteClient(), nullptr);
  EXPECT_EQ(client.GetFormat("X12", "HIPAA", "local", "837", ""), "local model");
  EXPECT_EQ(client.GetFormat("X12", "HIPAA", "empty", "837", ""), "");  // zero bytes, not nothing
  // With no service to ask, a null entry and an absent one both end as nullopt; with a key the
  // same versions gave "remote model".
  EXPECT_EQ(client.GetFormat("X12", "HIPAA", "null", "837", ""), std::nullopt);
  EXPECT_EQ(client.GetFormat("X12", "HIPAA", "absent", "837", ""), std::nullopt);
  EXPECT_THROW(client.GetFormat("X12", "HIPAA", "missing", "837", ""), ModelException);
}

TEST_F(ModelClientMapTest, AKeyGivesARemoteClientAtTheBuiltInAddress) {
  ModelClientMap client(Map("key"));
  ASSERT_NE(client.RemoteClient(), nullptr);
  // Only the address is compared and no model is requested, so the test needs no network.
  EXPECT_EQ(client.RemoteClient()->Address(), std::string(X12_MODEL_SERVICE_URL) + "aot/v1");
}

}  // namespace
}  // namespace x12
