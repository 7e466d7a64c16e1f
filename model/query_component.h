// Percent-encoding of a URL query component: unreserved characters pass,
// every other byte of the UTF-8 text becomes %XX in upper-case hex.
#pragma once

#include <string>
#include <string_view>

namespace x12 {

// Invalid UTF-8 is encoded as U+FFFD, so the service always gets valid text.
void AppendQueryComponent(std::string& out, std::string_view value);

}  // namespace x12
