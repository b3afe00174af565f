// The start dialog's procedure. It stays thin: the script, the extraction
// run and the dialog's rules are plain functions (script.h, extraction_run.h,
// start_dialog_rules.h); this file turns window messages into calls of them
// and their results into control updates.
//
// Everything runs on this dialog's thread. Install runs the whole extraction
// inside its handler, and the run keeps the dialog alive by handling one
// window message at a time (PumpOneMessage) at every file, every progress
// step and every cancel poll. A Cancel handled there only changes the cancel
// state, which the run acts on at its next check. In silent mode 1 Install is
// sent from the initialisation, so a clean run ends the dialog before it was
// ever shown.
//
// A terminating error ends the run wherever it happens (reading the script,
// a script pass, the extraction); the dialog then shows its log with a Close
// button (the final wait) and ends, and Main ends the module with the
// error's code.
#include "app/win32/start_dialog.h"

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <initializer_list>

#include "app/extraction_run.h"
#include "app/script.h"
#include "app/start_dialog_rules.h"
#include "app/temp_folder.h"
#include "app/win32/destination_services.h"
#include "app/win32/dialog_layout_hook.h"
#include "app/win32/dialog_script_host.h"
#include "app/win32/license_dialog.h"
#include "app/win32/module_state.h"
#include "app/win32/text_view.h"
#include "base/strings.h"
#include "resource_ids.h"
#include "support/format_text.h"
#include "vnk/front_end.h"
#include "support/memory.h"
#include "support/message_text.h"
#include "support/run.h"

namespace vnk {

namespace {

// The log may grow far beyond a rich edit's default limit of 32,767.
constexpr LPARAM kLogTextLimit = 4194304;
constexpr size_t kDefaultTextSize = 8192;

// The text area (control 103) becomes a rich edit, so that error lines can
// be bold and red. Without rich-edit support the plain edit control stays.
void PrepareTextArea(HWND dialog) {
  if (ReplaceWithRichEdit(dialog, IDC_START_TEXT)) {
    SendDlgItemMessageA(dialog, IDC_START_TEXT, EM_EXLIMITTEXT, 0, kLogTextLimit);
  }
}

ModuleState& ModuleOf(HWND dialog) {
  return *reinterpret_cast<DialogRequest*>(GetWindowLongPtrA(dialog, DWLP_USER))->module;
}

// After a terminating error: the log with a Close button until the user
// closes it, then the dialog ends. True when the run has ended.
bool EndedRunClosesDialog(ModuleState& module, HWND dialog) {
  Run& run = module.shell.run;
  if (!run.Ended()) return false;
  run.CloseAllFiles();
  run.frontEnd.FinalWait();
  EndDialog(dialog, 0);
  return true;
}

void ShowStartText(ModuleState& module, HWND dialog, const char* text) {
  ShowText(module.startView, GetDlgItem(dialog, IDC_START_TEXT), static_cast<HINSTANCE>(module.shell.instance), text);
}

// The script's passes of the dialog's initialisation: the start text, title
// and destination, the license, the temporary folder. False when the dialog
// has ended (license declined, or the run ended).
bool RunStartPasses(ModuleState& module, HWND dialog) {
  ShellState& shell = module.shell;
  SfxSettings& settings = shell.settings;
  DialogScriptHost host(module, dialog);
  RunScript(shell, host, shell.comment, kPassDialog);
  if (EndedRunClosesDialog(module, dialog)) return false;
  if (settings.startText) {
    if (settings.silent == 0) ShowStartText(module, dialog, settings.startText);
    FreeMemory(settings.startText);
    settings.startText = nullptr;
  }
  if (settings.silent != 1 && RunLicenseDialog(module, dialog) == 0) {
    if (EndedRunClosesDialog(module, dialog)) return false;
    shell.run.cancelState = kCancelRequested;
    EndDialog(dialog, 1);
    return false;
  }
  RunScript(shell, host, shell.comment, kPassTempFolder);
  return !EndedRunClosesDialog(module, dialog);
}

void InitStartDialog(ModuleState& module, HWND dialog) {
  ShellState& shell = module.shell;
  const SfxSettings& settings = shell.settings;
  shell.mainWindow = dialog;
  shell.promptOwner = dialog;
  if (shell.icon) SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(shell.icon));
  if (shell.bitmap) {
    SendDlgItemMessageA(dialog, IDC_START_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(shell.bitmap));
  }
  PrepareTextArea(dialog);
  char folder[kNameBufferSize];
  if (GetCurrentDirectoryA(sizeof folder, folder)) SetDlgItemTextA(dialog, IDC_START_DESTINATION, folder);
  EnableAutoComplete(GetDlgItem(dialog, IDC_START_DESTINATION));

  shell.logStarted = false;
  ReadComment(shell, shell.modulePath);
  if (EndedRunClosesDialog(module, dialog)) return;
  const bool hasScript = shell.commentLength > 0;
  if (hasScript) {
    DialogScriptHost host(module, dialog);
    RunScript(shell, host, shell.comment, kPassEarly);
    if (EndedRunClosesDialog(module, dialog)) return;
  }
  // Messages logged while the comment was read stay visible.
  if (!shell.logStarted && settings.silent == 0) {
    char text[kDefaultTextSize];
    BuildDefaultStartText(shell.run, text, sizeof text);
    ShowStartText(module, dialog, text);
  }
  if (hasScript && !RunStartPasses(module, dialog)) return;

