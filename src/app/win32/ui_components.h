// Start-up and shutdown of the rich-edit modules and the common controls.
#pragma once

namespace vnk {

struct ShellState;

void InitUiComponents(ShellState& shell);
void FreeUiComponents(ShellState& shell);

// Handles at most one pending window message of this thread; returns at
// once when none waits.
void PumpOneWindowMessage();

}  // namespace vnk
