// The questions the engine asks during a run. The dialogs (or terminal
// questions) themselves are the front end's; the rules around them live here.
#pragma once
#include <cstdint>

namespace vnk {

class Run;

// Makes sure the run's password (Run::password, the one buffer that holds
// it) is there for `fileName`: the one entered or given earlier, or asked
// for now. False, with the password still empty, when the user cancelled
// (the run is then cancelled too) or gave an empty one.
bool AskPassword(Run& run, const char* fileName);

// Whether the existing file `name` (a 1,024-byte buffer) is to be replaced by
// a new one of `newSize` bytes and DOS time `newTime`. Writes to `answer`:
// 'Y' replace (a read-only file too: the new file's commit clears the old
// one's attributes when it takes its place), 'N' skip,
// 'R' extract under the new name now in `name`, 'C' cancel the run (the
// cancel state is already set). Leaves `answer` as it was when no question
// could be asked. Yes to All and No to All, and the script's Overwrite
// setting, answer later questions without asking.
void AskReplace(Run& run, char* answer, char* name, uint32_t newSize, uint32_t newTime);

}  // namespace vnk
