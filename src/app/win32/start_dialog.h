// The start dialog "STARTDLG": the module's only main window.
#pragma once

namespace vnk {

// Runs the start dialog modally; returns when it has ended.
void RunStartDialog();

}  // namespace vnk
