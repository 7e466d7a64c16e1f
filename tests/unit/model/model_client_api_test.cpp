/*
 * Checks the model service client from the outside: the request it sends, what it makes of each
 * status, how it treats redirects, which failure texts it gives, and whether its shared HTTP
 * client can be replaced while requests run. Answers come from a LoopbackHttpServer started inside
 * the test, whose handler picks the reply and whose recorded targets show what was really sent.
 * The suite's set-up runs first, so that proxies are out of the way and Init has been called
 * before any request.
 */
#include "model/model_client_api.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <typeinfo>

#include "loopback_http_server.h"
#include "model/failures.h"
#include "model/http_status_name.h"

namespace x12 {
namespace {

using testing_support::LoopbackHttpServer;
using testing_support::Reply;

// Holds only characters that need no escaping, so it appears unchanged in the expected queries.
constexpr const char* kKey = "Key-7f3a9c";

// Turns each %XX into one byte, so a%20b becomes "a b". A percent sign without two characters
// after it is copied as it is, and a plus sign stays a plus sign.
std::string Decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      // Together with the loop's own step this passes all three characters of the escape.
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The query of a request target as (name, value) pairs in order, decoded.
std::vector<std::pair<std::string, std::string>> QueryOf(const std::string& target) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const std::size_t mark = target.find('?');
  if (mark == std::string::npos) return pairs;
  // The query is split while still encoded and each part decoded afterwards. Decoding first would
  // turn an escaped & or = inside a value into a separator.
  std::string_view query = std::string_view(target).substr(mark + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const std::size_t eq = pair.find('=');
    // A name without an equals sign gets an empty value, and only the first equals sign splits the
    // pair.
    pairs.emplace_back(Decode(pair.substr(0, eq)), eq == std::string_view::npos ? "" : Decode(pair.substr(eq + 1)));
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
  }
  return pairs;
}

class ModelClientApiTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, when no server thread exists yet; changing the
  // environment while other threads read it is not allowed.
  static void SetUpTestSuite() {
    testing_support::BypassProxiesForLoopback();
    ModelClientApi::Init();
  }
};

TEST_F(ModelClientApiTest, AddressDefaultsToTheBuiltInServicePlusVersionPath) {
  // The path is added with no slash between, so the URL macro has to end in one.
  EXPECT_EQ(ModelClientApi("k").Address(), std::string(X12_MODEL_SERVICE_URL) + "aot/v1");
}

TEST_F(ModelClientApiTest, SendsTheQueryInOrderWithEachValueEscaped) {
  struct Case {
    std::string format, agency, version, message, model;
    std::string query;  // as it must arrive, still encoded
  };
  // Empty values are still sent as name and equals sign, except the model, which is left out when
  // empty and otherwise comes last, after the key. Escaping works on UTF-8 bytes, so one accented
  // letter becomes %C3%A9. A byte that is not valid UTF-8 arrives as %EF%BF%BD, the replacement
  // character U+FFFD.
  const Case cases[] = {
      {"X12", "HIPAA", "005010X222A1", "837", "",
       "format=X12&agency=HIPAA&version=005010X222A1&message=837&subscription-key=Key-7f3a9c"},
      {"X12", "HIPAA", "005010X222A1", "837", "M",
       "format=X12&agency=HIPAA&version=005010X222A1&message=837&subscription-key=Key-7f3a9c&model=M"},
      {"X12", "", "", "", "", "format=X12&agency=&version=&message=&subscription-key=Key-7f3a9c"},
      {"X12", "a b", "00&5=1#2", "8+3/7?", "m&model=x",
       "format=X12&agency=a%20b&version=00%265%3D1%232&message=8%2B3%2F7%3F&subscription-key=Key-7f3a9c"
       "&model=m%26model%3Dx"},
      {"-._~", "\xC3\xA9", "\xF0\x9F\x98\x80", "\xFF", "",
       "format=-._~&agency=%C3%A9&version=%F0%9F%98%80&message=%EF%BF%BD&subscription-key=Key-7f3a9c"},
  };
  LoopbackHttpServer server([](const std::string&) { return Reply{200, "{}"}; });
  ModelClientApi client(kKey, server.Url() + "/base/aot/v1");
  for (const auto& c : cases) {
    client.GetFormat(c.format, c.agency, c.version, c.message, c.model);
    // The server records a target before it answers, so once GetFormat has returned, the last
    // entry belongs to this case.
    EXPECT_EQ(server.Targets().back(), "/base/aot/v1/format?" + c.query) << c.version;
  }
}

// Here the target is decoded again, to show that a space, & or = inside a value or the key neither
// splits it nor adds a parameter.
TEST_F(ModelClientApiTest, ValuesHoldingSeparatorsArriveAsOneValue) {
  LoopbackHttpServer server([](const std::string&) { return Reply{200, "{}"}; });
  ModelClientApi client("k e&y", server.Url());
  client.GetFormat("X12", "HIPAA", "005010 & X=222", "837", "my model");
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"format", "X12"},   {"agency", "HIPAA"},           {"version", "005010 & X=222"},
      {"message", "837"},  {"subscription-key", "k e&y"}, {"model", "my model"}};
  EXPECT_EQ(QueryOf(server.Targets().at(0)), expected);
}

