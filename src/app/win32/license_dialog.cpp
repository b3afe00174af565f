#include "app/win32/license_dialog.h"

#include <richedit.h>

#include "app/script.h"
#include "app/sfx_settings.h"
#include "app/shell_state.h"
#include "app/win32/dialog_layout_hook.h"
#include "app/win32/dialog_script_host.h"
#include "app/win32/html_view.h"
#include "app/win32/text_view.h"
#include "resource_ids.h"
#include "support/memory.h"

namespace vnk {

namespace {

constexpr LPARAM kLicenseTextLimit = 65536;

void InitLicenseDialog(HWND dialog) {
  if (gShellState.bitmap) {
    SendDlgItemMessageA(dialog, IDC_LICENSE_PICTURE, STM_SETIMAGE, IMAGE_BITMAP,
                        reinterpret_cast<LPARAM>(gShellState.bitmap));
  }
  // A rich edit, as the start dialog's text area, so that an HTML license
  // keeps its formatting where no browser control can show it.
  ReplaceWithRichEdit(dialog, IDC_LICENSE_TEXT);
  SendDlgItemMessageA(dialog, IDC_LICENSE_TEXT, EM_EXLIMITTEXT, 0, kLicenseTextLimit);
  SendDlgItemMessageA(dialog, IDC_LICENSE_TEXT, EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_BTNFACE));
  DialogScriptHost host(dialog);
  RunScript(host, gShellState.comment, kPassLicense);
  if (!gSfxSettings.licenseText) {
    // Nothing to accept: the dialog ends before it is shown.
    EndDialog(dialog, 1);
    return;
  }
  ShowText(gLicenseView, GetDlgItem(dialog, IDC_LICENSE_TEXT), static_cast<HINSTANCE>(gShellState.instance),
           gSfxSettings.licenseText);
  FreeMemory(gSfxSettings.licenseText);
  gSfxSettings.licenseText = nullptr;
}

INT_PTR CALLBACK LicenseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  DialogLayoutHook(dialog, message, "LICENSEDLG");
  if (message == WM_INITDIALOG) {
    InitLicenseDialog(dialog);
    // The focus starts on Accept: in the text area it would select the text.
    SetFocus(GetDlgItem(dialog, IDOK));
    return FALSE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 0);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR RunLicenseDialog(HWND owner) {
  return DialogBoxParamA(static_cast<HINSTANCE>(gShellState.instance), "LICENSEDLG", owner, LicenseDialogProc, 0);
}

}  // namespace vnk
