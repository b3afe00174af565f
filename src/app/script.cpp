/*
 * Interprets script lines through a table that names, for each keyword, the passes it acts in and
 * its handler. RunScript reads the comment line by line, splits each value into six fields, and
 * calls the handler with a CommandLine that bundles the shell state, host, pass and texts.
 * Handlers change the shared settings and run state or call the host. The remaining functions
 * compute the Path destination, the registry value name it is saved under, and the next free temp
 * folder name.
 */
#include "app/script.h"

#include <cstring>

#include "app/script_lines.h"
#include "app/sfx_settings.h"
#include "app/shell_state.h"
#include "app/temp_folder.h"
#include "base/strings.h"
#include "extract/file_system.h"
#include "platform/platform.h"
#include "support/error_reporter.h"
#include "support/format_text.h"
#include "support/memory.h"
#include "support/run.h"

namespace vnk {

namespace {

// Every value is split into this many fields whatever the keyword; Shortcut passes all six to the
// host.
constexpr int kFieldCount = 6;

// One script line as the commands see it.
struct CommandLine {
  ShellState& shell;
  ScriptHost& host;
  ScriptPass pass;
  char* value;       // kScriptLineSize bytes, environment variables expanded
  bool hadEquals;
  const char* next;  // the line after this one, where a text block starts
  const char* const* fields;
};

// Several Text commands form one text, joined by HTML line breaks.
void ApplyText(CommandLine& line) {
  char* block = nullptr;
  // Without "=", the text is the block that follows the line; a null block is treated as a lack of
  // memory.
  if (!line.hadEquals && !(block = ReadTextBlock(line.next))) {
    ReportMemoryError(line.shell.run);
    return;
  }
  const char* text = block ? block : line.value;
  char*& startText = line.shell.settings.startText;
  const size_t oldLength = startText ? std::strlen(startText) : 0;
  // Room for the old text, "<br>" (4 bytes) and the terminator: an old "ab" and a new "cd" need
  // 2+2+5 = 9 bytes for "ab<br>cd".
  const size_t size = oldLength + std::strlen(text) + 5;
  char* joined = static_cast<char*>(AllocateMemory(size));
  if (!joined) {
    ReportMemoryError(line.shell.run);
  } else {
    joined[0] = 0;
    if (startText) {
      std::memcpy(joined, startText, oldLength + 1);
      AppendString(joined, "<br>", size);
    }
    AppendString(joined, text, size);
    // The old text is replaced only after the join succeeded; on failure it stays as it was.
    FreeMemory(startText);
    startText = joined;
  }
  FreeMemory(block);
}

void ApplyTitle(CommandLine& line) { line.host.SetTitle(line.value); }

void ApplyPath(CommandLine& line) {
  char destination[kNameBufferSize];
  ComputeDestination(line.host, line.value, destination);
  SfxSettings& settings = line.shell.settings;
  CopyString(settings.pathValue, destination, sizeof settings.pathValue);
  // pathValue keeps the destination as computed, before a saved one replaces it, because the
  // registry value name is derived from it.
  LoadSavedPath(settings, line.host, destination);
  line.host.SetDestination(destination);
  line.host.AddDestinationChoice(settings.pathValue);
  // The computed destination is always offered as a choice; a saved one that differs is offered as
  // well.
  if (std::strcmp(destination, settings.pathValue) != 0) line.host.AddDestinationChoice(destination);
}

// Silent mode 1 (from the command line or an earlier line) is never undone.
void ApplySilent(CommandLine& line) {
  int32_t& silent = line.shell.settings.silent;
  if (silent == 1) return;
  char first = line.value[0];
  // A leading digit sets that mode ("3" gives 3); any other value, empty included, gives 2.
  silent = first >= '0' && first <= '9' ? first - '0' : 2;
}

void ApplyOverwrite(CommandLine& line) {
  Run& run = line.shell.run;
  switch (line.value[0]) {
    case '0':
      run.overwriteAll = false;
      run.skipAll = false;
      break;
    case '1':
    // An empty value counts as 1 (overwrite all); values other than these leave both flags
    // unchanged.
    case 0:
      run.overwriteAll = true;
      run.skipAll = false;
      break;
    case '2':
      run.overwriteAll = false;
      run.skipAll = true;
      break;
  }
}

void ApplySetup(CommandLine& line) { line.host.RunProgram(line.value, false); }

void ApplyPresetup(CommandLine& line) { line.host.RunProgram(line.value, true); }

void ApplyDelete(CommandLine& line) { line.host.DeleteMatching(line.value); }

void ApplyShortcut(CommandLine& line) { line.host.CreateShortcutFromFields(line.fields); }

void ApplySavePath(CommandLine& line) { line.shell.settings.savePath = true; }

// A later License command replaces the text of an earlier one.
void ApplyLicense(CommandLine& line) {
  if (line.value[0]) line.host.SetTitle(line.value);
  char*& licenseText = line.shell.settings.licenseText;
  FreeMemory(licenseText);
  licenseText = ReadTextBlock(line.next);
  if (!licenseText) ReportMemoryError(line.shell.run);
}

// "question@title" when the value has no comma, otherwise the fields
// question,title. Any answer but Yes cancels the run and ends the dialog.
void AskTempModeQuestion(CommandLine& line) {
  char question[kScriptLineSize];
  const char* title = line.fields[1];
  const char* at = std::strchr(line.value, '@');
  // Example: "Continue?@Setup" gives the question "Continue?" with the title "Setup"; a comma
  // anywhere, or a trailing "@", selects the first two fields instead.
  if (!std::strchr(line.value, ',') && at && at[1]) {
    size_t length = static_cast<size_t>(at - line.value);
    CopyString(question, line.value, length + 1 < sizeof question ? length + 1 : sizeof question);
    title = at + 1;
  } else {
    CopyString(question, line.fields[0], sizeof question);
  }
  UnescapeText(question);
  if (line.host.AskYesNo(question, title)) return;
  line.shell.settings.tempDeclined = true;
  line.shell.run.cancelState = kCancelRequested;
  line.host.EndDialog(1);
}

void ApplyTempMode(CommandLine& line) {
  SfxSettings& settings = line.shell.settings;
  // The early pass only sets flags (silent becomes 2 when no mode was chosen); the temp-folder
  // pass picks the folder and asks.
  if (line.pass == kPassEarly) {
    if (settings.silent == 0) settings.silent = 2;
    settings.tempMode = true;
    return;
  }
  char folder[kNameBufferSize];
  NextTempFolderName(folder);
  line.host.SetDestination(folder);
  // The question is asked only when there is a value, and not when the silent mode came from the
  // command line.
  if (line.value[0] && !settings.silentFromCommandLine) AskTempModeQuestion(line);
}

// Pass numbers 0 to 7 map onto the eight bits that kEveryPass sets.
constexpr unsigned PassBit(ScriptPass pass) { return 1u << pass; }
constexpr unsigned kEveryPass = 0xFF;

struct Keyword {
  const char* name;
  unsigned passes;  // the passes it acts in, one bit per pass
  void (*apply)(CommandLine&);
};

// Looked up in this order; the first match wins.
const Keyword kKeywords[] = {
    {"Delete", PassBit(kPassDelete), ApplyDelete},
    {"Text", PassBit(kPassDialog), ApplyText},
    {"Title", PassBit(kPassDialog), ApplyTitle},
    {"Path", PassBit(kPassDialog), ApplyPath},
    {"Silent", kEveryPass, ApplySilent},
    {"Overwrite", kEveryPass, ApplyOverwrite},
    {"Setup", PassBit(kPassSetup), ApplySetup},
    {"TempMode", PassBit(kPassEarly) | PassBit(kPassTempFolder), ApplyTempMode},
    {"License", PassBit(kPassLicense), ApplyLicense},
    {"Presetup", PassBit(kPassPresetup), ApplyPresetup},
    {"ExtSign", 0, nullptr},  // accepted, never acts
    {"Shortcut", PassBit(kPassShortcut), ApplyShortcut},
    {"SavePath", PassBit(kPassEarly), ApplySavePath},
};

const Keyword* FindKeyword(const char* word) {
  for (const Keyword& keyword : kKeywords) {
    if (platform::CompareNoCaseN(word, keyword.name, -1) == 0) return &keyword;
  }
  return nullptr;
}

}  // namespace

void RunScript(ShellState& shell, ScriptHost& host, const char* comment, ScriptPass pass) {
  char word[kScriptLineSize];
  char value[kScriptLineSize];
  char fields[kFieldCount][kScriptLineSize];
  const char* fieldTexts[kFieldCount];
  bool hadEquals = false;
  const char* next;
  // The loop stops once the run has ended, for example after a declined TempMode question, or when
  // no line is left; next is also handed to the handler as the start of a text block.
  for (const char* position = comment; !shell.run.Ended() && (next = ReadScriptLine(position, word, value, &hadEquals));
       position = next) {
    const Keyword* keyword = FindKeyword(word);
    // Unknown keywords, and keywords that do not act in this pass, are skipped without a report.
    if (!keyword || !(keyword->passes & PassBit(pass))) continue;
    const char* field = value;
    for (int i = 0; i < kFieldCount; i++) {
      // Fields are taken one after another from the value, and all six are filled for every line.
      field = SplitField(field, fields[i]);
      fieldTexts[i] = fields[i];
    }
    CommandLine line{shell, host, pass, value, hadEquals, next, fieldTexts};
    keyword->apply(line);
  }
}

void ComputeDestination(ScriptHost& host, const char* value, char* destination) {
  destination[0] = 0;
  if (*value == '"') value++;
  // Examples: ".\app" gives "app"; "\app" and "C:app" are kept as they are; "app" with a
  // program-files folder of "C:\Program Files" gives "C:\Program Files\app".
  if (value[0] == '.' && value[1] == '\\') {
    CopyString(destination, value + 2, kNameBufferSize);
  } else if (value[0] == '\\' || (value[0] && value[1] == ':')) {
    CopyString(destination, value, kNameBufferSize);
  } else {
    // A folder under the program files; the value alone when their folder
    // is not known.
    if (host.ReadProgramFilesFolder(destination, kNameBufferSize) && destination[0]) {
      size_t length = std::strlen(destination);
      // A backslash is added only when one is missing, so "C:\" stays "C:\".
      if (destination[length - 1] != '\\') AppendString(destination, "\\", kNameBufferSize);
    } else {
      // A failed or empty read leaves the value alone as the destination.
      destination[0] = 0;
    }
    AppendString(destination, value, kNameBufferSize);
  }
  size_t length = std::strlen(destination);
  // A trailing quote is removed whether or not a leading one was dropped.
  if (length && destination[length - 1] == '"') destination[length - 1] = 0;
}

void SavedPathValueName(const char* destination, char* valueName, size_t size) {
  CopyString(valueName, destination, size);
  for (char* c = valueName; *c; c++) {
    // Example: "C:\Apps/x" becomes "C%%Apps%x".
    if (*c == ':' || *c == '\\' || *c == '/') *c = '%';
  }
}

void LoadSavedPath(const SfxSettings& settings, ScriptHost& host, char* path) {
  if (!settings.savePath) return;
  char valueName[kNameBufferSize];
  char saved[kNameBufferSize];
  SavedPathValueName(path, valueName, sizeof valueName);
  // The path is replaced only when the host returns a saved destination.
  if (host.ReadSavedDestination(valueName, saved, sizeof saved)) CopyString(path, saved, kNameBufferSize);
}

void SaveDestinationPath(const SfxSettings& settings, ScriptHost& host, const char* destination) {
  if (!settings.savePath || !settings.pathValue[0]) return;
  char valueName[kNameBufferSize];
  // The name comes from pathValue, the computed destination, so it matches the name LoadSavedPath
  // read under.
  SavedPathValueName(settings.pathValue, valueName, sizeof valueName);
  host.WriteSavedDestination(valueName, destination);
}

void NextTempFolderName(char* folder) {
  char base[kNameBufferSize] = {};
  platform::GetTempFolder(base, sizeof base);
  size_t length = std::strlen(base);
  // A backslash is added only when one is missing; an empty temp folder yields a relative name.
  if (length && base[length - 1] != '\\') AppendString(base, "\\", sizeof base);
  // Numbers are tried until a free name turns up; 2^31 existing folders
  // cannot be made, so the loop ends.
  for (int32_t n = 0;; n++) {
    // n counts up from 0, so the first free number is taken.
    FormatText(folder, kNameBufferSize, "%s%s%d", base, kTempFolderPrefix, n);
    if (!FileSystem::Exists(folder)) return;
  }
}

}  // namespace vnk
