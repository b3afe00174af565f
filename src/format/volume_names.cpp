#include "format/volume_names.h"

#include <cstring>
#include <initializer_list>

#include "base/strings.h"
#include "platform/platform.h"
#include "support/path_names.h"
#include "support/text_encoding.h"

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

// A carry through every digit of the number needs one more digit in front:
// when the buffer has no room for it the name stays as it was.
void NextNewSchemeName(char* name, size_t size) {
  const size_t length = std::strlen(name);
  char* last = LastVolumeDigit(name);
  char* first = last;
  while (*first == '9' && first > name && IsDigit(first[-1])) first--;
  if (*first == '9' && length + 2 > size) return;
  for (char* q = last;; q--) {
    if (++*q != ':') return;
    *q = '0';
    if (q == first) {
      std::memmove(q + 1, q, std::strlen(q) + 1);
      *q = '1';
      return;
    }
  }
}

}  // namespace

void MakeNextVolumeName(char* name, bool oldScheme, size_t size) {
  if (!*name || std::strlen(name) >= size) return;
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

namespace {

// Adds `name` with its extension replaced by `extension` (or kept, for
// null) when it fits and is not there yet.
void AddCandidate(const char* name, const char* extension, char (*candidates)[1024], int most, int& count) {
  if (count >= most) return;
  char candidate[kMaxVolumeName];
  CopyString(candidate, name, sizeof candidate);
  if (extension) {
    char* dot = FindLastChar(NamePart(candidate), '.');
    if (!dot || static_cast<size_t>(dot - candidate) + std::strlen(extension) + 2 > sizeof candidate) return;
    std::strcpy(dot + 1, extension);
  }
  for (int i = 0; i < count; i++) {
    if (std::strcmp(candidates[i], candidate) == 0) return;
  }
  std::memcpy(candidates[count++], candidate, std::strlen(candidate) + 1);
}

}  // namespace

int FirstVolumeCandidates(const char* name, char (*candidates)[1024], int most) {
  int count = 0;
  const size_t length = std::strlen(name);
  if (length == 0 || length >= kMaxVolumeName) return 0;
  char work[kMaxVolumeName];
  std::memcpy(work, name, length + 1);
  // New scheme: the run of digits that holds the volume number.
  char* last = LastVolumeDigit(work);
  if (IsDigit(*last) && last >= NamePart(work)) {
    char* first = last;
    while (first > work && IsDigit(first[-1])) first--;
    const size_t width = static_cast<size_t>(last - first) + 1;
    for (size_t digits : {width, size_t{1}}) {
      char renamed[kMaxVolumeName];
      const size_t before = static_cast<size_t>(first - work);
      std::memcpy(renamed, work, before);
      std::memset(renamed + before, '0', digits - 1);
      renamed[before + digits - 1] = '1';
      CopyString(renamed + before + digits, last + 1, sizeof renamed - before - digits);
      AddCandidate(renamed, nullptr, candidates, most, count);
      AddCandidate(renamed, "exe", candidates, most, count);
    }
  }
  // Old scheme: the extension counts, and the first volume has its own.
  AddCandidate(work, "vnk", candidates, most, count);
  AddCandidate(work, "exe", candidates, most, count);
  return count;
}

}  // namespace vnk
