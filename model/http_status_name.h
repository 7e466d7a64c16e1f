// The name of an HTTP status: its standard reason phrase as one word with
// capitals (NotFound), or the decimal code when it has no standard name.
#pragma once

#include <string>

namespace x12 {

std::string HttpStatusName(long status);

}  // namespace x12
