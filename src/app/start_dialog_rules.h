// What the start dialog decides, kept apart from its window so that it can
// be tested without one: the progress bar position, the summary after a run,
// the default start text and what Cancel does in each state.
#pragma once
#include <cstddef>
#include <cstdint>

#include "support/exit_code.h"

namespace vnk {

class Run;
struct ShellState;

// The bar position (0 to 100) for `done` of `total`. Large counts are scaled
// down first so that done * 100 stays within 32 bits.
uint32_t PercentOf(uint32_t done, uint32_t total);

// The exit code that stands after the extraction run: `beforeExtraction` is
// what the script's earlier passes left (a refused Delete mask ends the
// installation with a warning), `extraction` what the run itself ended with.
// The run's own code is the later one, so it wins where codes compete; a clean
// run never hides an earlier warning or error.
ExitCode ExitCodeAfterExtraction(ExitCode beforeExtraction, ExitCode extraction);

// The text id of the summary box after a run that logged errors.
unsigned SummaryTextId(ExitCode code);

// The start text shown without a script: texts 150 to 155, each after a space.
void BuildDefaultStartText(const Run& run, char* text, size_t size);

// Cancel (or the close box): during a run it asks the run to stop; when no
// run is going on, or the run has logged no error, the dialog closes at once.
// Returns true when the dialog is to end.
bool PressCancel(ShellState& shell);

}  // namespace vnk
