// How the module runs its dialogs. Every dialog is run by RunModuleDialog
// with a parameter that starts with a DialogRequest, and every dialog
// procedure passes each message first to DialogLayoutHook, which translates
// the dialog's title and control texts by the replacement texts and scales
// the dialog by its scale entry. A right-to-left layout is in the dialog's
// template before the dialog is made, so that its controls are mirrored as
// they are created. The hook never consumes a message.
#pragma once
#include <windows.h>

namespace vnk {

struct ModuleState;

// The start of every module dialog's parameter.
struct DialogRequest {
  ModuleState* module = nullptr;
};

// Runs the dialog `name` of the module's resources modally with `proc`;
// `request` (filled with `module` here) is the WM_INITDIALOG parameter.
// Returns what the dialog ended with, -1 when it could not be made.
INT_PTR RunModuleDialog(ModuleState& module, const char* name, HWND owner, DLGPROC proc, DialogRequest& request);

// At WM_INITDIALOG `lParam` is the dialog's DialogRequest.
void DialogLayoutHook(HWND dialog, UINT message, LPARAM lParam, const char* dialogName);

}  // namespace vnk