TEST_F(ModelClientApiTest, TreatsEachAnswerByItsStatus) {
  // Nothing means an empty optional without an exception. HttpFailure and DataFailure stand for
  // HttpRequestError and InvalidDataError.
  enum class Outcome { Bytes, Nothing, HttpFailure, DataFailure };
  struct Case {
    int status;
    std::string body;
    std::string headers;
    std::string model;
    Outcome outcome;
    std::string text;    // the bytes, or the failure's text
    std::string stdout_line;
  };
  // Any 2xx gives the body, even an empty one. 400 is a data failure whose text depends on whether
  // a model was named; the other 4xx are HTTP failures, with a text of their own for 401. 5xx and
  // a redirect without a target give nothing. Every status outside 2xx also prints its name, or
  // its number if it has none.
  const Case cases[] = {
      {200, "{\"model\":1}", "", "", Outcome::Bytes, "{\"model\":1}", ""},
      {200, "", "", "", Outcome::Bytes, "", ""},
      {204, "", "", "", Outcome::Bytes, "", ""},
      {299, "x", "", "", Outcome::Bytes, "x", ""},
      {400, "", "", "", Outcome::DataFailure,
       "Format not found in Sardune for format=X12 agency=HIPAA version=005010X222A1 message=837", "BadRequest\n"},
      {400, "", "", "M1", Outcome::DataFailure, "Format not found in Sardune for model=M1 message=837.",
       "BadRequest\n"},
      {401, "", "", "", Outcome::HttpFailure, "Invalid API key", "Unauthorized\n"},
      {402, "", "", "", Outcome::HttpFailure, "Can't connect to Sardune API. HTTP code 402", "PaymentRequired\n"},
      {404, "", "", "", Outcome::HttpFailure, "Can't connect to Sardune API. HTTP code 404", "NotFound\n"},
      {499, "", "", "", Outcome::HttpFailure, "Can't connect to Sardune API. HTTP code 499", "499\n"},
      {500, "oops", "", "", Outcome::Nothing, "", "InternalServerError\n"},
      {503, "", "", "", Outcome::Nothing, "", "ServiceUnavailable\n"},
      {599, "", "", "", Outcome::Nothing, "", "599\n"},
      {302, "", "", "", Outcome::Nothing, "", "Found\n"},  // no Location: nothing to follow
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    LoopbackHttpServer server([&c](const std::string&) { return Reply{c.status, c.body, c.headers}; });
    ModelClientApi client(kKey, server.Url());
    ::testing::internal::CaptureStdout();
    std::optional<std::string> bytes;
    std::string failure;
    // typeid of the caught reference gives the class that was really thrown, so a base or derived
    // class would not pass. The type_info object lasts for the whole program, so the pointer stays
    // valid after the handler.
    const std::type_info* kind = nullptr;
    try {
      bytes = client.GetFormat("X12", "HIPAA", "005010X222A1", "837", c.model);
    } catch (const std::exception& e) {
      failure = e.what();
      kind = &typeid(e);
    }
    // Fetched after the try block, so the capture ends whether or not the call threw.
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, c.stdout_line);
    switch (c.outcome) {
      case Outcome::Bytes:
        // ASSERT leaves the test at once, so the next line never reads an empty optional.
        ASSERT_TRUE(bytes.has_value()) << failure;
        EXPECT_EQ(*bytes, c.text);
        break;
      case Outcome::Nothing:
        EXPECT_FALSE(bytes.has_value()) << failure;
        EXPECT_EQ(kind, nullptr);
        break;
      case Outcome::HttpFailure:
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(*kind, typeid(HttpRequestError));
        EXPECT_EQ(failure, c.text);
        break;
      case Outcome::DataFailure:
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(*kind, typeid(InvalidDataError));
        EXPECT_EQ(failure, c.text);
        break;
    }
  }
}

TEST_F(ModelClientApiTest, FollowsRedirectsOverHttpOnly) {
  // rfind with position 0 is a prefix test. Any path other than /moved and /file is redirected to
  // /moved, so the first client needs two requests to get its model.
  LoopbackHttpServer server([](const std::string& target) {
    if (target.rfind("/moved", 0) == 0) return Reply{200, "moved model"};
    if (target.rfind("/file", 0) == 0) return Reply{302, "", "Location: file:///etc/hostname\r\n"};
    return Reply{301, "", "Location: /moved\r\n"};
  });
  ModelClientApi followed(kKey, server.Url());
  EXPECT_EQ(followed.GetFormat("X12", "A", "V", "M", ""), "moved model");

  // A redirect to another scheme is not followed into the local file system.
  ModelClientApi to_file(kKey, server.Url() + "/file");
  try {
    to_file.GetFormat("X12", "A", "V", "M", "");
    FAIL() << "a redirect to file:// was followed";
  } catch (const HttpRequestError& e) {
    // The failure of a refused redirect must not carry the key either.
    EXPECT_EQ(std::string(e.what()).find(kKey), std::string::npos) << e.what();
  }
}

