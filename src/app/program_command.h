// The command of a Setup or Presetup line made ready to run: the module's
// command tail appended, the program told from its parameters, the verb
// chosen, the program's full path found. Shared by the module and the Linux
// self-extractor; starting and waiting are theirs.
#pragma once
#include <cstdint>

#include "base/strings.h"

namespace vnk {

class FileAccess;

struct ProgramCommand {
  // The program; its full path when it names an existing file.
  char program[kNameBufferSize] = {};
  // Into the command buffer: what follows the program, "" when nothing does.
  const char* parameters = "";
  // "Install" for a setup information file (".inf"), otherwise null: the
  // default action.
  const char* verb = nullptr;
};

// Appends the command tail to `command` (`size` bytes), after a space unless
// the tail begins with one, so that the module's own arguments (the silent
// switch included) reach every program it runs. False, with the command
// unchanged, when both do not fit together: an argument cut short could mean
// something else.
bool AppendCommandTail(char* command, size_t size, const char* tail);

// Splits `command` in place into the program and its parameters. The first
// space ends the program; a double-quoted part belongs to it whole (its
// closing quote then ends it, and an unclosed quote makes the whole rest the
// program). With `slashStartsParameters` (Windows, where switches may follow
// the name directly: "setup.exe/x") a "/" also ends the program and begins
// the parameters. False when the program does not fit its buffer.
bool SplitProgramCommand(char* command, bool slashStartsParameters, ProgramCommand* result);

// The verb, and the full path of a program that exists. False for a Presetup
// program that exists neither as written nor with ".exe" appended: nothing
// is run then.
bool ResolveProgram(ProgramCommand* result, bool isPresetup);

// AppendCommandTail, SplitProgramCommand and ResolveProgram in turn; false
// when nothing is to be run.
bool PrepareProgramCommand(char* command, size_t size, const char* tail, bool isPresetup, bool slashStartsParameters,
                           ProgramCommand* result);

// How long the module pauses after starting `program` (0: not at all). A
// document or a setup information file is opened by another program, which
// may still be reading it when the start returns; a program (".exe") needs
// no pause.
uint32_t PauseAfterProgram(const char* program, bool isPresetup, bool tempMode);

// Gives a program file of the destination (the current folder), one that
// starts with "#!" or is an ELF file, execute permission where the system
// has such permissions: the archive keeps none, so a script or program
// extracted on Linux could not be run otherwise. Documents, files outside
// the destination and missing files are left as they are.
void MakeRunnable(FileAccess& files, const char* program);

}  // namespace vnk
