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
#include "app/win32/start_dialog.h"

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include "app/extraction_run.h"
#include "app/script.h"
#include "app/sfx_settings.h"
#include "app/shell_state.h"
#include "app/start_dialog_rules.h"
#include "app/temp_folder.h"
#include "app/win32/destination_services.h"
#include "app/win32/dialog_layout_hook.h"
#include "app/win32/dialog_script_host.h"
#include "app/win32/html_view.h"
#include "app/win32/license_dialog.h"
#include "app/win32/text_view.h"
#include "base/strings.h"
#include "resource_ids.h"
#include "support/error_reporter.h"
#include "support/format_text.h"
#include "support/memory.h"
#include "support/message_text.h"
#include "support/run_state.h"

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

void ShowStartText(HWND dialog, const char* text) {
  ShowText(gStartView, GetDlgItem(dialog, IDC_START_TEXT), static_cast<HINSTANCE>(gShellState.instance), text);
}

// The script's passes of the dialog's initialisation: the start text, title
// and destination, the license, the temporary folder. False when the dialog
// has ended (license declined).
bool RunStartPasses(HWND dialog) {
  DialogScriptHost host(dialog);
  RunScript(host, gShellState.comment, kPassDialog);
  if (gSfxSettings.startText) {
    if (gSfxSettings.silent == 0) ShowStartText(dialog, gSfxSettings.startText);
    FreeMemory(gSfxSettings.startText);
    gSfxSettings.startText = nullptr;
  }
  if (gSfxSettings.silent != 1 && RunLicenseDialog(dialog) == 0) {
    gRunState.cancelState = kCancelRequested;
    EndDialog(dialog, 1);
    return false;
  }
  RunScript(host, gShellState.comment, kPassTempFolder);
  return true;
}

void InitStartDialog(HWND dialog) {
  gShellState.mainWindow = dialog;
  gShellState.promptOwner = dialog;
  if (gShellState.icon) SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(gShellState.icon));
  if (gShellState.bitmap) {
    SendDlgItemMessageA(dialog, IDC_START_PICTURE, STM_SETIMAGE, IMAGE_BITMAP,
                        reinterpret_cast<LPARAM>(gShellState.bitmap));
  }
  PrepareTextArea(dialog);
  char folder[kNameBufferSize];
  if (GetCurrentDirectoryA(sizeof folder, folder)) SetDlgItemTextA(dialog, IDC_START_DESTINATION, folder);
  EnableAutoComplete(GetDlgItem(dialog, IDC_START_DESTINATION));

  gShellState.logStarted = false;
  ReadComment(gShellState.modulePath);
  const bool hasScript = gShellState.commentLength > 0;
  if (hasScript) {
    DialogScriptHost host(dialog);
    RunScript(host, gShellState.comment, kPassEarly);
  }
  // Messages logged while the comment was read stay visible.
  if (!gShellState.logStarted && gSfxSettings.silent == 0) {
    char text[kDefaultTextSize];
    BuildDefaultStartText(text, sizeof text);
    ShowStartText(dialog, text);
  }
  if (hasScript && !RunStartPasses(dialog)) return;

  if (gSfxSettings.silent == 2) EnableWindow(GetDlgItem(dialog, IDC_START_DESTINATION), FALSE);
  if (gSfxSettings.tempMode) {
    EnableWindow(GetDlgItem(dialog, IDC_START_DESTINATION), FALSE);
    EnableWindow(GetDlgItem(dialog, IDC_START_BROWSE), FALSE);
  }
  if (gSfxSettings.silent != 0 && gRunState.cancelState == kRunning) {
    // Mode 1 runs right here, before the dialog is shown. The other modes
    // start once it is visible: the dialog manager would show it only when
    // no message waits, that is after the whole run.
    if (gSfxSettings.silent == 1) {
      SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    } else {
      ShowWindow(dialog, SW_SHOWNORMAL);
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }
  }
}

