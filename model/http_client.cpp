/*
 * Performs blocking HTTP GETs through libcurl, with pooled easy handles and one share object for
 * DNS and TLS session data. Get borrows a handle, resets and configures it, runs the transfer on
 * the calling thread and collects the body in a Sink on its own stack; a local guard hands the
 * handle back on return or throw. Two sets of locks are involved: idle_lock_ guards the pool,
 * while libcurl takes share_locks_ itself through the callbacks registered in the constructor.
 */
#include "model/http_client.h"

#include <curl/curl.h>

#include <mutex>
#include <new>
#include <stdexcept>

#include "model/failures.h"
#include "model/query_component.h"

namespace x12 {

namespace {

// Slot uses the kind's number as its lock index, so every kind below CURL_LOCK_DATA_LAST must fit
// in share_locks_.
static_assert(CURL_LOCK_DATA_LAST <= 8, "one lock per kind of shared data");

constexpr std::size_t kMaxIdleHandles = 16;
constexpr long kMaxRedirects = 50;
constexpr const char* kProtocols = "http,https";

// The result is stored rather than thrown inside call_once, which would run the initialisation
// again after an exception. A failure is therefore kept, and each later call throws too.
void GlobalInit() {
  static std::once_flag once;
  static CURLcode result = CURLE_OK;
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (result != CURLE_OK) throw std::runtime_error("The HTTP client could not be initialised.");
}

struct Sink {
  std::string body;
  bool out_of_memory = false;
};

// 30000 gives "30 seconds", 1500 gives "1500 milliseconds".
std::string DurationText(std::chrono::milliseconds timeout) {
  const auto ms = timeout.count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " seconds";
  return std::to_string(ms) + " milliseconds";
}

// The transfer's own text, unless it could carry the address or the key:
// then the generic text of the error code.
std::string FailureText(CURLcode code, const char* buffer, std::string_view secret) {
  std::string text(buffer);
  std::string encoded;
  AppendQueryComponent(encoded, secret);
  // An empty part counts as absent: find would match it in any text, and an empty secret would
  // then always force the generic message.
  const auto holds = [&text](std::string_view part) {
    return !part.empty() && text.find(part) != std::string::npos;
  };
  if (text.empty() || holds(secret) || holds(encoded) || holds("?") || holds("subscription-key"))
    text = curl_easy_strerror(code);
  return text;
}

}  // namespace

struct HttpClientCallbacks {
  // The access mode is ignored, so shared readers of one kind of data also exclude each other.
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* client) {
    static_cast<HttpClient*>(client)->share_locks_[Slot(data)].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* client) {
    static_cast<HttpClient*>(client)->share_locks_[Slot(data)].unlock();
  }
  static std::size_t Slot(curl_lock_data data) {
    const auto slot = static_cast<std::size_t>(data);
    return slot < 8 ? slot : 0;
  }
  static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    try {
      sink->body.append(data, size * count);
    } catch (const std::bad_alloc&) {
      sink->out_of_memory = true;
      // A count other than the one offered makes libcurl fail the transfer. The exception must not
      // unwind through libcurl's C frames, so the flag carries it to Get.
      return 0;  // ends the transfer
    }
    return size * count;
  }
};

HttpClient::HttpClient() {
  GlobalInit();
  share_ = curl_share_init();
  if (share_ == nullptr) throw std::bad_alloc();
  // Connections themselves are not shared: libcurl does not support one
  // connection cache used by concurrent threads. Idle handles keep theirs.
  curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &HttpClientCallbacks::Lock);
  curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &HttpClientCallbacks::Unlock);
  // The share keeps this pointer for its callbacks, so the client must stay at one address.
  curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

HttpClient::~HttpClient() {
  // Handles go first: libcurl refuses to free a share that is still attached to one. No Get may be
  // running by now.
  for (void* handle : idle_) curl_easy_cleanup(handle);
  curl_share_cleanup(share_);
}

void* HttpClient::AcquireHandle() {
  {
    std::lock_guard<std::mutex> guard(idle_lock_);
    if (!idle_.empty()) {
      // The handle returned last is taken first, as its connections are the likeliest to be still
      // open.
      void* handle = idle_.back();
      idle_.pop_back();
      return handle;
    }
  }
  void* handle = curl_easy_init();
  if (handle == nullptr) throw std::bad_alloc();
  return handle;
}

// Runs from a destructor in Get, so nothing may be thrown: if the pool is full or cannot grow, the
// handle is destroyed instead, outside the lock.
void HttpClient::ReleaseHandle(void* handle) {
  {
    std::lock_guard<std::mutex> guard(idle_lock_);
    if (idle_.size() < kMaxIdleHandles) {
      try {
        idle_.push_back(handle);
        return;
      } catch (const std::bad_alloc&) {
      }
    }
  }
  curl_easy_cleanup(handle);
}

HttpClient::Response HttpClient::Get(const std::string& url, std::chrono::milliseconds timeout,
                                     std::string_view secret) {
  CURL* handle = AcquireHandle();
  struct Release {
    HttpClient* client;
    CURL* handle;
    ~Release() { client->ReleaseHandle(handle); }
  } release{this, handle};

  // Reset keeps the handle's live connections; every option is set anew.
  curl_easy_reset(handle);
  Sink sink;
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(handle, CURLOPT_SHARE, share_);
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kProtocols);
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals: we run on many threads
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HttpClientCallbacks::Write);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);

  const CURLcode code = curl_easy_perform(handle);
  // The buffer lives on this frame: the handle must not point at it later.
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
  // Tested before the code, since the aborted write would otherwise be reported as an
  // HttpRequestError.
  if (sink.out_of_memory) throw std::bad_alloc();
  if (code == CURLE_OPERATION_TIMEDOUT)
    throw std::runtime_error("The request to the model service did not end within " + DurationText(timeout) + ".");
  if (code != CURLE_OK) throw HttpRequestError(FailureText(code, error, secret));

  // An HTTP error status is not a transfer failure here: a 404 comes back as a Response with
  // Status 404 and its body.
  Response response;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.Status);
  response.Body = std::move(sink.body);
  return response;
}

}  // namespace x12
