// The module's entry point and main flow: prepare the process, run the start
// dialog (which reads the script and extracts), run the Setup pass after it,
// clean up and end with the exit code the error reporter holds.
#include <windows.h>

#include "app/command_line.h"
#include "app/script.h"
#include "app/sfx_settings.h"
#include "app/shell_state.h"
#include "app/temp_folder.h"
#include "app/text_overrides.h"
#include "app/win32/dialog_script_host.h"
#include "app/win32/html_view.h"
#include "app/win32/start_dialog.h"
#include "app/win32/ui_components.h"
#include "crypt/key_cache.h"
#include "platform/platform.h"
#include "resource_ids.h"
#include "support/error_reporter.h"
#include "support/memory.h"
#include "support/run_state.h"
#include "support/text_encoding.h"

namespace vnk {

namespace {

void PrepareProcess() {
  CommandLineInfo commandLine = ExamineCommandLine(GetCommandLineA());
  CopyString(gShellState.commandTail, commandLine.commandTail, sizeof gShellState.commandTail);
  if (commandLine.silentSwitch) {
    gSfxSettings.silent = 1;
    gSfxSettings.silentFromCommandLine = true;
  }
  // Script values and started programs can refer to the module by this name.
  platform::GetModulePath(gShellState.modulePath, sizeof gShellState.modulePath);
  platform::SetEnvironmentValue("sfxname", gShellState.modulePath);

  HINSTANCE instance = GetModuleHandleA(nullptr);
  gShellState.instance = instance;
  gShellState.icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MODULE));
  gShellState.bitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_SIDEBAR));
  InitUiComponents();
  LoadTextOverrides(gShellState.modulePath);
  // A dialog resource named "RTL" mirrors the dialogs whatever the texts say.
  if (FindResourceA(instance, "RTL", RT_DIALOG)) gTextOverrides.rightToLeft = true;
}

void ReleaseProcess() {
  DestroyHtmlView(gStartView);
  DestroyHtmlView(gLicenseView);
  FreeUiComponents();
  if (gSfxSettings.tempMode) RemoveTempFolder();
  WipeMemory(gRunState.password, sizeof gRunState.password);
  WipeKeyCache();
  if (gShellState.commentLength > 0) FreeMemory(gShellState.comment);
  gShellState.comment = nullptr;
  if (gShellState.icon) DestroyIcon(static_cast<HICON>(gShellState.icon));
  if (gShellState.bitmap) DeleteObject(static_cast<HBITMAP>(gShellState.bitmap));
}

}  // namespace

int Main() {
  // Narrow names are walked by whole characters from here on.
  BuildDbcsTable();
  PrepareProcess();

  RunStartDialog();
  gShellState.mainWindow = nullptr;

  // Setup programs run only after a run without a cancel and without a logged
  // error, once the start dialog has closed.
  if (gRunState.cancelState == kRunning && gRunState.errorCount == 0) {
    DialogScriptHost noWindow(nullptr);
    RunScript(noWindow, gShellState.comment, kPassSetup);
  }

  ReleaseProcess();
  if (CurrentExitCode() == ExitCode::Ok && gRunState.cancelState != kRunning) SetExitCode(ExitCode::Cancelled);
  gRunState.cancelState = kClosing;
  platform::ExitProcessWith(static_cast<int>(CurrentExitCode()));
}

}  // namespace vnk

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return vnk::Main(); }
