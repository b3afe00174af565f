// Win32 backend: files, attributes, folders, names, security descriptors and
// the write confinement. Every call that takes a name follows the dual-name
// rule (wide_name.h). Named streams need no call of their own: a stream is
// opened like a file under "file:stream".
#include <windows.h>

#include <cstring>

#include "base/strings.h"
#include "platform/platform.h"
#include "platform/win32/wide_name.h"

namespace vnk::platform {

using win32::AsWide;
using win32::UseWide;

namespace {

// A FileId carries the HANDLE's bits, cast back and forth as the open functions below do.
HANDLE ToHandle(FileId file) { return reinterpret_cast<HANDLE>(file); }

// Splits a tick count into its two DWORD halves: 0x100000002 gives high 1 and low 2.
FILETIME ToFileTime(uint64_t value) {
  FILETIME result;
  result.dwLowDateTime = static_cast<DWORD>(value);
  result.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return result;
}

// Uses the wide name when it is non-empty, and otherwise converts the ANSI name (a null name is
// taken as "") through CP_ACP. It fails on a conversion error, an empty name, or a result that
// does not fit: GetFullPathNameW then returns the size it needs, which is at least size.
bool FullWidePath(const char* name, const char16_t* wideName, WCHAR* full, DWORD size) {
  WCHAR converted[kNameBufferSize * 2];
  LPCWSTR source;
  if (wideName && wideName[0]) {
    source = AsWide(wideName);
  } else {
    if (!MultiByteToWideChar(CP_ACP, 0, name ? name : "", -1, converted, kNameBufferSize * 2)) return false;
    source = converted;
  }
  if (!source[0]) return false;
  DWORD length = GetFullPathNameW(source, size, full, nullptr);
  return length != 0 && length < size;
}

// Scans back to the last "\" or "/". "a\.." and "a\" are caught; "a\.b" and "a\..." are not.
bool IsDotLeaf(const char* name, const char16_t* wideName) {
  // The last component as written: "", "." or ".." would make the operation
  // act on a folder above its apparent place.
  if (wideName && wideName[0]) {
    size_t length = WideLength(wideName);
    size_t start = length;
    while (start > 0 && wideName[start - 1] != '\\' && wideName[start - 1] != '/') start--;
    size_t leaf = length - start;
    return leaf == 0 || (leaf <= 2 && wideName[start] == '.' && (leaf == 1 || wideName[start + 1] == '.'));
  }
  size_t length = std::strlen(name);
  size_t start = length;
  while (start > 0 && name[start - 1] != '\\' && name[start - 1] != '/') start--;
  size_t leaf = length - start;
  return leaf == 0 || (leaf <= 2 && name[start] == '.' && (leaf == 1 || name[start + 1] == '.'));
}

// A name goes through the ANSI call whenever UseWide answers no.
HANDLE OpenByName(const char* name, const char16_t* wideName, DWORD access, DWORD share, DWORD disposition,
                  DWORD flags) {
  if (UseWide(wideName)) return CreateFileW(AsWide(wideName), access, share, nullptr, disposition, flags, nullptr);
  return CreateFileA(name, access, share, nullptr, disposition, flags, nullptr);
}

}  // namespace

// Only an existing file is opened. Other openers keep read access, and get write access only with
// shareWrite. The sequential-scan flag is a read-ahead hint.
FileId FileOpen(const char* name, const char16_t* wideName, bool forUpdate, bool shareWrite) {
  DWORD access = GENERIC_READ | (forUpdate ? GENERIC_WRITE : 0);
  DWORD share = FILE_SHARE_READ | (shareWrite ? FILE_SHARE_WRITE : 0);
  HANDLE handle = OpenByName(name, wideName, access, share, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
  return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileId>(handle);
}

// CREATE_ALWAYS empties an existing file or makes a new one.
FileId FileCreate(const char* name, const char16_t* wideName) {
  HANDLE handle = OpenByName(name, wideName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, 0);
  return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileId>(handle);
}

// CREATE_NEW fails when the name is taken, which lets a caller detect a clash.
FileId FileCreateNew(const char* name, const char16_t* wideName) {
  HANDLE handle = OpenByName(name, wideName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, 0);
  return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileId>(handle);
}

bool FileClose(FileId file) { return CloseHandle(ToHandle(file)) != 0; }

// done is set even on failure. For a disk file, success with done 0 means the end of the file.
bool FileRead(FileId file, void* buffer, uint32_t count, uint32_t* done) {
  DWORD read = 0;
  BOOL ok = ReadFile(ToHandle(file), buffer, count, &read, nullptr);
  *done = read;
  return ok != 0;
}

bool FileWrite(FileId file, const void* buffer, uint32_t count, uint32_t* done) {
  DWORD written = 0;
  BOOL ok = WriteFile(ToHandle(file), buffer, count, &written, nullptr);
  *done = written;
  return ok != 0;
}

// The 64-bit offset travels in two halves: the low half as the distance, and the high half through
// high, which the call overwrites with the new position's high half. origin reaches the call
// unchanged, so it must hold FILE_BEGIN, FILE_CURRENT or FILE_END.
bool FileSeek(FileId file, int64_t offset, int origin, int64_t* position) {
  LONG high = static_cast<LONG>(offset >> 32);
  // The error is cleared first because INVALID_SET_FILE_POINTER is also a valid low half: position
  // 0x1FFFFFFFF returns it with high 1. A stale error would otherwise read as a failure.
  SetLastError(NO_ERROR);
  DWORD low = SetFilePointer(ToHandle(file), static_cast<LONG>(static_cast<uint32_t>(offset)), &high,
                             static_cast<DWORD>(origin));
  // A position whose low part is 0xFFFFFFFF is a success.
  if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return false;
  if (position) *position = static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | low);
  return true;
}

// The file ends at the current pointer, so a seek must come first.
bool FileTruncate(FileId file) { return SetEndOfFile(ToHandle(file)) != 0; }

// A null pointer leaves that time as it is; the 0 put in its place is never passed on.
bool FileSetTimes(FileId file, const uint64_t* creation, const uint64_t* access, const uint64_t* modification) {
  FILETIME c = ToFileTime(creation ? *creation : 0), a = ToFileTime(access ? *access : 0),
           m = ToFileTime(modification ? *modification : 0);
  return SetFileTime(ToHandle(file), creation ? &c : nullptr, access ? &a : nullptr, modification ? &m : nullptr) != 0;
}

// FILE_TYPE_UNKNOWN, FILE_TYPE_REMOTE and a failed query all map to Unknown.
FileKind FileKindOf(FileId file) {
  switch (GetFileType(ToHandle(file))) {
    case FILE_TYPE_DISK: return FileKind::Disk;
    case FILE_TYPE_CHAR: return FileKind::Character;
    case FILE_TYPE_PIPE: return FileKind::Pipe;
    default: return FileKind::Unknown;
  }
}

// The identity is the volume serial number plus the 64-bit file index: handles or names that yield
// equal pairs refer to one file.
bool FileIdentityOf(FileId file, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(ToHandle(file), &information)) return false;
  *identity = {information.dwVolumeSerialNumber,
               static_cast<uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
  return true;
}

// Backup semantics let a folder be opened as well as a file.
bool NameIdentityOf(const char* name, const char16_t* wideName, FileIdentity* identity) {
  // No access asked for: only the file's information is read, whoever holds
  // it open and however they share it.
  HANDLE handle = OpenByName(name, wideName, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  // The handle is needed only for the query and is closed whatever the result.
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool ok = FileIdentityOf(reinterpret_cast<FileId>(handle), identity);
  CloseHandle(handle);
  return ok;
}

// Returns INVALID_FILE_ATTRIBUTES on failure, with the reason in GetLastError; NameAcceptsFile
// relies on both.
uint32_t NameGetAttributes(const char* name, const char16_t* wideName) {
  return UseWide(wideName) ? GetFileAttributesW(AsWide(wideName)) : GetFileAttributesA(name);
}

bool NameSetAttributes(const char* name, const char16_t* wideName, uint32_t attributes) {
  return (UseWide(wideName) ? SetFileAttributesW(AsWide(wideName), attributes) : SetFileAttributesA(name, attributes)) != 0;
}

bool NameDelete(const char* name, const char16_t* wideName) {
  return (UseWide(wideName) ? DeleteFileW(AsWide(wideName)) : DeleteFileA(name)) != 0;
}

// Returns 0 when the folder is made, 2 when a folder on the way is missing, and 1 for any other
// failure, an existing name included.
int NameCreateFolder(const char* name, const char16_t* wideName) {
  bool ok = UseWide(wideName) ? CreateDirectoryW(AsWide(wideName), nullptr) : CreateDirectoryA(name, nullptr);
  if (ok) return 0;
  DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 2 : 1;
}

// Takes ANSI names only. MoveFileA does not replace an existing target; NameReplace does.
bool NameMove(const char* from, const char* to) {
  return MoveFileA(from, to) != 0;
}

// Only the last component is checked, so "C:\dir" still passes despite its ":". The ANSI scan
// steps with CharNextA so that a trail byte of a double-byte character is not taken for "\" or for
// a refused character.
bool NameAcceptsFile(const char* name, const char16_t* wideName) {
  // The characters CreateFile refuses in a name part; ":" would name a stream.
  bool refused = false;
  if (UseWide(wideName)) {
    size_t start = WideLength(wideName);
    while (start > 0 && wideName[start - 1] != '\\' && wideName[start - 1] != '/') start--;
    for (const char16_t* p = wideName + start; *p && !refused; p++) {
      refused = *p < 32 || (*p < 128 && std::strchr("<>:\"|?*", static_cast<char>(*p)));
    }
  } else {
    const char* leaf = name;
    for (const char* p = name; *p; p = CharNextA(p)) {
      if (*p == '\\' || *p == '/') leaf = p + 1;
    }
    for (const char* p = leaf; *p && !refused; p = CharNextA(p)) {
      const unsigned char c = static_cast<unsigned char>(*p);
      refused = c < 32 || std::strchr("<>:\"|?*", c);
    }
  }
  if (refused) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  // Existing folders and devices are refused with ERROR_ACCESS_DENIED. An existing file is
  // accepted, to be replaced.
  const DWORD attributes = NameGetAttributes(name, wideName);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Nothing there yet: the name is free when its folder exists.
    const DWORD error = GetLastError();
    // A missing folder gives ERROR_PATH_NOT_FOUND and therefore false, with that error left for
    // the caller.
    return error == ERROR_FILE_NOT_FOUND;
  }
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

bool NameReplace(const char* from, const char16_t* fromWide, const char* to, const char16_t* toWide) {
  // MoveFileEx rather than ReplaceFile: the new file keeps its own identity
  // (the folder's inherited security, no streams or hard links of the old
  // file), as a file extracted into an empty folder would; ReplaceFile would
  // carry the old file's security, streams and attributes over.
  if (UseWide(fromWide) && UseWide(toWide)) {
    return MoveFileExW(AsWide(fromWide), AsWide(toWide), MOVEFILE_REPLACE_EXISTING) != 0;
  }
  // Otherwise both names go through ANSI, even when one of them has a wide form.
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING)) return true;
  // Windows 9x has no MoveFileEx: the old file goes first, then the new one
  // takes its name (it is complete by now, only the step is not atomic).
  if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return false;
  // A target that exists but cannot be deleted stops the step here, before the move, so both files
  // remain.
  if (GetFileAttributesA(to) != INVALID_FILE_ATTRIBUTES && !DeleteFileA(to)) return false;
  return MoveFileA(from, to) != 0;
}

