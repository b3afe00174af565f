#include "app/win32/license_dialog.h"

#include <richedit.h>

#include "app/script.h"
#include "app/win32/dialog_layout_hook.h"
#include "app/win32/dialog_script_host.h"
#include "app/win32/module_state.h"
#include "app/win32/text_view.h"
#include "resource_ids.h"
#include "support/memory.h"
#include "support/run.h"

namespace vnk {

namespace {

constexpr LPARAM kLicenseTextLimit = 65536;

void InitLicenseDialog(HWND dialog, ModuleState& module) {
  ShellState& shell = module.shell;
  if (shell.bitmap) {
    SendDlgItemMessageA(dialog, IDC_LICENSE_PICTURE, STM_SETIMAGE, IMAGE_BITMAP,
                        reinterpret_cast<LPARAM>(shell.bitmap));
  }
  // A rich edit, as the start dialog's text area, so that an HTML license
  // keeps its formatting where no browser control can show it.
  ReplaceWithRichEdit(dialog, IDC_LICENSE_TEXT);
  SendDlgItemMessageA(dialog, IDC_LICENSE_TEXT, EM_EXLIMITTEXT, 0, kLicenseTextLimit);
  SendDlgItemMessageA(dialog, IDC_LICENSE_TEXT, EM_SETBKGNDCOLOR, 0, GetSysColor(COLOR_BTNFACE));
  DialogScriptHost host(module, dialog);
  RunScript(shell, host, shell.comment, kPassLicense);
  char*& licenseText = shell.settings.licenseText;
  if (!licenseText) {
    // Nothing to accept (or no memory left for it: the run has ended): the
    // dialog ends before it is shown.
    EndDialog(dialog, shell.run.Ended() ? 0 : 1);
    return;
  }
  ShowText(module.licenseView, GetDlgItem(dialog, IDC_LICENSE_TEXT), static_cast<HINSTANCE>(shell.instance),
           licenseText);
  FreeMemory(licenseText);
  licenseText = nullptr;
}

INT_PTR CALLBACK LicenseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogLayoutHook(dialog, message, lParam, "LICENSEDLG");
  if (message == WM_INITDIALOG) {
    InitLicenseDialog(dialog, *reinterpret_cast<DialogRequest*>(lParam)->module);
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

INT_PTR RunLicenseDialog(ModuleState& module, HWND owner) {
  DialogRequest request;
  return RunModuleDialog(module, "LICENSEDLG", owner, LicenseDialogProc, request);
}

}  // namespace vnk