  if (settings.silent == 2) EnableWindow(GetDlgItem(dialog, IDC_START_DESTINATION), FALSE);
  if (settings.tempMode) {
    EnableWindow(GetDlgItem(dialog, IDC_START_DESTINATION), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_START_BROWSE), FALSE);
  }
  if (settings.silent != 0 && shell.run.cancelState == kRunning) {
    // Mode 1 runs right here, before the dialog is shown. The other modes
    // start once it is visible: the dialog manager would show it only when
    // no message waits, that is after the whole run.
    if (settings.silent == 1) {
      SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    } else {
      ShowWindow(dialog, SW_SHOWNORMAL);
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }
  }
}

void ShowErrorBox(const Run& run, HWND dialog, const char* text) {
  MessageBoxA(dialog, text, run.Text(kTextError), MB_OK | MB_ICONEXCLAMATION);
}

void EnableRunControls(HWND dialog, BOOL enable) {
  EnableWindow(GetDlgItem(dialog, IDC_START_BROWSE), enable);
  EnableWindow(GetDlgItem(dialog, IDC_START_DESTINATION), enable);
  EnableWindow(GetDlgItem(dialog, IDOK), enable);
}

// Creates and enters the destination; false (after telling the user) when
// that is impossible.
bool EnterDestination(ModuleState& module, HWND dialog, char* destination) {
  Run& run = module.shell.run;
  if (MakeAndEnterDestination(module.shell, destination)) return true;
  char message[kNameBufferSize + 300];
  FormatText(message, sizeof message, "\"%s\"\n%s", destination, run.Text(kTextFolderNotAccessible));
  run.SetExitCode(ExitCode::Warning);
  ShowErrorBox(run, dialog, message);
  run.errorCount++;
  return false;
}

void PressInstall(ModuleState& module, HWND dialog) {
  ShellState& shell = module.shell;
  Run& run = shell.run;
  char destination[kNameBufferSize];
  GetDlgItemTextA(dialog, IDC_START_DESTINATION, destination, sizeof destination);
  if (shell.closeMode) {
    if (shell.terminated) run.cancelState = kClosing;
    EndDialog(dialog, 1);
    return;
  }
  // The button is disabled during a run; Enter must not start a second one.
  if (shell.extracting) return;

  HWND textArea = GetDlgItem(dialog, IDC_START_TEXT);
  if (run.errorCount == 0) {
    SendMessageA(textArea, EM_SETSEL, 0, -1);
    SendMessageA(textArea, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  }
  SetFocus(textArea);
  if (!EnterDestination(module, dialog, destination)) {
    EndDialog(dialog, 0);
    return;
  }
  DialogScriptHost host(module, dialog);
  SaveDestinationPath(shell.settings, host, destination);

  shell.extracting = true;
  EnableRunControls(dialog, FALSE);
  for (ScriptPass pass : {kPassPresetup, kPassDelete}) {
    RunScript(shell, host, shell.comment, pass);
    if (EndedRunClosesDialog(module, dialog)) return;
  }
  // The extraction run's exit code counts its own failures only; a Delete
  // mask refused before it still makes the installation end with a warning.
  const ExitCode beforeExtraction = run.ExitCodeSoFar();
  RunExtraction(run, shell.modulePath);
  if (EndedRunClosesDialog(module, dialog)) return;
  const ExitCode extraction = run.ExitCodeSoFar();
  run.ResetExitCode();
  run.SetExitCode(ExitCodeAfterExtraction(beforeExtraction, extraction));
  RunScript(shell, host, shell.comment, kPassShortcut);
  if (EndedRunClosesDialog(module, dialog)) return;
  EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
  shell.extracting = false;

  if (run.errorCount == 0) {
    EndDialog(dialog, 1);
    return;
  }
  // The dialog stays with its log until the user closes it.
  shell.closeMode = true;
  SetDlgItemTextA(dialog, IDOK, run.Text(kTextClose));
  ShowErrorBox(run, dialog, run.Text(SummaryTextId(run.ExitCodeSoFar())));
}

void PressBrowse(ModuleState& module, HWND dialog) {
  char folder[kNameBufferSize];
  if (BrowseForFolder(dialog, module.shell.run.Text(kTextSelectDestinationFolder), folder)) {
    SetDlgItemTextA(dialog, IDC_START_DESTINATION, folder);
  }
}

INT_PTR CALLBACK StartDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogLayoutHook(dialog, message, lParam, "STARTDLG");
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    InitStartDialog(ModuleOf(dialog), dialog);
    // The focus starts on Install: in the text area it would select the text.
    SetFocus(GetDlgItem(dialog, IDOK));
    return FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  ModuleState& module = ModuleOf(dialog);
  switch (LOWORD(wParam)) {
    case IDOK:
      PressInstall(module, dialog);
      return TRUE;
    case IDCANCEL:
      if (PressCancel(module.shell)) EndDialog(dialog, 0);
      return TRUE;
    case IDC_START_BROWSE:
      PressBrowse(module, dialog);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

void RunStartDialog(ModuleState& module) {
  DialogRequest request;
  RunModuleDialog(module, "STARTDLG", nullptr, StartDialogProc, request);
}

}  // namespace vnk