// GENERIC_WRITE covers the attribute-writing right that SetFileTime needs. The handle is closed
// whatever the result.
bool NameSetTimes(const char* name, const char16_t* wideName, const uint64_t* creation, const uint64_t* access,
                  const uint64_t* modification) {
  // Backup semantics open folders too.
  HANDLE handle = OpenByName(name, wideName, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool ok = FileSetTimes(reinterpret_cast<FileId>(handle), creation, access, modification);
  CloseHandle(handle);
  return ok;
}

// The path is resolved into a local buffer first, so a destination too small for the result
// receives nothing. length counts no terminator, hence the copy of length + 1.
bool NameFullPath(const char* name, char* destination, size_t size) {
  char full[kNameBufferSize];
  DWORD length = GetFullPathNameA(name, sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full || length >= size) return false;
  std::memcpy(destination, full, length + 1);
  return true;
}

// Named streams are kept only on the NT platform, as IsNtPlatform reports it.
StreamStore NamedStreamStore() { return IsNtPlatform() ? StreamStore::NamedStreams : StreamStore::None; }

bool KeepsSecurityDescriptors() { return IsNtPlatform(); }

bool WindowsNameRules() { return true; }

// There is no Unix metadata on this platform: the resolved path is the full path, and the mode,
// link and sparse calls report that they do nothing.
bool KeepsUnixMetadata() { return false; }
bool NameResolvedPath(const char* name, char* destination, size_t size) { return NameFullPath(name, destination, size); }
bool FileSetUnixMode(FileId, uint32_t) { return false; }
bool NameSetUnixMode(const char*, const char16_t*, uint32_t) { return false; }
// ERROR_NOT_SUPPORTED is set so that the caller's error report has a reason.
bool NameCreateSymbolicLink(const char*, const char16_t*, const char*) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return false;
}
int64_t NameReadSymbolicLink(const char*, char*, size_t) { return -1; }
bool SparseByDefault() { return false; }

