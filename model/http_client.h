// An HTTP client for the remote model service that many threads use at once:
// one easy handle per request in flight, a shared DNS cache and TLS session
// cache, and idle handles kept so that their connections are reused.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace x12 {

class HttpClient {
 public:
  struct Response {
    long Status = 0;
    std::string Body;
  };

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // A GET with no body; redirects are followed over http and https only and
  // certificates are checked. The whole body is read. A failed transfer
  // raises HttpRequestError with the transfer's text; a request that does
  // not end within timeout raises std::runtime_error. No raised text holds
  // secret or the query of url.
  Response Get(const std::string& url, std::chrono::milliseconds timeout, std::string_view secret);

 private:
  void* AcquireHandle();
  void ReleaseHandle(void* handle);

  void* share_;
  std::mutex share_locks_[8];  // one per kind of shared data
  std::mutex idle_lock_;
  std::vector<void*> idle_;

  friend struct HttpClientCallbacks;
};

}  // namespace x12
