// The module's entry point and main flow: prepare the process, run the start
// dialog (which reads the script and extracts), run the Setup pass after it,
// clean up and end with the run's exit code.
#include <windows.h>

#include "app/command_line.h"
#include "app/script.h"
#include "app/shell_state.h"
#include "app/temp_folder.h"
#include "app/text_overrides.h"
#include "app/win32/dialog_front_end.h"
#include "app/win32/dialog_script_host.h"
#include "app/win32/html_view.h"
#include "app/win32/module_state.h"
#include "app/win32/start_dialog.h"
#include "app/win32/ui_components.h"
#include "platform/platform.h"
#include "resource_ids.h"
#include "support/file_access.h"
#include "support/memory.h"
#include "support/run.h"
#include "support/text_encoding.h"

namespace vnk {

namespace {

void PrepareProcess(ShellState& shell) {
  CommandLineInfo commandLine = ExamineCommandLine(GetCommandLineA());
  CopyString(shell.commandTail, commandLine.commandTail, sizeof shell.commandTail);
  if (commandLine.silentSwitch) {
    shell.settings.silent = 1;
    shell.settings.silentFromCommandLine = true;
  }
  // Script values and started programs can refer to the module by this name.
  platform::GetModulePath(shell.modulePath, sizeof shell.modulePath);
  platform::SetEnvironmentValue("sfxname", shell.modulePath);

  HINSTANCE instance = GetModuleHandleA(nullptr);
  shell.instance = instance;
  shell.icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MODULE));
  shell.bitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_SIDEBAR));
  InitUiComponents(shell);
  LoadTextOverrides(shell.overrides, shell.modulePath);
  // A dialog resource named "RTL" mirrors the dialogs whatever the texts say.
  if (FindResourceA(instance, "RTL", RT_DIALOG)) shell.overrides.rightToLeft = true;
}

void ReleaseProcess(ModuleState& module) {
  ShellState& shell = module.shell;
  DestroyHtmlView(module.startView);
  DestroyHtmlView(module.licenseView);
  FreeUiComponents(shell);
  if (shell.settings.tempMode) RemoveTempFolder(shell);
  WipeMemory(shell.run.password, sizeof shell.run.password);
  shell.run.Keys().Wipe();
  if (shell.icon) DestroyIcon(static_cast<HICON>(shell.icon));
  if (shell.bitmap) DeleteObject(static_cast<HBITMAP>(shell.bitmap));
}

// The code the module ends with.
ExitCode RunModule(ModuleState& module) {
  ShellState& shell = module.shell;
  Run& run = shell.run;
  PrepareProcess(shell);
  RunStartDialog(module);
  shell.mainWindow = nullptr;

  // Setup programs run only after a run without a cancel and without a logged
  // error, once the start dialog has closed.
  if (!run.Ended() && run.cancelState == kRunning && run.errorCount == 0) {
    DialogScriptHost noWindow(module, nullptr);
    RunScript(shell, noWindow, shell.comment, kPassSetup);
  }

  ReleaseProcess(module);
  if (run.Ended()) return run.Result();
  if (run.ExitCodeSoFar() == ExitCode::Ok && run.cancelState != kRunning) run.SetExitCode(ExitCode::Cancelled);
  run.cancelState = kClosing;
  return run.Result();
}

}  // namespace

int Main() {
  // Narrow names are walked by whole characters from here on.
  BuildDbcsTable();
  DialogFrontEnd frontEnd;
  FileAccess files;
  Run run(frontEnd, files);
  ShellState shell(run);
  ModuleState module(shell);
  frontEnd.Attach(module);
  const ExitCode code = RunModule(module);
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace vnk

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return vnk::Main(); }