void ShowErrorBox(HWND dialog, const char* text) {
  MessageBoxA(dialog, text, LoadMessageText(kTextError), MB_OK | MB_ICONEXCLAMATION);
}

void EnableRunControls(HWND dialog, BOOL enable) {
  EnableWindow(GetDlgItem(dialog, IDC_START_BROWSE), enable);
  EnableWindow(GetDlgItem(dialog, IDC_START_DESTINATION), enable);
  EnableWindow(GetDlgItem(dialog, IDOK), enable);
}

// Creates and enters the destination; false (after telling the user) when
// that is impossible.
bool EnterDestination(HWND dialog, char* destination) {
  if (MakeAndEnterDestination(destination)) return true;
  char message[kNameBufferSize + 300];
  FormatText(message, sizeof message, "\"%s\"\n%s", destination, LoadMessageText(kTextFolderNotAccessible));
  SetExitCode(ExitCode::Warning);
  ShowErrorBox(dialog, message);
  gRunState.errorCount++;
  return false;
}

void PressInstall(HWND dialog) {
  char destination[kNameBufferSize];
  GetDlgItemTextA(dialog, IDC_START_DESTINATION, destination, sizeof destination);
  if (gShellState.closeMode) {
    if (gShellState.terminated) gRunState.cancelState = kClosing;
    EndDialog(dialog, 1);
    return;
  }
  // The button is disabled during a run; Enter must not start a second one.
  if (gShellState.extracting) return;

  HWND textArea = GetDlgItem(dialog, IDC_START_TEXT);
  if (gRunState.errorCount == 0) {
    SendMessageA(textArea, EM_SETSEL, 0, -1);
    SendMessageA(textArea, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  }
  SetFocus(textArea);
  if (!EnterDestination(dialog, destination)) {
    EndDialog(dialog, 0);
    return;
  }
  DialogScriptHost host(dialog);
  SaveDestinationPath(host, destination);

  gShellState.extracting = true;
  EnableRunControls(dialog, FALSE);
  RunScript(host, gShellState.comment, kPassPresetup);
  RunScript(host, gShellState.comment, kPassDelete);
  // The extraction run's exit code counts its own failures only; a Delete
  // mask refused before it still makes the installation end with a warning.
  const ExitCode beforeExtraction = CurrentExitCode();
  RunExtraction(gShellState.modulePath);
  SetExitCode(beforeExtraction);
  RunScript(host, gShellState.comment, kPassShortcut);
  EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
  gShellState.extracting = false;

  if (gRunState.errorCount == 0) {
    EndDialog(dialog, 1);
    return;
  }
  // The dialog stays with its log until the user closes it.
  gShellState.closeMode = true;
  SetDlgItemTextA(dialog, IDOK, LoadMessageText(kTextClose));
  ShowErrorBox(dialog, LoadMessageText(SummaryTextId(CurrentExitCode())));
}

void PressBrowse(HWND dialog) {
  char folder[kNameBufferSize];
  if (BrowseForFolder(dialog, LoadMessageText(kTextSelectDestinationFolder), folder)) {
    SetDlgItemTextA(dialog, IDC_START_DESTINATION, folder);
  }
}

INT_PTR CALLBACK StartDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  DialogLayoutHook(dialog, message, "STARTDLG");
  if (message == WM_INITDIALOG) {
    InitStartDialog(dialog);
    // The focus starts on Install: in the text area it would select the text.
    SetFocus(GetDlgItem(dialog, IDOK));
    return FALSE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      PressInstall(dialog);
      return TRUE;
    case IDCANCEL:
      if (PressCancel()) EndDialog(dialog, 0);
      return TRUE;
    case IDC_START_BROWSE:
      PressBrowse(dialog);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

void RunStartDialog() {
  DialogBoxParamA(static_cast<HINSTANCE>(gShellState.instance), "STARTDLG", nullptr, StartDialogProc, 0);
}

}  // namespace vnk
