/*
 * Implements the script's host operations on top of the dialog of the pass, the registry and the
 * module's setup actions. Each window operation does nothing when there is no dialog, except
 * AskYesNo, which then shows an unowned message box. Registry reads go through one helper that
 * always terminates the text, and saved destinations live in a per-user key. Programs, deletions
 * and shortcuts are forwarded to the module's shell state and run.
 */
#include "app/win32/dialog_script_host.h"

#include <cstring>

#include "app/delete_matching.h"
#include "app/shortcuts.h"
#include "app/win32/module_state.h"
#include "app/win32/setup_actions.h"
#include "resource_ids.h"
#include "support/run.h"

namespace vnk {

namespace {

// Destinations are remembered per user, one value per Path destination.
constexpr char kSavedDestinationsKey[] = "Software\\Vornak SFX";
constexpr char kWindowsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";

// A string value, always terminated in `text` even when the registry holds
// it without a terminator; false for a missing value or one of another type.
bool ReadRegistryText(HKEY root, const char* keyName, const char* valueName, char* text, size_t size) {
  HKEY key;
  if (RegOpenKeyExA(root, keyName, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  // One byte is held back for the terminator. For example, with size 260 at most 259 bytes are
  // read, so text[bytes] is at most text[259]. `size` must be at least 1.
  DWORD bytes = static_cast<DWORD>(size - 1);
  LONG result = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
  RegCloseKey(key);
  // A value too long for the buffer, or of a non-string type such as REG_DWORD, gives an empty
  // text and false.
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    text[0] = 0;
    return false;
  }
  text[bytes] = 0;
  return true;
}

}  // namespace

void DialogScriptHost::SetTitle(const char* title) {
  if (window_) SetWindowTextA(window_, title);
}

void DialogScriptHost::SetDestination(const char* folder) {
  if (window_) SetDlgItemTextA(window_, IDC_START_DESTINATION, folder);
}

void DialogScriptHost::AddDestinationChoice(const char* folder) {
  if (window_) SendDlgItemMessageA(window_, IDC_START_DESTINATION, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(folder));
}

bool DialogScriptHost::AskYesNo(const char* question, const char* title) {
  // With a null window_, the question box has no owner.
  return MessageBoxA(window_, question, title, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void DialogScriptHost::EndDialog(int result) {
  if (window_) ::EndDialog(window_, result);
}

bool DialogScriptHost::ReadProgramFilesFolder(char* folder, size_t size) {
  return ReadRegistryText(HKEY_LOCAL_MACHINE, kWindowsKey, "ProgramFilesDir", folder, size);
}

bool DialogScriptHost::ReadSavedDestination(const char* valueName, char* folder, size_t size) {
  return ReadRegistryText(HKEY_CURRENT_USER, kSavedDestinationsKey, valueName, folder, size);
}

void DialogScriptHost::WriteSavedDestination(const char* valueName, const char* folder) {
  HKEY key;
  // The key is created if it does not exist; if opening it fails, the destination is not saved and
  // no error is reported.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSavedDestinationsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  // The length includes the terminating zero, so the stored REG_SZ is terminated.
  RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                 static_cast<DWORD>(std::strlen(folder) + 1));
  RegCloseKey(key);
}

void DialogScriptHost::RunProgram(char* command, bool isPresetup) {
  // The vnk:: qualification calls the free function rather than this member, which would recurse.
  vnk::RunProgram(module_.shell, command, isPresetup);
}

void DialogScriptHost::DeleteMatching(const char* mask) { vnk::DeleteMatching(module_.shell.run, mask); }

void DialogScriptHost::CreateShortcutFromFields(const char* const fields[6]) {
  // Shortcuts made from script fields are always of the ShellLink kind here.
  vnk::CreateShortcutFromFields(module_.shell.run, fields, ShortcutKind::ShellLink);
}

}  // namespace vnk
