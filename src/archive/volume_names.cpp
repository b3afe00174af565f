#include "archive/volume_names.h"

#include <cstring>

#include "extract/path_names.h"
#include "extract/text_encoding.h"
#include "platform/platform.h"

namespace vnk {

namespace {

// Digits and dots are single-byte characters in every code page the module
// meets, and no trail byte of a double-byte or UTF-8 character is one, so
// stepping left byte by byte finds the same digits and dots as stepping by
// characters.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr size_t kMaxVolumeName = 1024;

// The extension's dot in the name part, or null. A missing or empty
// extension, and "exe" or "sfx", become "vnk".
char* NormaliseExtension(char* name, size_t size) {
  char* dot = FindLastChar(NamePart(name), '.');
  if (!dot) {
    if (std::strlen(name) + 5 > size) return nullptr;
    std::strcat(name, ".vnk");
    return FindLastChar(NamePart(name), '.');
  }
  const char* extension = dot + 1;
  if (!*extension || platform::CompareNoCaseN(extension, "exe", -1) == 0 ||
      platform::CompareNoCaseN(extension, "sfx", -1) == 0) {
    if ((dot - name) + 5 > static_cast<ptrdiff_t>(size)) return nullptr;
    std::strcpy(dot + 1, "vnk");
  }
  return dot;
}

// ".vnk" becomes ".v00"; ".v00" counts up to ".v99", then ".w00"; "999" to "A00".
void NextOldSchemeName(char* dot) {
  if (!IsDigit(dot[2]) || !IsDigit(dot[3])) {
    std::strcpy(dot + 2, "00");
    return;
  }
  for (char* q = dot + 3;; q--) {
    if (++*q != ':') return;  // ':' follows '9'
    if (q[-1] == '.') {
      *q = 'A';
      return;
    }
    *q = '0';
  }
}

// The last digit of the volume number. A second run of digits in the same
// dot-separated part wins when the name's first dot comes before it:
// a.b1c2.vnk counts at the 1, vol1of3.vnk at the 3.
char* LastVolumeDigit(char* name) {
  char* p = name + std::strlen(name) - 1;
  while (!IsDigit(*p) && p > name) p--;
  char* q = p;
  while (IsDigit(*q) && q > name) q--;
  for (; q > name && *q != '.'; q--) {
    if (IsDigit(*q)) {
      const char* firstDot = FindChar(NamePart(name), '.');
      return (firstDot && firstDot < q) ? q : p;
    }
  }
  return p;
}

// Works on a copy: a carry that needs one more digit than the buffer holds
// leaves the name as it was.
void NextNewSchemeName(char* name, size_t size) {
  char next[kMaxVolumeName + 2];
  const size_t length = std::strlen(name);
  std::memcpy(next, name, length + 1);
  char* q = LastVolumeDigit(next);
  for (;;) {
    if (++*q != ':') break;
    *q = '0';
    if (q == next || !IsDigit(q[-1])) {
      // All digits carried over: a new leading "1" goes in front of them.
      if (length + 2 > size) return;
      std::memmove(q + 1, q, std::strlen(q) + 1);
      *q = '1';
      break;
    }
    q--;
  }
  std::memcpy(name, next, std::strlen(next) + 1);
}

}  // namespace

void MakeNextVolumeName(char* name, bool oldScheme, size_t size) {
  if (!*name || size > kMaxVolumeName || std::strlen(name) >= size) return;
  char* dot = NormaliseExtension(name, size);
  if (!dot) return;
  if (oldScheme) {
    // ".v00" needs four characters and the terminator after the dot.
    if ((dot - name) + 5 > static_cast<ptrdiff_t>(size)) return;
    NextOldSchemeName(dot);
  } else {
    NextNewSchemeName(name, size);
  }
}

}  // namespace vnk
