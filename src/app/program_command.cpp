#include "app/program_command.h"

#include <cstring>

#include "extract/file_system.h"
#include "platform/platform.h"
#include "support/file.h"
#include "support/file_access.h"
#include "support/path_names.h"

namespace vnk {

namespace {

// A document opened in TempMode must be read before its folder is removed.
constexpr uint32_t kTempModeDocumentPauseMs = 7000;
constexpr uint32_t kPresetupDocumentPauseMs = 200;
constexpr uint32_t kDocumentPauseMs = 1000;

}  // namespace

bool AppendCommandTail(char* command, size_t size, const char* tail) {
  if (!tail[0]) return true;
  const size_t length = std::strlen(command);
  const size_t separator = tail[0] == ' ' ? 0 : 1;
  if (length + separator + std::strlen(tail) + 1 > size) return false;
  if (separator) command[length] = ' ';
  std::strcpy(command + length + separator, tail);
  return true;
}

bool SplitProgramCommand(char* command, bool slashStartsParameters, ProgramCommand* result) {
  const char* start = command[0] == '"' ? command + 1 : command;
  const char* end = nullptr;  // where the program ends
  result->parameters = "";
  for (char* p = command; *p; p++) {
    if (*p == '"') {
      char* close = std::strchr(p + 1, '"');
      if (!close) break;  // the whole rest is the program
      *close = ' ';       // and then ends it like a space
      p = close;
    }
    if (*p == ' ') {
      *p = 0;
      end = p;
      result->parameters = p + 1;
      break;
    }
    if (slashStartsParameters && p[1] == '/') {
      end = p + 1;
      result->parameters = p + 1;
      break;
    }
  }
  if (!end) end = start + std::strlen(start);
  const size_t length = end > start ? static_cast<size_t>(end - start) : 0;
  if (length + 1 > sizeof result->program) return false;
  std::memcpy(result->program, start, length);
  result->program[length] = 0;
  return true;
}

bool ResolveProgram(ProgramCommand* result, bool isPresetup) {
  result->verb = HasExtension(result->program, "inf") ? "Install" : nullptr;
  if (FileSystem::Exists(result->program)) {
    char fullPath[kNameBufferSize];
    FileSystem::FullPath(result->program, fullPath, sizeof fullPath);
    CopyString(result->program, fullPath, sizeof result->program);
    return true;
  }
  if (!isPresetup) return true;
  // A Presetup program that is not there is skipped; with only its ".exe"
  // there it runs under the name as written.
  char withExe[kNameBufferSize + 4];
  std::strcpy(withExe, result->program);
  std::strcat(withExe, ".exe");
  return FileSystem::Exists(withExe);
}

bool PrepareProgramCommand(char* command, size_t size, const char* tail, bool isPresetup, bool slashStartsParameters,
                           ProgramCommand* result) {
  AppendCommandTail(command, size, tail);
  return SplitProgramCommand(command, slashStartsParameters, result) && ResolveProgram(result, isPresetup);
}

uint32_t PauseAfterProgram(const char* program, bool isPresetup, bool tempMode) {
  if (HasExtension(program, "exe")) return 0;
  if (isPresetup) return kPresetupDocumentPauseMs;
  return tempMode ? kTempModeDocumentPauseMs : kDocumentPauseMs;
}

void MakeRunnable(FileAccess& files, const char* program) {
  // Only the destination's files (the current folder's) came out of the
  // archive; nothing outside it is changed, also where a symbolic link of
  // the archive leads out of it: the program's path is taken with every
  // link resolved.
  char folder[kNameBufferSize];
  char fullPath[kNameBufferSize];
  if (!platform::GetCurrentFolder(folder, sizeof folder) ||
      !platform::NameResolvedPath(program, fullPath, sizeof fullPath)) {
    return;
  }
  const size_t length = std::strlen(folder);
  if (std::strncmp(fullPath, folder, length) != 0 || !IsPathSeparator(static_cast<unsigned char>(fullPath[length]))) {
    return;
  }
  File file(files);
  if (!file.Open(fullPath)) return;
  unsigned char start[4] = {};
  const int32_t read = file.Read(start, sizeof start);
  file.Close();
  static const unsigned char kElf[4] = {0x7F, 'E', 'L', 'F'};
  const bool isProgram =
      (read >= 2 && start[0] == '#' && start[1] == '!') || (read == 4 && std::memcmp(start, kElf, 4) == 0);
  if (isProgram) files.MarkExecutable(fullPath);
}

}  // namespace vnk
