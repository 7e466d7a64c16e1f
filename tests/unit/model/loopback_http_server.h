// A small HTTP/1.1 server on 127.0.0.1 for tests of the model service client:
// it records each request target and answers as the test's handler says.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace x12::testing_support {

// In the initializer list the names inside the parentheses mean the parameters, not the members,
// so each string is moved from its parameter. The defaults allow short forms such as a status and
// a body.
struct Reply {
  Reply(int status = 200, std::string body = {}, std::string headers = {},
        std::chrono::milliseconds delay = std::chrono::milliseconds(0))
      : status(status), body(std::move(body)), headers(std::move(headers)), delay(delay) {}
  int status;
  std::string body;
  std::string headers;               // extra header lines, each ending in "\r\n"
  std::chrono::milliseconds delay;   // before the answer; cut short when the server stops
};

// A proxy set in the environment must not catch the requests to loopback.
// Call before any thread runs.
inline void BypassProxiesForLoopback() {
  ::setenv("no_proxy", "127.0.0.1", 1);
  ::setenv("NO_PROXY", "127.0.0.1", 1);
}

// One thread accepts connections and starts another thread for each of them. The handler runs on
// those threads, possibly several at once, so any state it shares needs its own protection. lock_
// guards stop_ and targets_.
class LoopbackHttpServer {
 public:
  using Handler = std::function<Reply(const std::string& target)>;

  explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) throw std::runtime_error("socket");
    const int yes = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // the system picks a free port
    // The socket listens before the constructor returns, so a client may connect at once.
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listen_, 16) != 0)
      throw std::runtime_error("bind");
    // Reads back the port that the system chose for port 0.
    socklen_t length = sizeof address;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, because the thread uses listen_ and the members must be ready before it runs.
    acceptor_ = std::thread([this] { AcceptLoop(); });
  }

  // The order matters: stop_ is set under the lock, the notification ends pending delays, and the
  // acceptor is joined before the workers, since it could otherwise still add to workers_ during
  // the loop. The socket is closed once no thread uses it.
  ~LoopbackHttpServer() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    acceptor_.join();
    for (auto& worker : workers_) worker.join();
    ::close(listen_);
  }

  int Port() const { return port_; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Returns a copy, so the caller can read it without the lock while requests still arrive.
  std::vector<std::string> Targets() const {
    std::lock_guard<std::mutex> guard(lock_);
    return targets_;
  }
  std::size_t RequestCount() const { return Targets().size(); }

  // Blocks until at least count requests have arrived (or a second passed).
  void WaitForRequests(std::size_t count) {
    std::unique_lock<std::mutex> guard(lock_);
    // After ten seconds the wait ends without an error, so a caller that needs the count must
    // check it.
    wake_.wait_for(guard, std::chrono::seconds(10), [&] { return targets_.size() >= count; });
  }

  // A port on which nothing listens: bound once, then closed again.
  static int UnusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
  }

 private:
  bool Stopping() {
    std::lock_guard<std::mutex> guard(lock_);
    return stop_;
  }

  void AcceptLoop() {
    while (!Stopping()) {
      pollfd ready{listen_, POLLIN, 0};
      // The short time-out brings the loop back to look at stop_ about every 20 milliseconds; a
      // plain accept could block the destructor for good.
      if (::poll(&ready, 1, 20) <= 0) continue;
      const int connection = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      workers_.emplace_back([this, connection] { Serve(connection); });
    }
  }

  void Serve(int connection) {
    std::string request;
    char chunk[4096];
    // Reads up to the blank line that ends the headers. A request body is not waited for, which is
    // enough for GET.
    while (request.find("\r\n\r\n") == std::string::npos && !Stopping()) {
      pollfd ready{connection, POLLIN, 0};
      if (::poll(&ready, 1, 20) <= 0) continue;
      const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
      // Zero means the client closed the connection, a negative value an error. What has arrived
      // so far is still parsed.
      if (got <= 0) break;
      request.append(chunk, static_cast<std::size_t>(got));
    }
    // The target lies between the first two spaces. In GET /format?x=1 HTTP/1.1 they are at 3 and
    // 15, which gives 11 characters from position 4. Without two spaces the connection is closed
    // with no answer.
    const std::size_t start = request.find(' ');
    const std::size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    if (end != std::string::npos) {
      const std::string target = request.substr(start + 1, end - start - 1);
      {
        // Recorded before the handler and the delay, so WaitForRequests also counts requests that
        // are still unanswered.
        std::lock_guard<std::mutex> guard(lock_);
        targets_.push_back(target);
      }
      wake_.notify_all();
      // Called without the lock, so a slow handler does not hold up other requests.
      const Reply reply = handler_(target);
      {
        std::unique_lock<std::mutex> guard(lock_);
        wake_.wait_for(guard, reply.delay, [this] { return stop_; });
      }
      const std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " Status\r\nContent-Length: " +
                                 std::to_string(reply.body.size()) + "\r\nConnection: close\r\n" + reply.headers +
                                 "\r\n" + reply.body;
      std::size_t sent = 0;
      while (sent < answer.size()) {
        // One call may send only part of the answer, hence the loop. MSG_NOSIGNAL turns a client
        // that hung up into an error return; otherwise SIGPIPE could end the test program.
        const ssize_t put = ::send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (put <= 0) break;
        sent += static_cast<std::size_t>(put);
      }
    }
    ::close(connection);
  }

  Handler handler_;
  int listen_ = -1;
  int port_ = 0;
  mutable std::mutex lock_;
  // Serves both WaitForRequests and the reply delays, so it is signalled with notify_all.
  std::condition_variable wake_;
  bool stop_ = false;
  std::vector<std::string> targets_;
  std::thread acceptor_;
  std::vector<std::thread> workers_;  // touched by the acceptor thread only, then joined
};

}  // namespace x12::testing_support
