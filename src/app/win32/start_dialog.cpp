// The start dialog. For now it shows the default start text and ends on
// Install or Cancel; the script passes, the extraction run, the rich-edit log
// and the final wait's Close button grow here with the shell.
#include "app/win32/start_dialog.h"

#include <windows.h>

#include "app/message_text.h"
#include "app/shell_state.h"
#include "resource_ids.h"
#include "support/strings.h"

namespace vnk {

namespace {

// The default start text: texts 150 to 155, each preceded by a space.
void ShowDefaultText(HWND dialog) {
  char text[8192] = {};
  for (unsigned id = kTextDefaultText1; id <= kTextDefaultText6; id++) {
    AppendString(text, " ", sizeof text);
    AppendString(text, LoadMessageText(id), sizeof text);
  }
  SetDlgItemTextA(dialog, IDC_START_TEXT, text);
}

void InitStartDialog(HWND dialog) {
  gShellState.mainWindow = dialog;
  gShellState.promptOwner = dialog;
  if (gShellState.icon) SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(gShellState.icon));
  if (gShellState.bitmap) {
    SendDlgItemMessageA(dialog, IDC_START_PICTURE, STM_SETIMAGE, IMAGE_BITMAP,
                        reinterpret_cast<LPARAM>(gShellState.bitmap));
  }
  char folder[kNameBufferSize];
  if (GetCurrentDirectoryA(sizeof folder, folder)) SetDlgItemTextA(dialog, IDC_START_DESTINATION, folder);
  ShowDefaultText(dialog);
}

INT_PTR CALLBACK StartDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitStartDialog(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          gShellState.cancelState = kClosing;
          EndDialog(dialog, 0);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

void RunStartDialog() {
  DialogBoxParamA(static_cast<HINSTANCE>(gShellState.instance), "STARTDLG", nullptr, StartDialogProc, 0);
}

}  // namespace vnk
