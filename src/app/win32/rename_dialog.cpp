// The rename dialog "RENAMEDLG", behind the front end's ShowRenamePrompt:
// asks for the name under which to extract a file that already exists.
#include <windows.h>

#include "app/shell_state.h"
#include "app/win32/dialog_layout_hook.h"
#include "resource_ids.h"
#include "support/user_interface.h"

namespace vnk {

namespace {

// The new name is taken with at most 79 characters.
constexpr int kNewNameSize = 80;

INT_PTR CALLBACK RenameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogLayoutHook(dialog, message, "RENAMEDLG");
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    const char* name = reinterpret_cast<const char*>(lParam);
    SetDlgItemTextA(dialog, IDC_RENAME_OLD_NAME, name);
    SetDlgItemTextA(dialog, IDC_RENAME_NEW_NAME, name);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      GetDlgItemTextA(dialog, IDC_RENAME_NEW_NAME, reinterpret_cast<char*>(GetWindowLongPtrA(dialog, DWLP_USER)),
                      kNewNameSize);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

bool ShowRenamePrompt(char* name) {
  return DialogBoxParamA(static_cast<HINSTANCE>(gShellState.instance), "RENAMEDLG",
                         static_cast<HWND>(gShellState.mainWindow), RenameDialogProc,
                         reinterpret_cast<LPARAM>(name)) == 1;
}

}  // namespace vnk
