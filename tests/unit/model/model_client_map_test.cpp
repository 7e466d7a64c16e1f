/*
 * Runs ModelClientMap against files in a temporary directory and a loopback HTTP server, to pin
 * down which of the two answers for a model. The fixture writes the files and Map() builds a
 * resolver pointing at them. Each test then judges by the bytes or failure it gets and, where a
 * server runs, often by the number of requests it saw. LoadFormat is held to the same outcomes as
 * GetFormat, and one test reads a TemplateMap directly, without a client.
 */
#include "model/model_client_map.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "loopback_http_server.h"
#include "model/failures.h"
#include "model/fset.h"
#include "model/fset_context.h"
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
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer, and each test
    // gets a directory of its own.
    std::string pattern = (fs::temp_directory_path() / "x12-map-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before a test can read it.
    std::ofstream(fs::path(dir_) / "local.json", std::ios::binary) << "local model";
    std::ofstream(fs::path(dir_) / "empty.json", std::ios::binary);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A map with entries for 837 versions: a file, an empty file, a null entry
  // and two broken entries; key "" means no remote service.
  TemplateResolver Map(const std::string& key) {
    // dir_ goes into the JSON unescaped, so the temporary path must hold no quote or backslash.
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
  // requests_after is a running total over one server, so the order of the rows matters. "LOCAL"
  // leaves it at 3, which shows that the version is looked up without regard to case.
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
  // The last request is still the one for "absent", since "LOCAL" was answered from the file.
  EXPECT_NE(server.Targets().back().find("&version=absent&"), std::string::npos);
}

TEST_F(ModelClientMapTest, ABrokenEntryNeverReachesTheService) {
  LoopbackHttpServer server([](const std::string&) { return Reply{200, "remote model"}; });
  ModelClientMap client(Map("key"), server.Url());
  // An empty name, a file that does not exist and a type of 2 all throw, unlike the null entry
  // above, which falls through to the service.
  for (const char* version : {"noname", "missing", "type2"})
    EXPECT_THROW(client.GetFormat("X12", "HIPAA", version, "837", ""), ModelException) << version;
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(ModelClientMapTest, PassesRemoteFailuresOn) {
  LoopbackHttpServer server([](const std::string&) { return Reply{401}; });
  ModelClientMap client(Map("key"), server.Url());
  ::testing::internal::CaptureStdout();
  // The client also reports the refusal on standard output, so capturing has to begin before this
  // call.
  EXPECT_THROW(client.GetFormat("X12", "HIPAA", "absent", "837", ""), HttpRequestError);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Unauthorized\n");
}

TEST_F(ModelClientMapTest, WithoutAKeyThereIsNoRemoteClient) {
  ModelClientMap client(Map(""));
  EXPECT_EQ(client.RemoteClient(), nullptr);
  EXPECT_EQ(client.GetFormat("X12", "HIPAA", "local", "837", ""), "local model");
  EXPECT_EQ(client.GetFormat("X12", "HIPAA", "empty", "837", ""), "");  // zero bytes, not nothing
  // Without a service a null entry and an unlisted version both give nullopt, which callers can
  // tell apart from the empty string of a zero-byte file.
  EXPECT_EQ(client.GetFormat("X12", "HIPAA", "null", "837", ""), std::nullopt);
  EXPECT_EQ(client.GetFormat("X12", "HIPAA", "absent", "837", ""), std::nullopt);
  EXPECT_THROW(client.GetFormat("X12", "HIPAA", "missing", "837", ""), ModelException);
}

// LoadFormat binds what GetFormat gives, whichever way it comes: files of
// the map (read into recycled memory), the service, nothing, or a failure.
TEST_F(ModelClientMapTest, LoadFormatBindsWhatGetFormatGives) {
  const std::string remote = R"({"Messages":{"r":{"S":[2]}},"OrdinalIndex":7})";
  // OrdinalIndex stands behind 300000 filler characters, so a read cut short would lose it and the
  // closing brace.
  std::string large = R"({"Messages":{"l":{"S":[1]}},"Format":")" + std::string(300000, 'x') + R"(","OrdinalIndex":9})";
  std::ofstream(fs::path(dir_) / "local.json", std::ios::binary) << large;
  std::ofstream(fs::path(dir_) / "bad.json", std::ios::binary) << R"({"OrdinalIndex":"x"})";
  std::ofstream(fs::path(dir_) / "null.json", std::ios::binary) << "null";
  LoopbackHttpServer server([&](const std::string&) { return Reply{200, remote}; });
  // The extra entries must go in before the resolver is moved into the client.
  TemplateResolver resolver = Map("key");
  for (const char* name : {"bad", "null"})
    resolver.Maps->insert_or_assign(std::string("837:") + name,
                                    TemplateMap{1, std::string(name) + ".json", dir_});
  ModelClientMap client(std::move(resolver), server.Url());
  // Turns each outcome into one comparable text: "9 l" for a model with ordinal index 9 and first
  // message "l", "null" for no model, or the failure's message.
  const auto dump = [](const std::function<std::unique_ptr<FSet>()>& load) -> std::string {
    try {
      const auto model = load();
      return model ? std::to_string(model->OrdinalIndex) + " " + model->Messages.Entries().front().Key : "null";
    } catch (const std::exception& e) {
      return std::string("failed: ") + e.what();
    }
  };
  for (const char* version : {"local", "empty", "null", "absent", "bad", "noname", "missing"}) {
    const std::string loaded = dump([&] { return client.LoadFormat("X12", "HIPAA", version, "837", ""); });
    // The longer way round: fetch the bytes, then bind them, with absent or empty bytes counting
    // as no model.
    const std::string viaBytes = dump([&]() -> std::unique_ptr<FSet> {
      const auto bytes = client.GetFormat("X12", "HIPAA", version, "837", "");
      return bytes && !bytes->empty() ? FSetContext::FSet(*bytes) : nullptr;
    });
    EXPECT_EQ(loaded, viaBytes) << version;
  }
  // Fixed answers as well, because the loop would also pass if both ways were wrong alike.
  EXPECT_EQ(dump([&] { return client.LoadFormat("X12", "HIPAA", "local", "837", ""); }), "9 l");
  EXPECT_EQ(dump([&] { return client.LoadFormat("X12", "HIPAA", "absent", "837", ""); }), "7 r");
}

// A file whose size the system does not tell (a pipe) is read whole all the same.
TEST_F(ModelClientMapTest, AFileOfUnknownSizeIsReadWhole) {
  const fs::path pipe = fs::path(dir_) / "pipe.json";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string model = R"({"Format":")" + std::string(70000, 'p') + R"(","OrdinalIndex":3})";
  // Opening a pipe blocks until its other end is opened too, so the writer needs its own thread.
  // The reader sees the end of the file only when this stream closes.
  std::thread writer([&] { std::ofstream(pipe, std::ios::binary) << model; });
  const FileBytes bytes = TemplateMap{1, "pipe.json", dir_}.ReadFormat();
  writer.join();
  EXPECT_EQ(bytes.View(), model);
}

// With no address given, the client falls back to the one set at build time; nothing is requested
// here.
TEST_F(ModelClientMapTest, AKeyGivesARemoteClientAtTheBuiltInAddress) {
  ModelClientMap client(Map("key"));
  ASSERT_NE(client.RemoteClient(), nullptr);
  EXPECT_EQ(client.RemoteClient()->Address(), std::string(X12_MODEL_SERVICE_URL) + "aot/v1");
}

}  // namespace
}  // namespace x12
