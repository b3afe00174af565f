/*
 * Routes file operations to the platform, checking first that each change to a name stays inside
 * the run's write confinement. ConfineTo fills confinement_, and Allowed consults it. A refused
 * change returns the platform's own failure value (kNoFile, false, 1 or 2, AttributeWrite::Failed)
 * without calling the system. An empty wide name is passed on as null, so the narrow name is used
 * alone. Calls on an already open FileId are forwarded without a check.
 */
#include "support/file_access.h"

namespace vnk {

namespace {

// Null and "" both mean "no wide name", so callers may pass either.
const WideChar* WideOrNull(const WideChar* wideName) { return wideName && wideName[0] ? wideName : nullptr; }

}  // namespace

// The result is the platform's: false leaves the run unconfined, as the header says.
bool FileAccess::ConfineTo(const char* folder, const WideChar* wideFolder) {
  return platform::PrepareWriteConfinement(folder, WideOrNull(wideFolder), &confinement_);
}

bool FileAccess::Allowed(const char* name, const WideChar* wideName) const {
  // A null narrow name is checked as "", so the wide name alone decides.
  return platform::ChangeStaysInside(confinement_, name ? name : "", WideOrNull(wideName));
}

platform::FileId FileAccess::Open(const char* name, const WideChar* wideName, bool forUpdate, bool shareWrite) {
  // Only an open for update is checked; a read-only open changes nothing and is allowed anywhere.
  if (forUpdate && !Allowed(name, wideName)) return platform::kNoFile;
  return platform::FileOpen(name ? name : "", WideOrNull(wideName), forUpdate, shareWrite);
}

// Create and CreateNew are always checked, since both make or overwrite a name.
platform::FileId FileAccess::Create(const char* name, const WideChar* wideName) {
  if (!Allowed(name, wideName)) return platform::kNoFile;
  return platform::FileCreate(name ? name : "", WideOrNull(wideName));
}

platform::FileId FileAccess::CreateNew(const char* name, const WideChar* wideName) {
  if (!Allowed(name, wideName)) return platform::kNoFile;
  return platform::FileCreateNew(name ? name : "", WideOrNull(wideName));
}

// Calls by FileId reach the platform unchecked: the confinement is judged by name, at open or
// create time.
bool FileAccess::Close(platform::FileId file) { return platform::FileClose(file); }

bool FileAccess::Read(platform::FileId file, void* buffer, uint32_t count, uint32_t* done) {
  return platform::FileRead(file, buffer, count, done);
}

bool FileAccess::Write(platform::FileId file, const void* buffer, uint32_t count, uint32_t* done) {
  return platform::FileWrite(file, buffer, count, done);
}

bool FileAccess::Seek(platform::FileId file, int64_t offset, int origin, int64_t* position) {
  return platform::FileSeek(file, offset, origin, position);
}

bool FileAccess::Truncate(platform::FileId file) { return platform::FileTruncate(file); }

bool FileAccess::SetTimes(platform::FileId file, const uint64_t* creation, const uint64_t* access,
                          const uint64_t* modification) {
  return platform::FileSetTimes(file, creation, access, modification);
}

bool FileAccess::SetUnixMode(platform::FileId file, uint32_t mode) { return platform::FileSetUnixMode(file, mode); }

// The && order matters: the platform is asked only after Allowed passes.
bool FileAccess::SetAttributes(const char* name, const WideChar* wideName, uint32_t attributes) {
  return Allowed(name, wideName) && platform::NameSetAttributes(name, WideOrNull(wideName), attributes);
}

bool FileAccess::Delete(const char* name, const WideChar* wideName) {
  return Allowed(name, wideName) && platform::NameDelete(name, WideOrNull(wideName));
}

// On refusal, Allowed has set the last-error value, which is mapped to the 1 or 2 documented in
// the header.
int FileAccess::CreateFolder(const char* name, const WideChar* wideName) {
  // A folder of the path that is missing is said as the system says it.
  if (!Allowed(name, wideName)) return platform::IsMissingPathError(platform::LastErrorValue()) ? 2 : 1;
  // Unconfined or allowed, the platform's own 0, 1 or 2 comes back.
  return platform::NameCreateFolder(name, WideOrNull(wideName));
}

// Both ends are checked by narrow name alone; a refused source skips the check of the destination.
bool FileAccess::Move(const char* from, const char* to) {
  return Allowed(from, nullptr) && Allowed(to, nullptr) && platform::NameMove(from, to);
}

bool FileAccess::AcceptsFile(const char* name, const WideChar* wideName) {
  return Allowed(name, wideName) && platform::NameAcceptsFile(name, WideOrNull(wideName));
}

// The source and the destination must both be inside, since the move removes one name and
// overwrites the other.
bool FileAccess::Replace(const char* from, const WideChar* fromWide, const char* to, const WideChar* toWide) {
  return Allowed(from, fromWide) && Allowed(to, toWide) &&
         platform::NameReplace(from, WideOrNull(fromWide), to, WideOrNull(toWide));
}

bool FileAccess::SetTimes(const char* name, const WideChar* wideName, const uint64_t* creation,
                          const uint64_t* access, const uint64_t* modification) {
  return Allowed(name, wideName) && platform::NameSetTimes(name, WideOrNull(wideName), creation, access, modification);
}

bool FileAccess::SetUnixMode(const char* name, const WideChar* wideName, uint32_t mode) {
  return Allowed(name, wideName) && platform::NameSetUnixMode(name, WideOrNull(wideName), mode);
}

bool FileAccess::CreateSymbolicLink(const char* name, const WideChar* wideName, const char* target) {
  return Allowed(name, wideName) && platform::NameCreateSymbolicLink(name, WideOrNull(wideName), target);
}

bool FileAccess::SetSecurity(const char* name, const WideChar* wideName, uint32_t information,
                             const void* descriptor) {
  return Allowed(name, wideName) && platform::NameSetSecurity(name, WideOrNull(wideName), information, descriptor);
}

platform::AttributeWrite FileAccess::SetExtendedAttribute(const char* name, const WideChar* wideName,
                                                          const char* attribute, const void* value, size_t size) {
  // A refusal reports Failed, like a failed write of the attribute.
  if (!Allowed(name, wideName)) return platform::AttributeWrite::Failed;
  return platform::NameSetExtendedAttribute(name, WideOrNull(wideName), attribute, value, size);
}

// Only the path given is checked, not each entry below it.
bool FileAccess::DeleteFolderTree(const char* path) { return Allowed(path, nullptr) && platform::DeleteFolderTree(path); }

bool FileAccess::MarkExecutable(const char* name) { return Allowed(name, nullptr) && platform::MarkExecutable(name); }

// The platform is called without a confinement check, and its int result comes back unchanged.
int FileAccess::CreatePrivateFolder(const char* name) { return platform::NameCreatePrivateFolder(name); }

}  // namespace vnk
