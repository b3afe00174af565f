#include "app/shortcuts.h"

#include <cstring>

#include "app/desktop_entry.h"
#include "base/strings.h"
#include "extract/file_system.h"
#include "platform/platform.h"
#include "support/output_file.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/path_names.h"
#include "support/run.h"
#include "support/text_encoding.h"

namespace vnk {

namespace {

constexpr char kLinkExtension[] = ".lnk";
constexpr char kLauncherExtension[] = ".desktop";

bool CopyPart(char* destination, const char* start, size_t length, size_t size) {
  if (length + 1 > size) return false;
  std::memcpy(destination, start, length);
  destination[length] = 0;
  return true;
}

// The longest prefix of `field` that names an existing file, cut at a space
// or a slash; null when there is none.
const char* LongestExistingPrefix(const char* field) {
  const char* cut = nullptr;
  char prefix[kNameBufferSize];
  for (const char* p = field; *p; p = NextChar(p)) {
    if (*p != ' ' && *p != '/') continue;
    if (CopyPart(prefix, field, static_cast<size_t>(p - field), sizeof prefix) && FileSystem::Exists(prefix)) {
      cut = p;
    }
  }
  return cut;
}

bool EndsWithSeparator(const char* path) {
  return path[0] && IsPathSeparator(static_cast<unsigned char>(*LastCharacter(path)));
}

// The shell saves a link under a name it is given, writing into a file that
// has the name: it is given the temporary name of a staged file, which then
// takes the link's place as a whole, as an extracted file does. A hard link
// at the place would otherwise hand another file the shortcut's bytes.
bool WriteShellLink(Run& run, platform::ShellLink link) {
  OutputFile staged(run);
  staged.reportFailures = false;
  if (!staged.CreateStaged(link.linkPath) || !staged.CloseStaged()) return false;
  link.linkPath = staged.StagedName();
  return platform::CreateShellLink(link) && staged.Commit();
}

}  // namespace

platform::SpecialFolder ShortcutPlace(const char* placeField) {
  switch (placeField[0]) {
    case 'P':
    case 'p':
      return platform::SpecialFolder::Programs;
    case 'S':
    case 's':
      return platform::SpecialFolder::StartMenu;
    case 'T':
    case 't':
      return platform::SpecialFolder::Startup;
  }
  return platform::SpecialFolder::Desktop;
}

bool SplitShortcutTarget(const char* targetField, char* target, char* arguments, size_t size) {
  arguments[0] = 0;
  if (targetField[0] == '"') {
    const char* start = targetField + 1;
    // The closing quote is looked for from the target's second character.
    const char* close = start[0] ? FindChar(NextChar(start), '"') : nullptr;
    if (!close) return CopyPart(target, start, std::strlen(start), kNameBufferSize);
    CopyString(arguments, close + 1, size);
    return CopyPart(target, start, static_cast<size_t>(close - start), kNameBufferSize);
  }
  const char* cut = FileSystem::Exists(targetField) ? nullptr : LongestExistingPrefix(targetField);
  if (!cut) return CopyPart(target, targetField, std::strlen(targetField), kNameBufferSize);
  // After a space the arguments start at the next word; a slash begins them.
  const char* rest = cut;
  while (*rest == ' ') rest++;
  CopyString(arguments, rest, size);
  return CopyPart(target, targetField, static_cast<size_t>(cut - targetField), kNameBufferSize);
}

bool ShortcutPath(const char* placeFolder, const char* subfolder, const char* name, ShortcutKind kind,
                  char* linkFolder, char* linkPath) {
  char folder[kNameBufferSize * 2];
  CopyString(folder, placeFolder, sizeof folder);
  if (!EndsWithSeparator(folder)) AppendString(folder, "\\", sizeof folder);
  if (subfolder[0]) {
    AppendString(folder, subfolder, sizeof folder);
    if (!EndsWithSeparator(folder)) AppendString(folder, "\\", sizeof folder);
  }
  char path[kNameBufferSize * 2];
  CopyString(path, folder, sizeof path);
  AppendString(path, NamePart(name), sizeof path);
  if (kind == ShortcutKind::ShellLink) {
    if (!HasExtension(path, "lnk")) AppendString(path, kLinkExtension, sizeof path);
  } else if (!HasExtension(path, "desktop")) {
    if (HasExtension(path, "lnk")) *GetExtension(path) = 0;
    AppendString(path, kLauncherExtension, sizeof path);
  }
  if (std::strlen(path) + 1 > kNameBufferSize) return false;
  CopyString(linkFolder, folder, kNameBufferSize);
  CopyString(linkPath, path, kNameBufferSize);
  return true;
}

void CreateShortcutFromFields(Run& run, const char* const fields[6], ShortcutKind kind) {
  // The subfolder stays below the place: an absolute one, or one that climbs
  // out ("..\..\.config\autostart"), could put a shortcut anywhere the user
  // may write, and make it start with every session.
  if (!IsPathInsideFolder(fields[2])) {
    LogError(run, run.Text(kTextShortcutOutsidePlace), fields[2]);
    run.SetExitCode(ExitCode::Warning);
    return;
  }
  char target[kNameBufferSize];
  char arguments[kScriptLineSize];
  if (!SplitShortcutTarget(fields[1], target, arguments, sizeof arguments)) return;
  char absoluteTarget[kNameBufferSize];
  FileSystem::FullPath(target, absoluteTarget, sizeof absoluteTarget);
  // Without the place's folder the shortcut would land in some relative
  // place: it is skipped instead.
  char placeFolder[kNameBufferSize];
  if (!platform::GetSpecialFolder(ShortcutPlace(fields[0]), placeFolder, sizeof placeFolder)) return;
  char linkFolder[kNameBufferSize];
  char linkPath[kNameBufferSize];
  // Without a name of its own the shortcut is named after its target. (F1
  // as written would name it after its arguments too, or after the last
  // one when that starts with "/", and a quoted target would give a name
  // the file system refuses.)
  const char* name = fields[4][0] ? fields[4] : target;
  if (!ShortcutPath(placeFolder, fields[2], name, kind, linkFolder, linkPath)) return;
  FileSystem::CreatePath(run.files, linkPath, nullptr, true);

  // The target's folder, a root with its separator.
  char workingFolder[kNameBufferSize];
  CopyString(workingFolder, absoluteTarget, sizeof workingFolder);
  RemoveNamePart(workingFolder);
  const char* description = fields[3][0] ? fields[3] : nullptr;
  const char* iconFile = fields[5][0] ? fields[5] : nullptr;
  if (kind == ShortcutKind::ShellLink) {
    platform::ShellLink link{absoluteTarget, linkPath,   description, arguments[0] ? arguments : nullptr,
                             iconFile,       workingFolder};
    WriteShellLink(run, link);
  } else {
    // A launcher's icon is an absolute path or the name of a themed icon.
    char iconPath[kNameBufferSize];
    if (iconFile && FileSystem::Exists(iconFile)) {
      FileSystem::FullPath(iconFile, iconPath, sizeof iconPath);
      iconFile = iconPath;
    }
    DesktopLauncher launcher{linkPath, absoluteTarget, arguments, description, iconFile, workingFolder};
    WriteDesktopLauncher(run, launcher);
  }
  platform::NotifyFolderChanged(linkFolder);
}

}  // namespace vnk
