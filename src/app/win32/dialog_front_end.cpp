// The engine's front-end operations in the module: log lines in the start
// dialog's text area, progress in its bar, the final wait with its Close
// button, and the write-retry question. The other questions are the prompt
// dialogs' (password_dialog.cpp, next_volume_dialog.cpp, replace_dialog.cpp,
// rename_dialog.cpp).
#include "app/win32/dialog_front_end.h"

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include "app/start_dialog_rules.h"
#include "app/temp_folder.h"
#include "app/text_overrides.h"
#include "app/win32/module_state.h"
#include "app/win32/prompt_dialogs.h"
#include "app/win32/text_view.h"
#include "app/win32/ui_components.h"
#include "resource_ids.h"
#include "support/memory.h"
#include "support/message_text.h"
#include "support/run.h"

namespace vnk {

namespace {

// Error lines are bold and dark red.
constexpr COLORREF kErrorColor = RGB(160, 0, 0);
// Beyond any text: moves the caret to the end.
constexpr WPARAM kEndOfText = 100000000;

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

void DialogFrontEnd::AppendLogLine(bool isError, const char* text) {
  ShellState& shell = module_->shell;
  HWND area = GetDlgItem(static_cast<HWND>(shell.mainWindow), IDC_START_TEXT);
  if (!area) return;
  if (!shell.logStarted) {
    // The first line replaces the start text, and its formats.
    CloseHtml(module_->startView);
    ShowWindow(area, SW_SHOW);
    SendMessageA(area, EM_SETSEL, 0, -1);
    InsertText(area, "");
    ResetRichFormat(area);
    shell.logStarted = true;
  }
  SendMessageA(area, EM_SETSEL, kEndOfText, kEndOfText);
  SetInsertionFormat(area, isError);
  InsertText(area, text);
  SendMessageA(area, EM_SETSEL, kEndOfText, kEndOfText);
  if (isError) ResetInsertionFormat(area);
  InsertText(area, "\r\n");
}

void DialogFrontEnd::ShowFileLine(const char* text) { AppendLogLine(false, text); }

void DialogFrontEnd::UpdateProgress(uint64_t total, uint64_t done) {
  // Beyond 4 GiB both counts lose low bits together, so the share stays right.
  while (total > 0xFFFFFFFFu) {
    total >>= 1;
    done >>= 1;
  }
  if (HWND dialog = static_cast<HWND>(module_->shell.mainWindow)) {
    SendDlgItemMessageA(dialog, IDC_START_PROGRESS, PBM_SETPOS,
                        PercentOf(static_cast<uint32_t>(done), static_cast<uint32_t>(total)), 0);
  }
  PumpOneMessage();
}

void DialogFrontEnd::PumpOneMessage() { PumpOneWindowMessage(); }

void DialogFrontEnd::FinalWait() {
  ShellState& shell = module_->shell;
  Run& run = shell.run;
  HWND dialog = static_cast<HWND>(shell.mainWindow);
  shell.closeMode = true;
  if (dialog) {
    // The run may have ended with its buttons disabled: Close must work.
    SetDlgItemTextA(dialog, IDOK, run.Text(kTextClose));
    EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
  }
  shell.extracting = false;
  shell.terminated = true;
  if (dialog && run.cancelState != kClosing) {
    // Shown also when silent mode 1 kept it hidden: the log is to be read.
    ShowWindow(dialog, SW_SHOWNORMAL);
    if (!shell.comment && !shell.logStarted) SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    // Close and Cancel set the closing state. Sleeps while no message waits.
    while (run.cancelState != kClosing) {
      MSG message;
      if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) WaitMessage();
      PumpOneMessage();
    }
  }
  if (shell.settings.tempMode) RemoveTempFolder(shell);
  // The module ends right after this.
  WipeMemory(run.password, sizeof run.password);
}

bool DialogFrontEnd::ShowPasswordPrompt(const char* fileName, char* password, size_t size) {
  return RunPasswordDialog(*module_, fileName, password, size);
}

bool DialogFrontEnd::AskNextVolume(char* name) { return RunNextVolumeDialog(*module_, name); }

int DialogFrontEnd::ShowReplacePrompt(const char* name, uint32_t newSize, uint32_t newTime) {
  return RunReplaceDialog(*module_, name, newSize, newTime);
}

bool DialogFrontEnd::ShowRenamePrompt(char* name) { return RunRenameDialog(*module_, name); }

bool DialogFrontEnd::AskRetryQuestion(const char* text, const char* caption) {
  return MessageBoxA(static_cast<HWND>(module_->shell.promptOwner), text, caption, MB_RETRYCANCEL | MB_ICONWARNING) ==
         IDRETRY;
}

void DialogFrontEnd::ReplaceMessageText(char* text, size_t size) const {
  TranslateText(module_->shell.overrides, 's', nullptr, text, text, size);
}

}  // namespace vnk
