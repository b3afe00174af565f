// The engine's front-end operations in the module: log lines in the start
// dialog's text area, progress in its bar, the final wait with its Close
// button, and the write-retry question. The other questions are the prompt
// dialogs' (password_dialog.cpp, next_volume_dialog.cpp, replace_dialog.cpp,
// rename_dialog.cpp).
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include "app/sfx_settings.h"
#include "app/shell_state.h"
#include "app/start_dialog_rules.h"
#include "app/temp_folder.h"
#include "app/win32/html_view.h"
#include "app/win32/text_view.h"
#include "resource_ids.h"
#include "support/memory.h"
#include "support/message_text.h"
#include "support/run_state.h"
#include "support/user_interface.h"

namespace vnk {

namespace {

// Error lines are bold and dark red.
constexpr COLORREF kErrorColor = RGB(160, 0, 0);
// Beyond any text: moves the caret to the end.
constexpr WPARAM kEndOfText = 100000000;

HWND StartDialog() { return static_cast<HWND>(gShellState.mainWindow); }

// The format of the text inserted next. Without rich-edit support the
// requests do nothing and all lines look alike.
void SetInsertionFormat(HWND area, bool isError) {
  CHARFORMATA format = {};
  format.cbSize = sizeof format;
  SendMessageA(area, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  format.dwMask = CFM_BOLD;
  if (isError) {
    format.dwMask |= CFM_COLOR;
    format.dwEffects = (format.dwEffects & ~CFE_AUTOCOLOR) | CFE_BOLD;
    format.crTextColor = kErrorColor;
  }
  SendMessageA(area, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

// After an error line: automatic colour, not bold, so that the line end and
// the lines after it are plain.
void ResetInsertionFormat(HWND area) {
  CHARFORMATA format = {};
  format.cbSize = sizeof format;
  format.dwMask = CFM_BOLD | CFM_COLOR;
  format.dwEffects = CFE_AUTOCOLOR;
  SendMessageA(area, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

void InsertText(HWND area, const char* text) {
  SendMessageA(area, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

}  // namespace

void AppendLogLine(bool isError, const char* text) {
  HWND area = GetDlgItem(StartDialog(), IDC_START_TEXT);
  if (!area) return;
  if (!gShellState.logStarted) {
    // The first line replaces the start text, and its formats.
    CloseHtml(gStartView);
    ShowWindow(area, SW_SHOW);
    SendMessageA(area, EM_SETSEL, 0, -1);
    InsertText(area, "");
    ResetRichFormat(area);
    gShellState.logStarted = true;
  }
  SendMessageA(area, EM_SETSEL, kEndOfText, kEndOfText);
  SetInsertionFormat(area, isError);
  InsertText(area, text);
  SendMessageA(area, EM_SETSEL, kEndOfText, kEndOfText);
  if (isError) ResetInsertionFormat(area);
  InsertText(area, "\r\n");
}

void ShowFileLine(const char* text) { AppendLogLine(false, text); }

void UpdateProgress(uint64_t total, uint64_t done) {
  // Beyond 4 GiB both counts lose low bits together, so the share stays right.
  while (total > 0xFFFFFFFFu) {
    total >>= 1;
    done >>= 1;
  }
  if (StartDialog()) {
    SendDlgItemMessageA(StartDialog(), IDC_START_PROGRESS, PBM_SETPOS,
                        PercentOf(static_cast<uint32_t>(done), static_cast<uint32_t>(total)), 0);
  }
  PumpOneMessage();
}

void PumpOneMessage() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) return;
  if (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void FinalWait() {
  HWND dialog = StartDialog();
  gShellState.closeMode = true;
  if (dialog) {
    // The run may have ended with its buttons disabled: Close must work.
    SetDlgItemTextA(dialog, IDOK, LoadMessageText(kTextClose));
    EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
  }
  gShellState.extracting = false;
  gShellState.terminated = true;
  if (dialog && gRunState.cancelState != kClosing) {
    // Shown also when silent mode 1 kept it hidden: the log is to be read.
    ShowWindow(dialog, SW_SHOWNORMAL);
    if (!gShellState.comment && !gShellState.logStarted) SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    // Close and Cancel set the closing state. Sleeps while no message waits.
    while (gRunState.cancelState != kClosing) {
      MSG message;
      if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) WaitMessage();
      PumpOneMessage();
    }
  }
  if (gSfxSettings.tempMode) RemoveTempFolder();
  // The process ends right after this.
  WipeMemory(gRunState.password, sizeof gRunState.password);
}

bool AskRetryQuestion(const char* text, const char* caption) {
  return MessageBoxA(static_cast<HWND>(gShellState.promptOwner), text, caption, MB_RETRYCANCEL | MB_ICONWARNING) ==
         IDRETRY;
}

}  // namespace vnk