// information selects which parts of the descriptor are applied. The const_cast only meets the
// API's non-const parameter.
bool NameSetSecurity(const char* name, const char16_t* wideName, uint32_t information, const void* descriptor) {
  PSECURITY_DESCRIPTOR settable = const_cast<void*>(descriptor);
  return (UseWide(wideName) ? SetFileSecurityW(AsWide(wideName), information, settable)
                            : SetFileSecurityA(name, information, settable)) != 0;
}

// Extended attributes are refused, and each of these calls sets ERROR_NOT_SUPPORTED.
AttributeWrite NameSetExtendedAttribute(const char*, const char16_t*, const char*, const void*, size_t) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return AttributeWrite::Refused;
}

int64_t NameListExtendedAttributes(const char*, char*, size_t) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}

int64_t NameGetExtendedAttribute(const char*, const char*, void*, size_t) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}

// Without a folder the confinement stays inactive and every change is allowed. Otherwise the
// folder's full wide path is kept with trailing backslashes stripped: "C:\out\" becomes "C:\out"
// with length 6, and a name inside it must continue with "\".
bool PrepareWriteConfinement(const char* folder, const char16_t* wideFolder, WriteConfinement* confinement) {
  confinement->active = false;
  if (!(folder && folder[0]) && !(wideFolder && wideFolder[0])) return true;
  WCHAR* root = reinterpret_cast<WCHAR*>(confinement->wideRoot);
  const DWORD room = sizeof confinement->wideRoot / sizeof confinement->wideRoot[0];
  if (!FullWidePath(folder, wideFolder, root, room)) return false;
  size_t length = lstrlenW(root);
  while (length > 0 && root[length - 1] == L'\\') root[--length] = 0;
  confinement->wideRootLength = length;
  confinement->active = true;
  return true;
}

