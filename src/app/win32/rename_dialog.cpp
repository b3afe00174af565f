// The rename dialog "RENAMEDLG", behind the front end's ShowRenamePrompt:
// asks for the name under which to extract a file that already exists.
#include <windows.h>

#include "app/win32/dialog_layout_hook.h"
#include "app/win32/module_state.h"
#include "app/win32/prompt_dialogs.h"
#include "resource_ids.h"

namespace vnk {

namespace {

// The new name is taken with at most 79 characters.
constexpr int kNewNameSize = 80;

struct RenameRequest : DialogRequest {
  explicit RenameRequest(char* fileName) : name(fileName) {}
  char* name;  // kNameBufferSize bytes
};

INT_PTR CALLBACK RenameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogLayoutHook(dialog, message, lParam, "RENAMEDLG");
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    const char* name = reinterpret_cast<const RenameRequest*>(lParam)->name;
    SetDlgItemTextA(dialog, IDC_RENAME_OLD_NAME, name);
    SetDlgItemTextA(dialog, IDC_RENAME_NEW_NAME, name);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK:
      GetDlgItemTextA(dialog, IDC_RENAME_NEW_NAME,
                      reinterpret_cast<RenameRequest*>(GetWindowLongPtrA(dialog, DWLP_USER))->name, kNewNameSize);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

bool RunRenameDialog(ModuleState& module, char* name) {
  RenameRequest request(name);
  return RunModuleDialog(module, "RENAMEDLG", static_cast<HWND>(module.shell.mainWindow), RenameDialogProc,
                         request) == 1;
}

}  // namespace vnk
