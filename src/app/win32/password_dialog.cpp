// The password prompt "GETPASSWORD1", behind the front end's
// ShowPasswordPrompt: asks for the password of an encrypted file or header.
#include <windows.h>

#include "app/win32/dialog_layout_hook.h"
#include "app/win32/module_state.h"
#include "app/win32/prompt_dialogs.h"
#include "base/strings.h"
#include "resource_ids.h"

namespace vnk {

namespace {

struct PasswordRequest : DialogRequest {
  PasswordRequest(const char* name, char* buffer, size_t bufferSize)
      : fileName(name), password(buffer), size(bufferSize) {}
  const char* fileName;
  char* password;
  // Bytes of `password`, already capped at kPasswordSize by RunPasswordDialog; GetDlgItemTextA
  // writes at most size - 1 characters and a closing zero.
  size_t size;
};

INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogLayoutHook(dialog, message, lParam, "GETPASSWORD1");
  if (message == WM_INITDIALOG) {
    // Kept in DWLP_USER because WM_COMMAND brings only the dialog handle; the request stays alive
    // on RunPasswordDialog's stack until EndDialog returns.
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    SetDlgItemTextA(dialog, IDC_PASSWORD_FILE, reinterpret_cast<PasswordRequest*>(lParam)->fileName);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  auto* request = reinterpret_cast<PasswordRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (LOWORD(wParam)) {
    case IDOK:
      GetDlgItemTextA(dialog, IDC_PASSWORD_EDIT, request->password, static_cast<int>(request->size));
      EndDialog(dialog, 1);
      return TRUE;
    // Cancel leaves the caller's buffer as it was: only OK writes to it.
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

bool RunPasswordDialog(ModuleState& module, const char* fileName, char* password, size_t size) {
  // The smaller of the caller's size and kPasswordSize, so the edit's text fits both.
  PasswordRequest request(fileName, password, size < kPasswordSize ? size : kPasswordSize);
  // True only when OK ended the dialog with 1.
  return RunModuleDialog(module, "GETPASSWORD1", static_cast<HWND>(module.shell.mainWindow), PasswordDialogProc,
                         request) == 1;
}

}  // namespace vnk
