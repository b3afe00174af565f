// Everything the script reaches beyond SfxSettings: the dialog a pass runs
// for, the registry, and the programs, deletions and shortcuts it asks for.
// The module implements it with its dialogs and the Win32 registry; the tests
// implement it with a recorder. The interpreter itself never touches a window.
#pragma once
#include <cstddef>

namespace vnk {

class ScriptHost {
 public:
  // The dialog of the pass. The Setup pass runs with no dialog; the window
  // operations then do nothing.
  virtual void SetTitle(const char* title) = 0;
  // The destination combo box: its text, and an entry of its list.
  virtual void SetDestination(const char* folder) = 0;
  virtual void AddDestinationChoice(const char* folder) = 0;
  // A Yes/No question with the question icon; true for Yes.
  virtual bool AskYesNo(const char* question, const char* title) = 0;
  virtual void EndDialog(int result) = 0;

  // The system's program-files folder; false when it is not known.
  virtual bool ReadProgramFilesFolder(char* folder, size_t size) = 0;
  // The destination remembered under `valueName`; false when there is none.
  virtual bool ReadSavedDestination(const char* valueName, char* folder, size_t size) = 0;
  virtual void WriteSavedDestination(const char* valueName, const char* folder) = 0;

  // The commands that act on the system. `command` is a kScriptLineSize
  // buffer that the runner may change. `fields` are the six fields of a
  // Shortcut value: place, target, subfolder, description, name, icon.
  virtual void RunProgram(char* command, bool isPresetup) = 0;
  virtual void DeleteMatching(const char* mask) = 0;
  virtual void CreateShortcutFromFields(const char* const fields[6]) = 0;

 protected:
  ~ScriptHost() = default;
};

// A host with no dialog and no registry (the terminal, a listing of the
// actions, the fuzz run): the window operations do nothing, a question is
// answered Yes and no destination is remembered. The commands stay each
// host's own.
class ScriptHostWithoutWindows : public ScriptHost {
 public:
  void SetTitle(const char*) override {}
  void SetDestination(const char*) override {}
  void AddDestinationChoice(const char*) override {}
  bool AskYesNo(const char*, const char*) override { return true; }
  void EndDialog(int) override {}
  bool ReadProgramFilesFolder(char*, size_t) override { return false; }
  bool ReadSavedDestination(const char*, char*, size_t) override { return false; }
  void WriteSavedDestination(const char*, const char*) override {}

 protected:
  ~ScriptHostWithoutWindows() = default;
};

}  // namespace vnk
