/*
 * Reports the library's version number through an optional out pointer.
 */
#include "x12.h"

namespace {
constexpr int32_t kLibraryVersion = 111;
}

extern "C" int32_t get_app_version(int32_t* version) {
  if (version) *version = kLibraryVersion;
  return 0;
}
