// The next-volume prompt "ASKNEXTVOL", behind the front end's AskNextVolume:
// the user confirms, edits or browses for the name of the volume that the
// extraction needs next.
#include <windows.h>
#include <commdlg.h>
#include <cderr.h>

#include "app/prompt_texts.h"
#include "app/win32/dialog_layout_hook.h"
#include "app/win32/module_state.h"
#include "app/win32/prompt_dialogs.h"
#include "base/strings.h"
#include "resource_ids.h"
#include "support/message_text.h"
#include "support/path_names.h"
#include "support/run.h"

namespace vnk {

namespace {

struct NextVolumeRequest : DialogRequest {
  explicit NextVolumeRequest(char* volumeName) : name(volumeName) {}
  char* name;  // kNameBufferSize bytes
};

const Run& RunOf(HWND dialog) {
  const auto* request = reinterpret_cast<const NextVolumeRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
  return request->module->shell.run;
}

// The platform's open-file dialog, listing files named `pattern` first;
// true with the chosen file's full name in `name` (kNameBufferSize bytes).
bool BrowseForVolume(HWND owner, const char* title, char* name, const char* pattern) {
  char filter[kVolumeFilterSize];
  BuildVolumeFilter(pattern, RunOf(owner).Text(kTextAllFiles), filter);
  OPENFILENAMEA open = {};
  open.lStructSize = sizeof open;
  open.hwndOwner = owner;
  open.lpstrFilter = filter;
  open.lpstrFile = name;
  open.nMaxFile = kNameBufferSize;
  open.lpstrTitle = title;
  open.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;
  char folder[kNameBufferSize];
  if (NamePart(name) == name && GetCurrentDirectoryA(sizeof folder, folder)) open.lpstrInitialDir = folder;
  if (GetOpenFileNameA(&open)) return true;
  // A name the dialog cannot take as its initial selection: start empty.
  if (CommDlgExtendedError() != FNERR_INVALIDFILENAME) return false;
  name[0] = 0;
  return GetOpenFileNameA(&open) != FALSE;
}

// Starts from the expected volume and lists files of its name. Browsing
// changes only the edit: OK takes the edit's text, Cancel leaves the
// caller's name as it was.
void PressBrowse(HWND dialog, const char* expected) {
  char name[kNameBufferSize];
  CopyString(name, expected, sizeof name);
  if (BrowseForVolume(dialog, RunOf(dialog).Text(kTextNextVolume), name, NamePart(expected))) {
    SetDlgItemTextA(dialog, IDC_NEXT_VOLUME_NAME, name);
  }
}

INT_PTR CALLBACK NextVolumeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogLayoutHook(dialog, message, lParam, "ASKNEXTVOL");
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    SetDlgItemTextA(dialog, IDC_NEXT_VOLUME_NAME, reinterpret_cast<const NextVolumeRequest*>(lParam)->name);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  auto* request = reinterpret_cast<NextVolumeRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (LOWORD(wParam)) {
    case IDOK:
      GetDlgItemTextA(dialog, IDC_NEXT_VOLUME_NAME, request->name, kNameBufferSize);
      EndDialog(dialog, 1);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    case IDC_NEXT_VOLUME_BROWSE:
      PressBrowse(dialog, request->name);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

bool RunNextVolumeDialog(ModuleState& module, char* name) {
  NextVolumeRequest request(name);
  return RunModuleDialog(module, "ASKNEXTVOL", static_cast<HWND>(module.shell.mainWindow), NextVolumeDialogProc,
                         request) == 1;
}

}  // namespace vnk
