#include "write_trap.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/native_name.h"

// The engine's platform operations that change names, by their linker names
// (CMakeLists.txt names the same symbols in its --wrap options).
#define FILE_CREATE _ZN3vnk8platform10FileCreateEPKcPKDs
#define FILE_OPEN _ZN3vnk8platform8FileOpenEPKcPKDsbb
#define NAME_SET_ATTRIBUTES _ZN3vnk8platform17NameSetAttributesEPKcPKDsj
#define NAME_DELETE _ZN3vnk8platform10NameDeleteEPKcPKDs
#define NAME_CREATE_FOLDER _ZN3vnk8platform16NameCreateFolderEPKcPKDs
#define NAME_MOVE _ZN3vnk8platform8NameMoveEPKcS2_
#define NAME_SET_TIMES _ZN3vnk8platform12NameSetTimesEPKcPKDsPKmS6_S6_
#define DELETE_FOLDER_TREE _ZN3vnk8platform16DeleteFolderTreeEPKc
#define FILE_CREATE_NEW _ZN3vnk8platform13FileCreateNewEPKcPKDs
#define NAME_REPLACE _ZN3vnk8platform11NameReplaceEPKcPKDsS2_S4_
#define MARK_EXECUTABLE _ZN3vnk8platform14MarkExecutableEPKc
#define START_PROGRAM _ZN3vnk8platform12StartProgramERKNS0_14ProgramRequestEPl
#define NAME_SET_SECURITY _ZN3vnk8platform15NameSetSecurityEPKcPKDsjPKv
#define NAME_SET_EXTENDED_ATTRIBUTE _ZN3vnk8platform24NameSetExtendedAttributeEPKcPKDsS2_PKvm
#define WRAP(name) WRAP_(name)
#define WRAP_(name) __wrap_##name
#define REAL(name) REAL_(name)
#define REAL_(name) __real_##name

using vnk::platform::FileId;

extern "C" {
FileId REAL(FILE_CREATE)(const char* name, const char16_t* wideName);
FileId REAL(FILE_OPEN)(const char* name, const char16_t* wideName, bool forUpdate, bool shareWrite);
bool REAL(NAME_SET_ATTRIBUTES)(const char* name, const char16_t* wideName, uint32_t attributes);
bool REAL(NAME_DELETE)(const char* name, const char16_t* wideName);
int REAL(NAME_CREATE_FOLDER)(const char* name, const char16_t* wideName);
bool REAL(NAME_MOVE)(const char* from, const char* to);
bool REAL(NAME_SET_TIMES)(const char* name, const char16_t* wideName, const uint64_t* creation,
                          const uint64_t* access, const uint64_t* modification);
bool REAL(DELETE_FOLDER_TREE)(const char* path);
FileId REAL(FILE_CREATE_NEW)(const char* name, const char16_t* wideName);
bool REAL(NAME_REPLACE)(const char* from, const char16_t* fromWide, const char* to, const char16_t* toWide);
bool REAL(MARK_EXECUTABLE)(const char* name);
bool REAL(NAME_SET_SECURITY)(const char* name, const char16_t* wideName, uint32_t information, const void* descriptor);
vnk::platform::AttributeWrite REAL(NAME_SET_EXTENDED_ATTRIBUTE)(const char* name, const char16_t* wideName,
                                                               const char* attribute, const void* value, size_t size);
}

