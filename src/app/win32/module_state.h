// The module's state for its one run: the shell's (script, settings, texts,
// the start dialog's state and the Run), and the two HTML views. Main makes
// it; every dialog of the module gets it through its parameter
// (DialogRequest), and the front end through Attach.
#pragma once
#include "app/shell_state.h"
#include "app/win32/html_view.h"

namespace vnk {

struct ModuleState {
  explicit ModuleState(ShellState& shellState) : shell(shellState) {}
  ModuleState(const ModuleState&) = delete;
  ModuleState& operator=(const ModuleState&) = delete;

  ShellState& shell;
  // The views of the start dialog's text area and of the license text.
  HtmlView startView;
  HtmlView licenseView;
};

}  // namespace vnk
