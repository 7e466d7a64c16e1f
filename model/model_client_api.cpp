/*
 * Fetches a model file with one blocking GET and turns the status code into bytes, an exception or
 * an empty result. The HTTP client is shared by all instances through a slot that Init fills, so
 * Init must have run before the first GetFormat. Each instance adds only its own key, address and
 * timeout.
 */
#include "model/model_client_api.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "model/failures.h"
#include "model/http_client.h"
#include "model/http_status_name.h"
#include "model/process_lock.h"
#include "model/query_component.h"
#include "model/shared_slot.h"

namespace x12 {
namespace {

// Replaced whole under the process lock, read without it: a request keeps
// the client it loaded alive until it ends.
SharedSlot<HttpClient>& SharedHttpClient() {
  // Built on first use and empty until Init stores a client, which is why GetFormat checks for
  // null.
  static SharedSlot<HttpClient> client;
  return client;
}

void WriteStatusLine(long status) {
  const std::string line = HttpStatusName(status) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

// Nothing is put between the macro's value and "aot", so the macro must bring any separator the
// address needs.
ModelClientApi::ModelClientApi(std::string subscriptionKey)
    : ModelClientApi(std::move(subscriptionKey), std::string(X12_MODEL_SERVICE_URL) + "aot" + "/v1") {}

ModelClientApi::ModelClientApi(std::string subscriptionKey, std::string address, std::chrono::milliseconds timeout)
    : subscription_key_(std::move(subscriptionKey)), address_(std::move(address)), timeout_(timeout) {}

void ModelClientApi::Init() {
  // The client is built before the lock is taken, so the lock does not cover its construction.
  auto client = std::make_shared<HttpClient>();
  std::lock_guard<std::recursive_mutex> guard(ProcessLock());
  SharedHttpClient().store(std::move(client));
}

// The address goes in as it stands, while each value is percent-encoded, so an "&" or "=" inside a
// value cannot split the query. The model parameter is left out entirely when the name is empty.
std::string ModelClientApi::RequestAddress(const std::string& format, const std::string& agency,
                                           const std::string& version, const std::string& message,
                                           const std::string& model) const {
  std::string url = address_;
  url += "/format?format=";
  AppendQueryComponent(url, format);
  url += "&agency=";
  AppendQueryComponent(url, agency);
  url += "&version=";
  AppendQueryComponent(url, version);
  url += "&message=";
  AppendQueryComponent(url, message);
  url += "&subscription-key=";
  AppendQueryComponent(url, subscription_key_);
  if (!model.empty()) {
    url += "&model=";
    AppendQueryComponent(url, model);
  }
  return url;
}

std::optional<std::string> ModelClientApi::GetFormat(const std::string& format, const std::string& agency,
                                                     const std::string& version, const std::string& message,
                                                     const std::string& model) {
  // This local pointer keeps the client alive for the whole request, even if Init replaces it
  // meanwhile.
  const std::shared_ptr<HttpClient> client = SharedHttpClient().load();
  if (!client) throw std::logic_error("The HTTP client of the model service is not initialised.");

  HttpClient::Response response =
      client->Get(RequestAddress(format, agency, version, message, model), timeout_, subscription_key_);
  const long status = response.Status;
  // An empty body still counts as a result here: the optional holds an empty string, not nullopt.
  if (status >= 200 && status <= 299) return std::move(response.Body);

  // Written before the throws below, so each status outside 200 to 299 leaves a line on stdout.
  WriteStatusLine(status);
  if (status >= 402 && status <= 499)
    throw HttpRequestError("Can't connect to Sardune API. HTTP code " + std::to_string(status));
  if (status == 401) throw HttpRequestError("Invalid API key");
  if (status == 400) {
    if (!model.empty())
      throw InvalidDataError("Format not found in Sardune for model=" + model + " message=" + message + ".");
    throw InvalidDataError("Format not found in Sardune for format=" + format + " agency=" + agency +
                           " version=" + version + " message=" + message);
  }
  // What remains, such as 302 or 503, is not an exception: the caller sees the same empty result
  // as for a missing model.
  return std::nullopt;
}

}  // namespace x12
