// The engine's front-end operations, implemented by the start dialog: log
// lines in its text area, progress in its bar, questions as message boxes.
#include <windows.h>
#include <commctrl.h>

#include "app/message_text.h"
#include "app/shell_state.h"
#include "app/user_interface.h"
#include "resource_ids.h"

namespace vnk {

void AppendLogLine(bool isError, const char* text) {
  HWND area = GetDlgItem(static_cast<HWND>(gShellState.mainWindow), IDC_START_TEXT);
  if (!area) return;
  if (!gShellState.logStarted) {
    ShowWindow(area, SW_SHOW);
    SendMessageA(area, EM_SETSEL, 0, -1);
    SendMessageA(area, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
    gShellState.logStarted = true;
  }
  // Beyond any text: the caret goes to the end.
  SendMessageA(area, EM_SETSEL, 100000000, 100000000);
  SendMessageA(area, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
  SendMessageA(area, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("\r\n"));
}

void UpdateProgress(uint64_t total, uint64_t done) {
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

void FinalWait() {}

// The password and next-volume dialogs come with the shell's prompts; until
// then both questions are answered Cancel.
bool ShowPasswordPrompt(const char* fileName, char* password, size_t size) { return false; }

bool AskNextVolume(char* name) { return false; }

// The replace and rename dialogs come with the shell's prompts; until then
// existing files are kept.
int ShowReplacePrompt(const char* name, uint32_t newSize, uint32_t newTime) { return kReplaceNo; }

bool ShowRenamePrompt(char* name) { return false; }

bool AskRetryQuestion(const char* text, const char* caption) {
  return MessageBoxA(static_cast<HWND>(gShellState.promptOwner), text, caption, MB_RETRYCANCEL | MB_ICONWARNING) ==
         IDRETRY;
}

}  // namespace vnk