namespace {

std::string gAllowed;

// "." and ".." applied to an absolute path, repeated "/" folded.
std::string Normalise(const std::string& path) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(at, slash - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

// Where the system would put `path`: its folder resolved as far as it
// exists (links followed), the rest applied to that; the last component
// itself is not followed, as the backend replaces a link rather than
// writing through it.
std::string Resolve(const char* path) {
  std::string full = path;
  if (full.empty() || full[0] != '/') {
    char current[PATH_MAX];
    full = std::string(getcwd(current, sizeof current) ? current : "") + "/" + full;
  }
  std::string head = full;
  std::string tail;
  for (;;) {
    const size_t slash = head.find_last_of('/');
    if (slash == std::string::npos) return Normalise(full);
    tail = head.substr(slash + 1) + (tail.empty() ? "" : "/" + tail);
    head = head.substr(0, slash);
    char resolved[PATH_MAX];
    if (realpath(head.empty() ? "/" : head.c_str(), resolved)) return Normalise(std::string(resolved) + "/" + tail);
  }
}

void Check(const char* operation, const char* name, const char16_t* wideName) {
  if (gAllowed.empty()) return;
  vnk::platform::posix::NativeName native(name, wideName);
  if (!native.ok) return;  // the backend refuses it without touching anything
  const std::string target = Resolve(native.path);
  if (target == gAllowed || target.compare(0, gAllowed.size() + 1, gAllowed + "/") == 0) return;
  std::fprintf(stderr, "write trap: %s of \"%s\" resolves to %s, outside %s\n", operation, native.path,
               target.c_str(), gAllowed.c_str());
  abort();
}

}  // namespace

extern "C" {

FileId WRAP(FILE_CREATE)(const char* name, const char16_t* wideName) {
  Check("create", name, wideName);
  return REAL(FILE_CREATE)(name, wideName);
}

FileId WRAP(FILE_OPEN)(const char* name, const char16_t* wideName, bool forUpdate, bool shareWrite) {
  if (forUpdate) Check("open for update", name, wideName);
  return REAL(FILE_OPEN)(name, wideName, forUpdate, shareWrite);
}

bool WRAP(NAME_SET_ATTRIBUTES)(const char* name, const char16_t* wideName, uint32_t attributes) {
  Check("attributes", name, wideName);
  return REAL(NAME_SET_ATTRIBUTES)(name, wideName, attributes);
}

bool WRAP(NAME_DELETE)(const char* name, const char16_t* wideName) {
  Check("delete", name, wideName);
  return REAL(NAME_DELETE)(name, wideName);
}

int WRAP(NAME_CREATE_FOLDER)(const char* name, const char16_t* wideName) {
  Check("create folder", name, wideName);
  return REAL(NAME_CREATE_FOLDER)(name, wideName);
}

bool WRAP(NAME_MOVE)(const char* from, const char* to) {
  Check("move from", from, nullptr);
  Check("move to", to, nullptr);
  return REAL(NAME_MOVE)(from, to);
}

bool WRAP(NAME_SET_TIMES)(const char* name, const char16_t* wideName, const uint64_t* creation, const uint64_t* access,
                          const uint64_t* modification) {
  Check("times", name, wideName);
  return REAL(NAME_SET_TIMES)(name, wideName, creation, access, modification);
}

bool WRAP(DELETE_FOLDER_TREE)(const char* path) {
  Check("delete tree", path, nullptr);
  return REAL(DELETE_FOLDER_TREE)(path);
}

FileId WRAP(FILE_CREATE_NEW)(const char* name, const char16_t* wideName) {
  Check("create new", name, wideName);
  return REAL(FILE_CREATE_NEW)(name, wideName);
}

bool WRAP(NAME_REPLACE)(const char* from, const char16_t* fromWide, const char* to, const char16_t* toWide) {
  Check("replace from", from, fromWide);
  Check("replace", to, toWide);
  return REAL(NAME_REPLACE)(from, fromWide, to, toWide);
}

bool WRAP(MARK_EXECUTABLE)(const char* name) {
  Check("mark executable", name, nullptr);
  return REAL(MARK_EXECUTABLE)(name);
}

// No program is ever started under a fuzzer, whatever a script says.
bool WRAP(START_PROGRAM)(const vnk::platform::ProgramRequest& request, vnk::platform::ProcessId*) {
  std::fprintf(stderr, "write trap: a program was to be started: %s\n", request.program);
  abort();
}

bool WRAP(NAME_SET_SECURITY)(const char* name, const char16_t* wideName, uint32_t information, const void* descriptor) {
  Check("security", name, wideName);
  return REAL(NAME_SET_SECURITY)(name, wideName, information, descriptor);
}

vnk::platform::AttributeWrite WRAP(NAME_SET_EXTENDED_ATTRIBUTE)(const char* name, const char16_t* wideName,
                                                               const char* attribute, const void* value, size_t size) {
  Check("extended attribute", name, wideName);
  return REAL(NAME_SET_EXTENDED_ATTRIBUTE)(name, wideName, attribute, value, size);
}

}  // extern "C"

namespace vnk::fuzzing {

void TrapChangesOutside(const std::string& folder) {
  gAllowed.clear();
  if (folder.empty()) return;
  char resolved[PATH_MAX];
  gAllowed = realpath(folder.c_str(), resolved) ? Normalise(resolved) : Normalise(folder);
}

}  // namespace vnk::fuzzing
