// A file name of the engine turned into a POSIX path by the dual-name rule:
// the wide name when it is given and not empty (converted to UTF-8, an
// unpaired surrogate becoming U+FFFD), otherwise the narrow name (already
// UTF-8); every "\" becomes "/".
#pragma once
#include <cstddef>

namespace vnk::platform::posix {

struct NativeName {
  NativeName(const char* name, const char16_t* wideName);
  // False when the name does not fit; errno is then ENAMETOOLONG.
  bool ok = false;
  char path[4096];
};

// The last component of a native path (after its last "/").
const char* NativeLeaf(const char* path);

}  // namespace vnk::platform::posix
