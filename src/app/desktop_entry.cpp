#include "app/desktop_entry.h"

#include <cstring>

#include "app/program_command.h"
#include "base/command_words.h"
#include "extract/file_system.h"
#include "platform/platform.h"
#include "support/file_access.h"
#include "support/output_file.h"
#include "support/path_names.h"
#include "support/run.h"

namespace vnk {

namespace {

// Text built piece by piece: a piece that finds no memory for itself marks
// the whole text as failed, and nothing after it is added.
class TextBuilder {
 public:
  explicit TextBuilder(GrowBuffer<char>& text) : text_(text) {}
  void Put(char c) { ok_ = ok_ && text_.Push(c); }
  void Put(const char* part) { ok_ = ok_ && text_.Append(part, std::strlen(part)); }
  bool Ok() const { return ok_; }
  size_t Size() const { return text_.Size(); }

 private:
  GrowBuffer<char>& text_;
  bool ok_ = true;
};

// A value of type string: a backslash and the line and tab controls become
// escapes, and a leading space is kept as "\s".
void AppendValue(TextBuilder& text, const char* value) {
  for (const char* p = value; *p; p++) {
    switch (*p) {
      case '\\': text.Put("\\\\"); break;
      case '\n': text.Put("\\n"); break;
      case '\r': text.Put("\\r"); break;
      case '\t': text.Put("\\t"); break;
      case ' ':
        if (p == value) {
          text.Put("\\s");
          break;
        }
        [[fallthrough]];
      default: text.Put(*p);
    }
  }
}

void AppendKey(TextBuilder& text, const char* key, const char* value) {
  text.Put(key);
  AppendValue(text, value);
  text.Put('\n');
}

// One word of Exec, quoted: inside the quotes '"', '`', '$' and '\' take a
// backslash, and '%' is doubled (a single one starts a field code).
void AppendQuotedWord(TextBuilder& exec, const char* word) {
  if (exec.Size()) exec.Put(' ');
  exec.Put('"');
  for (const char* p = word; *p; p++) {
    if (std::strchr("\"`$\\", *p)) exec.Put('\\');
    if (*p == '%') exec.Put('%');
    exec.Put(*p);
  }
  exec.Put('"');
}

bool BuildExec(const DesktopLauncher& launcher, GrowBuffer<char>& execText) {
  TextBuilder exec(execText);
  AppendQuotedWord(exec, launcher.target);
  const size_t length = std::strlen(launcher.arguments);
  GrowBuffer<char> buffer;
  // A command of the script has at most kScriptLineSize / 2 words.
  GrowBuffer<char*> words;
  if (!buffer.SetSize(length + 1) || !words.SetSize(length / 2 + 1)) return false;
  const int count = SplitCommandWords(launcher.arguments, buffer.Data(), words.Data(), static_cast<int>(words.Size()));
  for (int i = 0; i < count; i++) AppendQuotedWord(exec, words[i]);
  exec.Put('\0');
  return exec.Ok();
}

}  // namespace

bool BuildDesktopEntry(const DesktopLauncher& launcher, GrowBuffer<char>& entryText) {
  char name[kNameBufferSize];
  CopyString(name, NamePart(launcher.path), sizeof name);
  if (HasExtension(name, "desktop")) *GetExtension(name) = 0;
  GrowBuffer<char> exec;
  if (!BuildExec(launcher, exec)) return false;

  entryText.Shrink(0);
  TextBuilder text(entryText);
  text.Put("[Desktop Entry]\nType=Application\n");
  AppendKey(text, "Name=", name);
  if (launcher.description && launcher.description[0]) AppendKey(text, "Comment=", launcher.description);
  AppendKey(text, "Exec=", exec.Data());
  if (launcher.workingFolder[0]) AppendKey(text, "Path=", launcher.workingFolder);
  if (launcher.iconFile && launcher.iconFile[0]) AppendKey(text, "Icon=", launcher.iconFile);
  text.Put("Terminal=false\n");
  text.Put('\0');
  return text.Ok();
}

bool WriteDesktopLauncher(Run& run, const DesktopLauncher& launcher) {
  GrowBuffer<char> text;
  if (!BuildDesktopEntry(launcher, text)) return false;
  // As an extracted file is written: a new file beside the launcher's place,
  // which then takes the name in one step. Whatever had the name is replaced
  // as a whole, never written into: a hard link there would otherwise hand
  // another of the user's files the launcher's text and execute permission.
  OutputFile file(run);
  file.reportFailures = false;
  if (!file.CreateStaged(launcher.path)) return false;
  // Desktops start only executable launchers; the umask still applies.
  constexpr uint32_t kLauncherMode = 0777;
  if (!file.Write(text.Data(), text.Size() - 1) ||
      (platform::KeepsUnixMetadata() && !file.SetUnixMode(kLauncherMode)) || !file.Commit()) {
    return false;  // the staged file goes with `file`
  }
  MakeRunnable(run.files, launcher.target);
  return true;
}

}  // namespace vnk
