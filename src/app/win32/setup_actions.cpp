// Starting a Setup or Presetup program. A program that cannot be started is
// tried once more as written, and this time the system may tell the user
// why; then the script goes on. While a program is waited for, the start
// dialog is hidden and handles nothing. After a document (anything but an
// ".exe") the module pauses, because the program that opens it may still be
// starting when the shell returns.
#include "app/win32/setup_actions.h"

#include "app/program_command.h"
#include "app/shell_state.h"
#include "base/strings.h"
#include "platform/platform.h"

namespace vnk {

void RunProgram(ShellState& shell, char* command, bool isPresetup) {
  ProgramCommand prepared;
  if (!PrepareProgramCommand(command, kScriptLineSize, shell.commandTail, isPresetup, true, &prepared)) return;
  platform::ProgramRequest request{prepared.program, prepared.parameters, prepared.verb, false};
  platform::ProcessId process = platform::kNoProcess;
  if (!platform::StartProgram(request, &process)) {
    // The command text as it now stands: an opening quote included, and cut
    // where the program was split off at a space.
    request.program = command;
    request.systemMessages = true;
    if (!platform::StartProgram(request, &process)) return;
  }
  const bool tempMode = shell.settings.tempMode;
  if (isPresetup || tempMode) platform::WaitForProgram(process, shell.mainWindow);
  platform::ReleaseProgram(process);
  if (const uint32_t pause = PauseAfterProgram(prepared.program, isPresetup, tempMode)) {
    platform::Pause(pause);
  }
}

}  // namespace vnk
