#include "support/wildcard_mask.h"

#include <cstring>

#include "platform/platform.h"
#include "support/path_names.h"
#include "support/text_encoding.h"

namespace vnk {

namespace {

// Names whose last component starts with this are the module's own and are
// never extracted.
const char kReservedPrefix[] = "__vnk_";

uint32_t CharAt(const char* p, const char** next, bool caseSensitive) {
  size_t length;
  uint32_t value = CharValue(p, &length);
  *next = p + length;
  return caseSensitive ? value : platform::UpperCaseChar(value);
}

bool HasWildcardChars(const char* text) { return FindChar(text, '*') || FindChar(text, '?'); }

bool Match(const char* pattern, const char* name, bool caseSensitive) {
  for (;;) {
    if (!*pattern) return !*name;
    if (*pattern == '?') {
      if (!*name) return false;
      pattern++;
      name = NextChar(name);
      continue;
    }
    if (*pattern == '*') {
      const char* rest = pattern + 1;
      if (!*rest) return true;
      if (*rest == '.') {
        if (std::strcmp(rest, ".*") == 0) return true;
        const char* dot = FindChar(name, '.');
        if (std::strcmp(rest, ".") == 0) return !dot || !dot[1];
        if (dot) {
          if (!HasWildcardChars(rest) && !FindChar(dot + 1, '.')) {
            return caseSensitive ? std::strcmp(rest + 1, dot + 1) == 0 : CompareNoCase(rest + 1, dot + 1) == 0;
          }
          name = dot;  // matching goes on from the first dot
        }
      }
      // The rest of the pattern against the name from each position on,
      // up to its last character (the empty remainder is not tried).
      for (const char* from = name; *from; from = NextChar(from)) {
        if (Match(rest, from, caseSensitive)) return true;
      }
      return false;
    }
    const char* nextPattern;
    uint32_t p = CharAt(pattern, &nextPattern, caseSensitive);
    if (!*name) {
      // A dot in the pattern at the end of the name matches the end.
      return p == '.' && Match(nextPattern, name, caseSensitive);
    }
    const char* nextName;
    uint32_t n = CharAt(name, &nextName, caseSensitive);
    if (p != n) return false;
    pattern = nextPattern;
    name = nextName;
  }
}

}  // namespace

bool WildcardMatch(const char* pattern, const char* name, bool caseSensitive) {
  return Match(pattern, name, caseSensitive);
}

bool MatchesMask(const char* mask, const char* name) {
  size_t maskLength = std::strlen(mask);
  const char* namePart = NamePart(name);
  bool reserved = std::strlen(namePart) >= sizeof kReservedPrefix - 1 &&
                  CompareNoCaseN(namePart, kReservedPrefix, sizeof kReservedPrefix - 1) == 0;
  // The "__vnk_" rule comes before everything here: a reserved name is
  // never selected, not through its folder nor by a mask that names it.
  if (reserved) return false;

  // 1. A folder mask selects the folder and everything below it.
  if (CompareNoCaseN(mask, name, static_cast<int>(maskLength)) == 0 && std::strlen(name) >= maskLength &&
      (name[maskLength] == 0 || IsPathSeparator(static_cast<unsigned char>(name[maskLength])))) {
    return true;
  }
  char maskFolder[kNameBufferSize];
  char nameFolder[kNameBufferSize];
  FolderPart(mask, maskFolder, sizeof maskFolder);
  FolderPart(name, nameFolder, sizeof nameFolder);
  // 2. The mask is the name's folder.
  if (CompareNoCase(mask, nameFolder) == 0) return true;
  // 3. Wildcards in the folder part: the whole mask against the whole name.
  if (HasWildcardChars(maskFolder)) return WildcardMatch(mask, name, false);
  // 4. Folders: with wildcards, the name's folder starts with the mask's;
  // without, the two are equal.
  const char* maskName = NamePart(mask);
  if (HasWildcardChars(maskName)) {
    if (maskFolder[0] &&
        CompareNoCaseN(nameFolder, maskFolder, static_cast<int>(std::strlen(maskFolder))) != 0) {
      return false;
    }
  } else if (CompareNoCase(maskFolder, nameFolder) != 0) {
    return false;
  }
  // 6. The name parts.
  return WildcardMatch(maskName, namePart, false);
}

bool ExcludesName(const char* mask, const char* name) {
  // Character by character, so that a double-byte character's trail byte
  // is never taken for a separator.
  for (const char* tail = name; *tail;) {
    if (MatchesMask(mask, tail)) return true;
    while (*tail && !IsPathSeparator(static_cast<unsigned char>(*tail))) tail = NextChar(tail);
    if (*tail) tail++;
  }
  return false;
}

}  // namespace vnk
