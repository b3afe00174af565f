/*
 * Takes paths and names apart and makes archived names safe to append to a destination folder.
 * Narrow paths are walked by whole characters through NextChar and CharValue, wide ones by UTF-16
 * units, and the templates below serve both widths through the Next and Take overloads.
 * StripUnsafePrefix works in two stages: SkipUnsafePrefix finds where the usable part starts, then
 * RebuildSafe copies the components from there, dropping or renaming those that could reach
 * outside the folder. The other functions are small queries and in-place edits, most of them built
 * on NamePart.
 */
#include "support/path_names.h"

#include <cstring>

#include "platform/platform.h"
#include "support/text_encoding.h"

namespace vnk {

namespace {

// Character steps: narrow strings by whole characters, wide ones by units.
inline const char* Next(const char* p) { return NextChar(p); }
// A wide step stays on the terminator, so a step taken at the end never runs past it.
inline const WideChar* Next(const WideChar* p) { return p + (*p ? 1 : 0); }

template <typename Char>
const Char* NamePartOf(const Char* path, bool firstIsSingle) {
  const Char* name = path;
  bool separator = false;
  for (const Char* p = path; *p; p = Next(p)) {
    // Each separator moves the name start past it, so the last one wins: "a\b/c" gives "c".
    if (IsPathSeparator(*p)) name = Next(p), separator = true;
  }
  // A drive prefix is skipped only when there is no separator at all: "C:x" gives "x".
  // firstIsSingle keeps a double-byte character whose second byte happens to be ':' from being
  // read as a drive.
  if (!separator && path[0] && firstIsSingle && path[1] == ':') return path + 2;
  return name;
}

// An empty path counts as single-byte without asking CharLength about its terminator.
bool FirstIsSingleByte(const char* path) { return !path[0] || CharLength(path) == 1; }

template <typename Char>
size_t Length(const Char* text) {
  size_t length = 0;
  while (text[length]) length++;
  return length;
}

// The value of the character at p and the position after it.
inline uint32_t Take(const char* p, const char** next) {
  size_t length;
  uint32_t value = CharValue(p, &length);
  *next = p + length;
  return value;
}
inline uint32_t Take(const WideChar* p, const WideChar** next) {
  *next = p + 1;
  return *p;
}

// Only 'a' to 'z' change, so device names match in any ASCII case but not through other letters.
uint32_t AsciiUpper(uint32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// Whether the text [begin, end) starts with the ASCII word (any case); the
// position after it goes to `after`.
template <typename Char>
bool StartsWithWord(const Char* begin, const Char* end, const char* word, const Char** after) {
  const Char* p = begin;
  // Steps by units, not characters: the word is ASCII, so a unit that matches it is a whole
  // character.
  for (; *word; word++, p++) {
    if (p >= end || AsciiUpper(static_cast<uint32_t>(*p) & 0xFFFF) != static_cast<uint32_t>(*word)) return false;
  }
  *after = p;
  return true;
}

// A component whose base name (before its first dot, trailing spaces left
// out) is a Windows device name.
template <typename Char>
bool IsDeviceName(const Char* begin, const Char* end) {
  // The base name ends at the first dot, and trailing spaces are trimmed, so "con .txt" is
  // compared as "CON".
  const Char* baseEnd = begin;
  while (baseEnd < end && *baseEnd != '.') baseEnd = Next(baseEnd);
  while (baseEnd > begin && baseEnd[-1] == ' ') baseEnd--;
  static const char* const kPlain[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  const Char* after;
  for (const char* device : kPlain) {
    // The word must fill the whole base name: "CONSOLE" starts with "CON" but is not a device.
    if (StartsWithWord(begin, baseEnd, device, &after) && after == baseEnd) return true;
  }
  if (StartsWithWord(begin, baseEnd, "COM", &after) || StartsWithWord(begin, baseEnd, "LPT", &after)) {
    // "COM" or "LPT" with nothing after it is not a device name.
    if (after >= baseEnd) return false;
    const Char* next;
    // Take reads a whole character, so a superscript digit is compared by its value in either
    // width.
    uint32_t digit = Take(after, &next);
    // Digits, and the superscripts one, two and three that Windows also
    // takes for port numbers.
    bool isDigit = (digit >= '0' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
    // Exactly one digit: "COM10" is not a device name.
    return isDigit && next == baseEnd;
  }
  return false;
}

// The first two rules of StripUnsafePrefix: the start of the usable part.
template <typename Char>
const Char* SkipUnsafePrefix(const Char* path, NameRules rules) {
  const Char* start = path;
  for (const Char* p = path; *p; p = Next(p)) {
    // Start moves past each "\..\" in turn: "a\..\..\b" leaves "b". A leading "..\" has no
    // separator before it and is left for the loop below.
    if (IsPathSeparator(p[0]) && p[1] == '.' && p[2] == '.' && IsPathSeparator(p[3])) start = p + 4;
  }
  // Repeats until a pass changes nothing: "C:\\srv\share\x" loses "C:" and then the network prefix
  // in one pass, and the next pass changes nothing.
  for (;;) {
    const Char* s = start;
    if (rules == NameRules::Windows && s[0] && Next(s)[0] == ':') s = Next(s) + 1;
    // Only backslashes count here, and the prefix goes only when both server and share end in one;
    // "\\srv" alone is left for the separator run.
    if (s[0] == '\\' && s[1] == '\\') {
      const Char* serverEnd = s + 2;
      while (*serverEnd && *serverEnd != '\\') serverEnd = Next(serverEnd);
      if (*serverEnd) {
        const Char* shareEnd = serverEnd + 1;
        while (*shareEnd && *shareEnd != '\\') shareEnd = Next(shareEnd);
        if (*shareEnd) s = shareEnd + 1;
      }
    }
    const Char* lastSeparator = nullptr;
    // A run such as ".\.\a" goes up to its last separator and leaves "a"; dots with no separator
    // after them stay for RebuildSafe.
    for (const Char* q = s; IsPathSeparator(*q) || *q == '.'; q++) {
      if (IsPathSeparator(*q)) lastSeparator = q;
    }
    if (lastSeparator) s = lastSeparator + 1;
    if (s == start) break;
    start = s;
  }
  return start;
}

// The closing rules: components rebuilt one by one.
template <typename Char>
size_t RebuildSafe(const Char* start, Char* destination, NameRules rules) {
  const bool windows = rules == NameRules::Windows;
  // The result is built in a local buffer and copied only when complete, so `destination` may be
  // the path it reads.
  Char result[kNameBufferSize];
  size_t used = 0;
  const Char* p = start;
  while (*p) {
    while (IsPathSeparator(*p)) p++;
    const Char* begin = p;
    size_t dots = 0;
    bool onlyDotsAndSpaces = true;
    while (*p && !IsPathSeparator(*p)) {
      if (*p == '.') {
        dots++;
      } else if (*p != ' ') {
        onlyDotsAndSpaces = false;
      }
      p = Next(p);
    }
    const Char* end = p;
    if (begin == end) continue;
    if (onlyDotsAndSpaces) {
      // Resetting `used` drops everything built so far: "a\b\..\c" gives "c". A single "." is only
      // skipped.
      if (dots >= 2) used = 0;  // a parent component: what came before goes
      continue;
    }
    const bool device = windows && IsDeviceName(begin, end);
    // Room for a separator, a device "_" and the component, plus 1 for the terminator. A name that
    // would not fit returns 0 and is skipped rather than cut.
    size_t needed = (used ? 1 : 0) + (device ? 1 : 0) + static_cast<size_t>(end - begin);
    if (used + needed + 1 > kNameBufferSize) {
      destination[0] = 0;
      return 0;
    }
    if (used) result[used++] = '\\';
    if (device) result[used++] = '_';
    // Copies unit by unit. Under Windows rules "a:b" becomes "a_b", and "CON.txt" becomes
    // "_CON.txt".
    for (const Char* c = begin; c < end; c++) result[used++] = windows && *c == ':' ? Char('_') : *c;
  }
  result[used] = 0;
  std::memcpy(destination, result, (used + 1) * sizeof(Char));
  return used;
}

}  // namespace

const char* NamePart(const char* path) { return NamePartOf(path, FirstIsSingleByte(path)); }
char* NamePart(char* path) { return const_cast<char*>(NamePart(static_cast<const char*>(path))); }
const WideChar* NamePart(const WideChar* path) { return NamePartOf(path, true); }
WideChar* NamePart(WideChar* path) { return const_cast<WideChar*>(NamePart(static_cast<const WideChar*>(path))); }

// An empty path returns the path itself.
const char* LastCharacter(const char* path) {
  const char* last = path;
  for (const char* p = path; *p; p = NextChar(p)) last = p;
  return last;
}

// Only dots in the name part count: "a.b\c" has no extension.
const char* GetExtension(const char* path) { return FindLastChar(NamePart(path), '.'); }
char* GetExtension(char* path) { return const_cast<char*>(GetExtension(static_cast<const char*>(path))); }

bool HasExtension(const char* path, const char* extension) {
  const char* dot = GetExtension(path);
  // The extension is compared without its dot: "x.TXT" has the extension "txt".
  return dot && CompareNoCase(dot + 1, extension) == 0;
}

bool HasWildcards(const char* name, const WideChar* wideName) {
  // A wide name that is not empty decides alone, and the narrow one is not looked at.
  if (wideName && wideName[0]) {
    static const WideChar kWildcards[] = {'*', '?', 0};
    return WideFindAny(wideName, kWildcards) != nullptr;
  }
  return name && (FindChar(name, '*') || FindChar(name, '?'));
}

void FolderPart(const char* path, char* destination, size_t size) {
  // "C:\a\b.txt" gives "C:\a\". A longer folder part is cut to fit `size`.
  size_t length = static_cast<size_t>(NamePart(path) - path);
  if (length + 1 > size) length = size - 1;
  std::memmove(destination, path, length);
  destination[length] = 0;
}

void FolderPart(const WideChar* path, WideChar* destination, size_t size) {
  size_t length = static_cast<size_t>(NamePart(path) - path);
  if (length + 1 > size) length = size - 1;
  std::memmove(destination, path, length * sizeof(WideChar));
  destination[length] = 0;
}

void RemoveNamePart(char* path) {
  char* name = NamePart(path);
  size_t cut = static_cast<size_t>(name - path);
  // A root is "\" (cut 1), "C:" (cut 2) or "C:\" (cut 3). These keep their separator, so "C:\a"
  // becomes "C:\", while "C:\a\b" becomes "C:\a".
  bool root = cut == 1 || ((cut == 2 || cut == 3) && path[1] == ':');
  if (cut > 0 && !root && IsPathSeparator(static_cast<unsigned char>(path[cut - 1]))) cut--;
  path[cut] = 0;
}

void SlashesToBackslashes(char* path, char* destination, size_t size) {
  if (!destination) destination = path;
  size_t length = std::strlen(path);
  // A path that is too long leaves the destination empty instead of cut.
  if (length + 1 > size) {
    destination[0] = 0;
    return;
  }
  if (destination != path) std::memcpy(destination, path, length + 1);
  // Walks whole characters, so only a "/" that is a character of its own changes.
  for (char* p = destination; *p; p = NextChar(p)) {
    if (*p == '/') *p = '\\';
  }
}

void ShownArchivedName(const char* name, char* shown) {
  CopyString(shown, name, kNameBufferSize);
  if (platform::WindowsNameRules()) return;
  for (char* p = shown; *p; p = NextChar(p)) {
    if (*p == '\\') *p = '/';
  }
}

bool HasDriveLetter(const char* path) {
  if (!path[0]) return false;
  // OemUpper lets a lower-case drive letter count.
  uint8_t upper = OemUpper(static_cast<uint8_t>(path[0]));
  return upper >= 'A' && upper <= 'Z' && path[1] == ':';
}

void PathRoot(const char* path, char* destination, size_t size) {
  destination[0] = 0;
  // Only the letter is kept, and ":\" is always added: "d:foo" gives "d:\".
  if (path[0] && path[1] == ':' && FirstIsSingleByte(path)) {
    const char root[4] = {path[0], ':', '\\', 0};
    CopyString(destination, root, size);
    return;
  }
  if (path[0] != '\\' || path[1] != '\\') return;
  const char* serverEnd = FindChar(path + 2, '\\');
  if (!serverEnd) return;
  const char* shareEnd = FindChar(serverEnd + 1, '\\');
  // "\\srv\share\a" gives "\\srv\share\", while "\\srv\share" with no backslash after it is taken
  // whole.
  size_t length = shareEnd ? static_cast<size_t>(shareEnd - path) + 1 : std::strlen(path);
  if (length + 1 > size) return;
  std::memcpy(destination, path, length);
  destination[length] = 0;
}

uint32_t VersionSuffix(char* name, WideChar* wideName, bool strip) {
  char* semicolon = FindLastChar(name, ';');
  WideChar* wideSemicolon = wideName ? const_cast<WideChar*>(WideFindLastChar(wideName, ';')) : nullptr;
  uint32_t value = 0;
  if (semicolon) {
    // Digits are read up to the first non-digit: "a.txt;12" gives 12.
    for (const char* p = semicolon + 1; *p >= '0' && *p <= '9'; p++) value = value * 10 + static_cast<uint32_t>(*p - '0');
  }
  // The wide name is asked only when the narrow one gives 0: no ";", no digits, or ";0".
  if (value == 0 && wideSemicolon) value = WideParseDecimal(wideSemicolon + 1);
  if (strip) {
    // Both names are cut, even when the value came from only one of them.
    if (semicolon) *semicolon = 0;
    if (wideSemicolon) *wideSemicolon = 0;
  }
  return value;
}

bool IsPlainAscii(const char* name) {
  for (; *name; name++) {
    unsigned char c = static_cast<unsigned char>(*name);
    if (c < 32 || c > 127) return false;
  }
  return true;
}

bool IsPlainAscii(const WideChar* name) {
  for (; *name; name++) {
    if (*name < 32 || *name > 127) return false;
  }
  return true;
}

int CompareNoCase(const char* a, const char* b) { return platform::CompareNoCaseN(a, b, -1); }
int CompareNoCaseN(const char* a, const char* b, int count) { return platform::CompareNoCaseN(a, b, count); }

NameRules NativeNameRules() { return platform::WindowsNameRules() ? NameRules::Windows : NameRules::Posix; }

size_t StripUnsafePrefix(const char* path, char* destination, NameRules rules) {
  const char* start = SkipUnsafePrefix(path, rules);
  if (std::strcmp(start, "..") == 0) start += 2;  // a lone ".." is nothing
  return RebuildSafe(start, destination, rules);
}

size_t StripUnsafePrefix(const WideChar* path, WideChar* destination, NameRules rules) {
  return RebuildSafe(SkipUnsafePrefix(path, rules), destination, rules);
}

bool IsValidLocalName(const char* path, NameRules rules) {
  if (!path[0]) return false;
  if (rules == NameRules::Posix) return true;
  for (const char* p = path; *p; p = NextChar(p)) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 32 || std::strchr("?*<>|\"", c)) return false;
    // A colon is allowed only in the first two characters: "C:\x" and "a:b" pass, "ab:c" does not.
    if (c == ':' && p - path >= 2) return false;
  }
  return true;
}

void SanitizeLocalName(char* path, NameRules rules) {
  if (rules == NameRules::Posix) return;
  for (char* p = path; *p; p = NextChar(p)) {
    unsigned char c = static_cast<unsigned char>(*p);
    // The same characters IsValidLocalName refuses become "_", and a colon in the first two
    // characters stays.
    if (c < 32 || std::strchr("?*<>|\"", c) || (c == ':' && p - path >= 2)) *p = '_';
  }
}

namespace {

// A component made of dots and spaces with two dots or more: Windows takes
// "..", ". ." and "..." alike for the parent folder.
bool IsParentComponent(const char* start, const char* end) {
  int dots = 0;
  for (const char* p = start; p < end; p++) {
    if (*p == '.') {
      dots++;
    } else if (*p != ' ') {
      return false;
    }
  }
  // "..", ". ." and "..." count, while "." and ".a" do not.
  return dots >= 2;
}

}  // namespace

bool IsPathInsideFolder(const char* path) {
  // A leading separator or a drive colon makes the path absolute.
  if (IsPathSeparator(static_cast<unsigned char>(path[0])) || (path[0] && path[1] == ':')) return false;
  const char* start = path;
  for (const char* p = path;; p = NextChar(p)) {
    // Each component is checked when its separator or the end is reached: "a\...\b" is refused,
    // "a\.b" passes. An empty path passes.
    if (*p && !IsPathSeparator(static_cast<unsigned char>(*p))) continue;
    if (IsParentComponent(start, p)) return false;
    if (!*p) return true;
    start = p + 1;
  }
}

}  // namespace vnk