// The key travels in the query; no failure text may carry it.
TEST_F(ModelClientApiTest, FailuresOfTheTransferNameNeitherKeyNorAddress) {
  // The space and the ampersand make the escaped form differ from the plain one, so both have to
  // be searched for.
  const std::string key = "Sub Key&9d41";  // also checked in its escaped form
  const std::string escaped = "Sub%20Key%269d41";
  // Also requires some text, since an empty message would pass the searches without proving
  // anything.
  auto expect_clean = [&](const std::string& text) {
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find(key), std::string::npos) << text;
    EXPECT_EQ(text.find(escaped), std::string::npos) << text;
    EXPECT_EQ(text.find("subscription-key"), std::string::npos) << text;
  };

  {
    ModelClientApi refused(key, "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::UnusedPort()));
    ::testing::internal::CaptureStdout();
    try {
      refused.GetFormat("X12", "A", "V", "M", "");
      ADD_FAILURE() << "no failure for a refused connection";
    } catch (const HttpRequestError& e) {
      expect_clean(e.what());
    }
    // No answer arrived, so there is no status name to print.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  }
  {
    ModelClientApi bad_host(key, "http://" + key + "@/x");  // the key in the address itself
    try {
      bad_host.GetFormat("X12", "A", "V", "M", "");
      ADD_FAILURE() << "no failure for a malformed address";
    } catch (const HttpRequestError& e) {
      expect_clean(e.what());
    }
  }
  {
    // The server would answer only after 30 seconds, but the client gives up after 300
    // milliseconds. The server's destructor cuts the delay short, so the test does not wait for
    // it.
    LoopbackHttpServer slow([](const std::string&) { return Reply{200, "late", "", std::chrono::seconds(30)}; });
    ModelClientApi client(key, slow.Url(), std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    try {
      client.GetFormat("X12", "A", "V", "M", "");
      ADD_FAILURE() << "no failure for a time-out";
    } catch (const HttpRequestError& e) {
      ADD_FAILURE() << "a time-out is not a failure of the client: " << e.what();
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(typeid(e), typeid(std::runtime_error));
      EXPECT_EQ(std::string(e.what()), "The request to the model service did not end within 300 milliseconds.");
      expect_clean(e.what());
    }
    // Ten seconds leaves room for a slow machine and is still well below the server's 30, so it
    // proves that the time limit ended the call.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
}

// A request keeps the HTTP client it started with while Init replaces the
// process-wide one.
TEST_F(ModelClientApiTest, ReplacingTheClientLeavesRequestsInFlightIntact) {
  LoopbackHttpServer server([](const std::string&) { return Reply{200, "slow model", "", std::chrono::milliseconds(400)}; });
  ModelClientApi client(kKey, server.Url());
  constexpr int kRequests = 4;
  // Sized before the threads start. Each thread writes only its own element, so no lock is needed,
  // and the answers are read after the joins.
  std::vector<std::optional<std::string>> answers(kRequests);
  std::vector<std::thread> requests;
  for (int i = 0; i < kRequests; ++i)
    requests.emplace_back([&, i] { answers[i] = client.GetFormat("X12", "A", "V", std::to_string(i), ""); });
  // Waits until the requests have reached the server. Their answers are held back for 400
  // milliseconds, so the calls to Init fall while they are still open.
  server.WaitForRequests(kRequests);
  for (int i = 0; i < 20; ++i) ModelClientApi::Init();
  for (auto& request : requests) request.join();
  for (const auto& answer : answers) EXPECT_EQ(answer, "slow model");
  // The new client serves later requests.
  EXPECT_EQ(client.GetFormat("X12", "A", "V", "9", ""), "slow model");
}

// The phrase is written as one word with each part capitalised, so 505 gives
// HttpVersionNotSupported. Codes without a name, here 418, 599, 0 and -1, come back as their
// decimal number.
TEST(HttpStatusName, GivesTheReasonPhraseAsOneWordOrTheCode) {
  const std::map<long, std::string> cases = {
      {400, "BadRequest"},          {401, "Unauthorized"},        {404, "NotFound"},
      {500, "InternalServerError"}, {503, "ServiceUnavailable"},  {505, "HttpVersionNotSupported"},
      {301, "MovedPermanently"},    {429, "TooManyRequests"},     {418, "418"},
      {599, "599"},                 {0, "0"},                     {-1, "-1"},
  };
  for (const auto& [status, name] : cases) EXPECT_EQ(HttpStatusName(status), name) << status;
}

}  // namespace
}  // namespace x12
