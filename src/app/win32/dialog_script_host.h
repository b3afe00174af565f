// The script's host in the module: the start or license dialog of the pass
// (none for the Setup pass), the registry, and the setup actions.
#pragma once
#include <windows.h>

#include "app/script_host.h"

namespace vnk {

struct ModuleState;

class DialogScriptHost final : public ScriptHost {
 public:
  // `window`: the dialog of the pass, or null for the Setup pass.
  DialogScriptHost(ModuleState& module, HWND window) : module_(module), window_(window) {}

  void SetTitle(const char* title) override;
  void SetDestination(const char* folder) override;
  void AddDestinationChoice(const char* folder) override;
  bool AskYesNo(const char* question, const char* title) override;
  void EndDialog(int result) override;
  bool ReadProgramFilesFolder(char* folder, size_t size) override;
  bool ReadSavedDestination(const char* valueName, char* folder, size_t size) override;
  void WriteSavedDestination(const char* valueName, const char* folder) override;
  void RunProgram(char* command, bool isPresetup) override;
  void DeleteMatching(const char* mask) override;
  void CreateShortcutFromFields(const char* const fields[6]) override;

 private:
  ModuleState& module_;
  HWND window_;
};

}  // namespace vnk
