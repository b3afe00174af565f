// An engine path turned into a POSIX one: every "\" becomes "/".
#pragma once
#include "base/strings.h"

namespace vnk::platform {

struct SystemPath {
  explicit SystemPath(const char* enginePath) {
    size_t i = 0;
    for (; enginePath[i] && i + 1 < sizeof path; i++) path[i] = enginePath[i] == '\\' ? '/' : enginePath[i];
    path[i] = 0;
  }
  char path[kNameBufferSize];
};

}  // namespace vnk::platform
