// Peak resident memory of a piece of work, measured in a child process of
// its own so that the peaks of several runs do not mix.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace x12::bench {

// A field of /proc/self/status in kB, or -1.
inline long StatusKb(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long kb = -1;
  const std::size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      kb = std::strtol(line + length + 1, nullptr, 10);
      break;
    }
  std::fclose(status);
  return kb;
}

// Sets the peak resident size back to the current one.
inline bool ResetPeak() {
  const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
  if (fd < 0) return false;
  const bool done = ::write(fd, "5", 1) == 1;
  ::close(fd);
  return done;
}

// Runs measure() in a child process and reads its plain result back through
// a pipe.
template <class Result, class Measure>
bool MeasureInChild(Measure&& measure, Result& out) {
  static_assert(std::is_trivially_copyable_v<Result>);
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::close(fds[0]);
    const Result result = measure();
    const bool sent = ::write(fds[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    ::_exit(sent ? 0 : 1);
  }
  ::close(fds[1]);
  const bool read = ::read(fds[0], &out, sizeof out) == static_cast<ssize_t>(sizeof out);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The extra memory of the larger run over the smaller's. The extras are a
// handful of pages; one page of slack keeps the ratio defined when the
// smaller needs none.
inline double ExtraMemoryRatio(long smallExtraKb, long largeExtraKb) {
  const long pageKb = ::sysconf(_SC_PAGESIZE) / 1024;
  return static_cast<double>(largeExtraKb + pageKb) / static_cast<double>(smallExtraKb + pageKb);
}

}  // namespace x12::bench
