#include "app/desktop_entry.h"

#include <cstring>

#include "app/program_command.h"
#include "base/command_words.h"
#include "extract/file_system.h"
#include "platform/platform.h"
#include "support/file_handle.h"
#include "support/path_names.h"

namespace vnk {

namespace {

void Append(GrowBuffer<char>& text, const char* part) { text.Append(part, std::strlen(part)); }

// A value of type string: a backslash and the line and tab controls become
// escapes, and a leading space is kept as "\s".
void AppendValue(GrowBuffer<char>& text, const char* value) {
  for (const char* p = value; *p; p++) {
    switch (*p) {
      case '\\': Append(text, "\\\\"); break;
      case '\n': Append(text, "\\n"); break;
      case '\r': Append(text, "\\r"); break;
      case '\t': Append(text, "\\t"); break;
      case ' ':
        if (p == value) {
          Append(text, "\\s");
          break;
        }
        [[fallthrough]];
      default: text.Push(*p);
    }
  }
}

void AppendKey(GrowBuffer<char>& text, const char* key, const char* value) {
  Append(text, key);
  AppendValue(text, value);
  text.Push('\n');
}

// One word of Exec, quoted: inside the quotes '"', '`', '$' and '\' take a
// backslash, and '%' is doubled (a single one starts a field code).
void AppendQuotedWord(GrowBuffer<char>& exec, const char* word) {
  if (exec.Size()) exec.Push(' ');
  exec.Push('"');
  for (const char* p = word; *p; p++) {
    if (std::strchr("\"`$\\", *p)) exec.Push('\\');
    if (*p == '%') exec.Push('%');
    exec.Push(*p);
  }
  exec.Push('"');
}

void BuildExec(const DesktopLauncher& launcher, GrowBuffer<char>& exec) {
  AppendQuotedWord(exec, launcher.target);
  const size_t length = std::strlen(launcher.arguments);
  GrowBuffer<char> buffer(length + 1);
  // A command of the script has at most kScriptLineSize / 2 words.
  GrowBuffer<char*> words(length / 2 + 1);
  const int count = SplitCommandWords(launcher.arguments, buffer.Data(), words.Data(), static_cast<int>(words.Size()));
  for (int i = 0; i < count; i++) AppendQuotedWord(exec, words[i]);
  exec.Push(0);
}

}  // namespace

void BuildDesktopEntry(const DesktopLauncher& launcher, GrowBuffer<char>& text) {
  char name[kNameBufferSize];
  CopyString(name, NamePart(launcher.path), sizeof name);
  if (HasExtension(name, "desktop")) *GetExtension(name) = 0;
  GrowBuffer<char> exec;
  BuildExec(launcher, exec);

  text.SetSize(0);
  Append(text, "[Desktop Entry]\nType=Application\n");
  AppendKey(text, "Name=", name);
  if (launcher.description && launcher.description[0]) AppendKey(text, "Comment=", launcher.description);
  AppendKey(text, "Exec=", exec.Data());
  if (launcher.workingFolder[0]) AppendKey(text, "Path=", launcher.workingFolder);
  if (launcher.iconFile && launcher.iconFile[0]) AppendKey(text, "Icon=", launcher.iconFile);
  Append(text, "Terminal=false\n");
  text.Push(0);
}

bool WriteDesktopLauncher(const DesktopLauncher& launcher) {
  GrowBuffer<char> text;
  BuildDesktopEntry(launcher, text);
  // As an extracted file is written: a new file beside the launcher's place,
  // which then takes the name in one step. Whatever had the name is replaced
  // as a whole, never written into: a hard link there would otherwise hand
  // another of the user's files the launcher's text and execute permission.
  FileHandle file;
  file.reportErrors = false;
  if (!file.CreateStaged(launcher.path)) return false;
  const uint32_t size = static_cast<uint32_t>(text.Size() - 1);
  uint32_t written = 0;
  // Desktops start only executable launchers; the umask still applies.
  constexpr uint32_t kLauncherMode = 0777;
  if (!platform::FileWrite(file.handle, text.Data(), size, &written) || written != size ||
      (platform::KeepsUnixMetadata() && !file.SetUnixMode(kLauncherMode)) || !file.Commit()) {
    return false;  // the staged file goes with `file`
  }
  MakeRunnable(launcher.target);
  return true;
}

}  // namespace vnk
