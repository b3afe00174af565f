// The replace question "REPLACEFILEDLG", behind the front end's
// ShowReplacePrompt: shows the existing file (name, icon, size, date) beside
// the new one (size, date) and ends with the user's choice. The rules around
// it (Yes to All, No to All, Rename, the script's Overwrite) are AskReplace's.
#include <windows.h>
#include <shellapi.h>

#include "app/prompt_texts.h"
#include "app/win32/dialog_layout_hook.h"
#include "app/win32/module_state.h"
#include "app/win32/prompt_dialogs.h"
#include "base/strings.h"
#include "resource_ids.h"
#include "support/format_text.h"
#include "vnk/front_end.h"
#include "support/message_text.h"
#include "support/path_names.h"
#include "support/run.h"

namespace vnk {

namespace {

struct ReplaceRequest : DialogRequest {
  ReplaceRequest(const char* fileName, uint32_t size, uint32_t time) : name(fileName), newSize(size), newTime(time) {}
  const char* name;
  uint32_t newSize;
  uint32_t newTime;  // DOS date in the high 16 bits, time in the low 16
};

// The user's thousands separator.
char ThousandsSeparator() {
  char setting[100] = {};
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, setting, sizeof setting);
  return setting[0];
}

void ShowSize(const Run& run, HWND dialog, int control, uint64_t size) {
  char number[32];
  char text[300];
  FormatSize(size, ThousandsSeparator(), number, sizeof number);
  FormatText(text, sizeof text, "%s %s", number, run.Text(kTextBytes));
  SetDlgItemTextA(dialog, control, text);
}

// "modified on", the user's short date and the time without seconds.
void ShowDate(const Run& run, HWND dialog, int control, const FILETIME& localTime) {
  SYSTEMTIME time;
  if (!FileTimeToSystemTime(&localTime, &time)) return;
  char date[50] = {};
  char clock[50] = {};
  GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, clock, sizeof clock);
  char text[400];
  FormatText(text, sizeof text, "%s %s %s", run.Text(kTextModifiedOn), date, clock);
  SetDlgItemTextA(dialog, control, text);
}

void InitReplaceDialog(HWND dialog, const ReplaceRequest& request) {
  const Run& run = request.module->shell.run;
  char name[kNameBufferSize];
  CopyString(name, request.name, sizeof name);
  SlashesToBackslashes(name);
  SetDlgItemTextA(dialog, IDC_REPLACE_NAME, name);
  SHFILEINFOA shellInfo = {};
  SHGetFileInfoA(name, 0, &shellInfo, sizeof shellInfo, SHGFI_ICON);
  SendDlgItemMessageA(dialog, IDC_REPLACE_OLD_ICON, STM_SETICON, reinterpret_cast<WPARAM>(shellInfo.hIcon), 0);

  WIN32_FIND_DATAA existing;
  HANDLE search = FindFirstFileA(name, &existing);
  if (search == INVALID_HANDLE_VALUE) return;
  FindClose(search);
  FILETIME localTime;
  FileTimeToLocalFileTime(&existing.ftLastWriteTime, &localTime);
  ShowDate(run, dialog, IDC_REPLACE_OLD_DATE, localTime);
  const bool isFolder = (existing.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (!isFolder) {
    ShowSize(run, dialog, IDC_REPLACE_OLD_SIZE, (uint64_t{existing.nFileSizeHigh} << 32) | existing.nFileSizeLow);
  }
  SendDlgItemMessageA(dialog, IDC_REPLACE_NEW_ICON, STM_SETICON, reinterpret_cast<WPARAM>(shellInfo.hIcon), 0);
  // DOS times are local already.
  FILETIME newTime;
  if (DosDateTimeToFileTime(HIWORD(request.newTime), LOWORD(request.newTime), &newTime)) {
    ShowDate(run, dialog, IDC_REPLACE_NEW_DATE, newTime);
  }
  if (!isFolder || request.newSize != 0) ShowSize(run, dialog, IDC_REPLACE_NEW_SIZE, request.newSize);
}

// What each button ends the dialog with; the close box and Esc cancel.
int ChoiceOf(int control) {
  switch (control) {
    case IDC_REPLACE_YES:
      return kReplaceYes;
    case IDC_REPLACE_NO:
      return kReplaceNo;
    case IDC_REPLACE_YES_TO_ALL:
      return kReplaceYesToAll;
    case IDC_REPLACE_RENAME:
      return kReplaceRename;
    case IDC_REPLACE_CANCEL:
    case IDCANCEL:
      return kReplaceCancel;
    case IDC_REPLACE_NO_TO_ALL:
      return kReplaceNoToAll;
  }
  return 0;
}

INT_PTR CALLBACK ReplaceDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogLayoutHook(dialog, message, lParam, "REPLACEFILEDLG");
  if (message == WM_INITDIALOG) {
    InitReplaceDialog(dialog, *reinterpret_cast<const ReplaceRequest*>(lParam));
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  int choice = ChoiceOf(LOWORD(wParam));
  if (!choice) return FALSE;
  // Both icon controls show the one icon the shell gave.
  HICON icon = reinterpret_cast<HICON>(SendDlgItemMessageA(dialog, IDC_REPLACE_OLD_ICON, STM_GETICON, 0, 0));
  if (icon) DestroyIcon(icon);
  EndDialog(dialog, choice);
  return TRUE;
}

}  // namespace

int RunReplaceDialog(ModuleState& module, const char* name, uint32_t newSize, uint32_t newTime) {
  ReplaceRequest request(name, newSize, newTime);
  const INT_PTR choice = RunModuleDialog(module, "REPLACEFILEDLG", static_cast<HWND>(module.shell.mainWindow),
                                         ReplaceDialogProc, request);
  return choice > 0 ? static_cast<int>(choice) : 0;
}

}  // namespace vnk
