/*
 * Keeps symbolic link entries waiting in four parallel lists (names, targets, times, wanted flags)
 * indexed alike, then makes them in one pass. Cancel clears the wanted flag of entries whose name
 * a later file takes. CreateAll clears each place, makes the link and sets its time. With
 * `onlyInside`, CreateAll first walks each target component by component through
 * LinkTargetStaysInside, following links already on disk. After all links are made, it rechecks
 * them and deletes any that now lead outside.
 */
#include "extract/symbolic_links.h"

#include <cstring>

#include "extract/create_output.h"
#include "extract/file_system.h"
#include "platform/platform.h"
#include "support/error_reporter.h"
#include "support/file_access.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/path_names.h"
#include "support/run.h"

namespace vnk {

namespace {

// Room for a resolved path; longer ones refuse the link.
constexpr size_t kPathRoom = 4096;
// As many links in a row as a system follows before it gives up (ELOOP).
constexpr int kMostLinkHops = 40;

// A prefix counts only when it ends at a component boundary: root "/a" holds "/a" and "/a/b" but
// not "/ab"; root "/" holds every absolute path.
bool IsInside(const char* path, const char* root) {
  const size_t length = std::strlen(root);
  if (length == 1 && root[0] == '/') return path[0] == '/';
  return std::strncmp(path, root, length) == 0 && (path[length] == 0 || path[length] == '/');
}

// "/a/b" becomes "/a"; "/a" becomes "/".
void DropLastComponent(char* path) {
  char* slash = std::strrchr(path, '/');
  if (!slash) return;
  // For "/a" the only slash is the first character, so it is kept and the cut comes after it,
  // leaving "/".
  if (slash == path) slash++;
  *slash = 0;
}

bool AppendComponent(char* path, const char* component, size_t length) {
  const size_t used = std::strlen(path);
  const bool needsSlash = used == 0 || path[used - 1] != '/';
  // Path, separating slash, component and terminator must fit. Used 4094 with a slash and a 1-byte
  // component needs 4097 bytes, so it is refused.
  if (used + (needsSlash ? 1 : 0) + length + 1 > kPathRoom) return false;
  char* end = path + used;
  if (needsSlash) *end++ = '/';
  std::memcpy(end, component, length);
  end[length] = 0;
  return true;
}

// The resolved full path of the folder that holds `name`.
bool ResolvedFolderOf(const char* name, char* folder) {
  char part[kNameBufferSize];
  FolderPart(name, part);
  // A name with no folder part is resolved against the current folder.
  if (!part[0]) CopyString(part, ".", sizeof part);
  return platform::NameResolvedPath(part, folder, kPathRoom);
}

bool SameWideText(const WideChar* a, const WideChar* b) {
  const size_t length = WideLength(a);
  return length == WideLength(b) && std::memcmp(a, b, length * sizeof(WideChar)) == 0;
}

bool StaysInside(const char* root, const char* name, const char* target) {
  char folder[kPathRoom];
  // A target holding a backslash is refused outright. The walk starts from the link's folder with
  // its own links resolved.
  return std::strchr(target, '\\') == nullptr && ResolvedFolderOf(name, folder) &&
         LinkTargetStaysInside(root, folder, target);
}

}  // namespace

bool LinkTargetStaysInside(const char* root, const char* linkFolder, const char* target) {
  // Absolute and empty targets are refused, and so is a link whose folder already lies outside the
  // root.
  if (target[0] == '/' || !target[0] || !IsInside(linkFolder, root)) return false;
  char path[kPathRoom];
  char pending[kPathRoom];
  if (std::strlen(linkFolder) >= sizeof path || std::strlen(target) >= sizeof pending) return false;
  std::strcpy(path, linkFolder);
  std::strcpy(pending, target);
  int hops = 0;
  // Each pass takes one component up to the next slash. Empty and "." components change nothing.
  for (const char* p = pending; *p;) {
    const char* end = std::strchr(p, '/');
    if (!end) end = p + std::strlen(p);
    const size_t length = static_cast<size_t>(end - p);
    const char* next = *end ? end + 1 : end;
    if (length == 0 || (length == 1 && p[0] == '.')) {
      p = next;
      continue;
    }
    if (length == 2 && p[0] == '.' && p[1] == '.') {
      // ".." at the root would leave the destination, so the whole target is refused.
      if (std::strcmp(path, root) == 0) return false;  // above the destination
      DropLastComponent(path);
      p = next;
      continue;
    }
    if (!AppendComponent(path, p, length)) return false;
    char link[kPathRoom];
    // The path built so far is looked up on disk. If "/d/x" is a link to "y/z" and "w" remains,
    // the path drops back to "/d", pending becomes "y/z/w", and the walk restarts at its start.
    if (platform::NameReadSymbolicLink(path, link, sizeof link) >= 0) {
      // A link on the way: its target takes the component's place.
      if (++hops > kMostLinkHops || link[0] == '/' || !link[0]) return false;
      DropLastComponent(path);
      char rest[kPathRoom];
      // `next` points into `pending`, so the rest is copied out before `pending` is overwritten.
      std::strcpy(rest, next);
      if (std::strlen(link) + 1 + std::strlen(rest) + 1 > sizeof pending) return false;
      std::strcpy(pending, link);
      std::strcat(pending, "/");
      std::strcat(pending, rest);
      p = pending;
      continue;
    }
    // Every step that is not a link must stay inside, not only the end point.
    if (!IsInside(path, root)) return false;
    p = next;
  }
  return IsInside(path, root);
}

bool PendingLinks::Add(const char* name, const WideChar* wideName, const char* target, const TimeRecord& modified) {
  // The four lists stay in step: an entry goes into all of them or none.
  if (!times_.Push(modified)) return false;
  if (!wanted_.Push(true)) {
    // Each failure undoes the pushes already made, so all four lists keep the same count.
    times_.Shrink(times_.Size() - 1);
    return false;
  }
  if (!targets_.Add(target)) {
    times_.Shrink(times_.Size() - 1);
    wanted_.Shrink(wanted_.Size() - 1);
    return false;
  }
  if (!names_.Add(name, wideName)) {
    times_.Shrink(times_.Size() - 1);
    wanted_.Shrink(wanted_.Size() - 1);
    targets_.RemoveLast();
    return false;
  }
  return true;
}

// Called for every file and folder a run makes while links wait; an archive
// holds few links, so a walk over them costs little.
void PendingLinks::Cancel(const char* name, const WideChar* wideName) {
  if (!names_.Count()) return;
  // A null wide name is compared as empty text.
  const WideChar* wide = wideName ? wideName : u"";
  char waiting[kNameBufferSize];
  WideChar waitingWide[kNameBufferSize];
  names_.Rewind();
  // `i` counts entries in step with `wanted_`. Every waiting entry of the same name is cancelled,
  // duplicates included.
  for (size_t i = 0; names_.Next(waiting, sizeof waiting, waitingWide, kNameBufferSize); i++) {
    if (std::strcmp(waiting, name) == 0 && SameWideText(waitingWide, wide)) wanted_[i] = false;
  }
}

// A file or link in the way goes only as the overwrite policy allows; a
// folder never does.
bool PendingLinks::ClearPlace(Run& run, const char* name, const WideChar* wideName) {
  const uint32_t attributes = FileSystem::GetAttributes(name, wideName);
  // Nothing at the name means the place is free.
  if (attributes == platform::kNoAttributes) return true;
  const bool isLink = attributes & platform::kAttributeReparsePoint;
  if (!isLink && FileSystem::IsFolderAttribute(attributes)) {
    ReportCreateRefused(run, name, kTextFolderHasName);
    run.SetExitCode(ExitCode::CreateFailed);
    return false;
  }
  char asked[kNameBufferSize];
  WideChar askedWide[kNameBufferSize];
  CopyString(asked, name, sizeof asked);
  CopyString(askedWide, wideName ? wideName : u"", kNameBufferSize);
  bool declined = false;
  // CreateOutputFile may change `asked`. The place counts as cleared only if the name stayed the
  // same, because the link is made under `name`.
  if (CreateOutputFile(run, nullptr, asked, askedWide, 0, 0, &declined)) return std::strcmp(asked, name) == 0;
  // A decline or an ended run is not reported as an error.
  if (!declined && !run.Ended()) {
    ReportCreateError(run, name);
    run.SetExitCode(ExitCode::CreateFailed);
  }
  return false;
}

void PendingLinks::CreateAll(Run& run, const char* destination, bool onlyInside) {
  char root[kPathRoom];
  // An empty destination means the current folder. If the root cannot be resolved, `onlyInside`
  // refuses every link.
  const bool rootKnown = platform::NameResolvedPath(destination[0] ? destination : ".", root, sizeof root);
  NameList made;
  names_.Rewind();
  targets_.Rewind();
  char name[kNameBufferSize];
  WideChar wideName[kNameBufferSize];
  char target[kMaxLinkTarget + 1];
  for (size_t i = 0; !run.Ended() && names_.Next(name, sizeof name, wideName, kNameBufferSize); i++) {
    // The target is read before the wanted check, so skipped entries keep the two lists aligned.
    targets_.Next(target, sizeof target);
    if (!wanted_[i]) continue;
    // An empty wide name is passed on as null.
    const WideChar* wide = wideName[0] ? wideName : nullptr;
    if (onlyInside && (!rootKnown || !StaysInside(root, name, target))) {
      LogError(run, run.Text(kTextLinkLeadsOutside), ArchivedName{name}, target);
      run.SetExitCode(ExitCode::Warning);
      continue;
    }
    if (!ClearPlace(run, name, wide)) continue;
    if (!run.files.CreateSymbolicLink(name, wide, target)) {
      ReportCreateError(run, name);
      run.SetExitCode(ExitCode::CreateFailed);
      continue;
    }
    FileSystem::SetTimesByName(run.files, name, &times_[i], nullptr, nullptr, wide);
    // Only links listed in `made` are checked again. A memory failure is reported and the loop
    // goes on.
    if (!made.Add(name, wide)) ReportMemoryError(run);
  }
  // The recheck needs a known root and is skipped once the run has ended.
  if (onlyInside && rootKnown && !run.Ended()) RemoveLinksLeadingOutside(run, root, made);
  // All four lists are emptied, so a later call makes nothing more from these entries.
  names_.Clear();
  targets_.Clear();
  times_.Clear();
  wanted_.Clear();
}

// Each link made is followed once more, now that all of them are there.
void PendingLinks::RemoveLinksLeadingOutside(Run& run, const char* root, NameList& made) {
  made.Rewind();
  char name[kNameBufferSize];
  WideChar wideName[kNameBufferSize];
  char target[kPathRoom];
  while (made.Next(name, sizeof name, wideName, kNameBufferSize)) {
    const WideChar* wide = wideName[0] ? wideName : nullptr;
    // A name that no longer reads as a link is left alone. The others are followed again, now that
    // every link exists.
    if (platform::NameReadSymbolicLink(name, target, sizeof target) < 0 || StaysInside(root, name, target)) continue;
    run.files.Delete(name, wide);
    LogError(run, run.Text(kTextLinkLeadsOutside), ArchivedName{name}, target);
    run.SetExitCode(ExitCode::Warning);
  }
}

}  // namespace vnk