// Strictly inside the confinement folder, and no folder below it on the way
// a reparse point.
bool ChangeStaysInside(const WriteConfinement& confinement, const char* name, const char16_t* wideName) {
  if (!confinement.active) return true;
  const WCHAR* root = reinterpret_cast<const WCHAR*>(confinement.wideRoot);
  const size_t rootLength = confinement.wideRootLength;
  WCHAR full[kNameBufferSize * 2];
  // A dot leaf is refused before resolution, because "C:\out\sub\.." would resolve to the root
  // itself.
  bool allowed = !IsDotLeaf(name ? name : "", wideName) && FullWidePath(name, wideName, full, kNameBufferSize * 2);
  size_t length = allowed ? lstrlenW(full) : 0;
  // The name must be longer than the root plus one separator, have a "\" right after the root
  // part, and have that part equal to the root ignoring case. With root "C:\out", "C:\out\a"
  // passes, "C:\outer\a" fails the separator test, and "C:\out" itself fails on length.
  allowed = allowed && length > rootLength + 1 && full[rootLength] == L'\\' &&
            CompareStringW(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, full, static_cast<int>(rootLength), root,
                           static_cast<int>(rootLength)) == CSTR_EQUAL;
  // Each prefix past the root that ends at a "\" or at the end is checked in turn: "C:\out\a\b"
  // checks "C:\out\a", then the whole path. The root itself is not checked.
  for (size_t i = rootLength + 1; allowed && i <= length; i++) {
    if (full[i] != L'\\' && full[i] != 0) continue;
    // The terminator goes in only for the query, and the saved character is put back so that full
    // is whole again for the next prefix.
    WCHAR saved = full[i];
    full[i] = 0;
    DWORD attributes = GetFileAttributesW(full);
    full[i] = saved;
    if (attributes == INVALID_FILE_ATTRIBUTES) break;  // nothing further exists yet
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) allowed = false;
  }
  // Every refusal reports ERROR_ACCESS_DENIED, including a path that could not be resolved.
  if (!allowed) SetLastError(ERROR_ACCESS_DENIED);
  return allowed;
}

}  // namespace vnk::platform
