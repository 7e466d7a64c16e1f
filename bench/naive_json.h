// The benchmarks' baseline: a memchr split of X12 into segments at '~' and
// elements at '*', each element written as a JSON string, no model asked.
#pragma once

#include <cstring>
#include <string>

inline void NaiveJson(const std::string& input, std::string& out) {
  out += '[';
  const char* p = input.data();
  const char* const end = p + input.size();
  while (p < end) {
    while (p < end && (*p == '\r' || *p == '\n')) ++p;
    if (p == end) break;
    const char* stop = static_cast<const char*>(std::memchr(p, '~', static_cast<std::size_t>(end - p)));
    if (!stop) stop = end;
    if (out.size() > 1) out += ',';
    out += '[';
    for (bool first = true;; first = false) {
      const char* cut = static_cast<const char*>(std::memchr(p, '*', static_cast<std::size_t>(stop - p)));
      const char* element_end = cut ? cut : stop;
      if (!first) out += ',';
      out += '"';
      out.append(p, static_cast<std::size_t>(element_end - p));
      out += '"';
      if (!cut) break;
      p = cut + 1;
    }
    out += ']';
    p = stop + 1;
  }
  out += ']';
}
