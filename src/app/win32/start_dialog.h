// The start dialog "STARTDLG": the module's only main window. It reads the
// script, shows the start text and the license, takes the destination and,
// on Install, runs the extraction with the script passes around it. During
// the run its text area is the message log and its bar shows the progress.
#pragma once

namespace vnk {

struct ModuleState;

// Runs the start dialog modally; returns when it has ended. A run ended by
// a terminating error has had its final wait by then (Run::Ended).
void RunStartDialog(ModuleState& module);

}  // namespace vnk
