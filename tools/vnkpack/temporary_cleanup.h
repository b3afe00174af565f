// The archive's temporary files (NAME.xxxxxxxx.tmp) while vnkpack writes
// them: a signal that ends vnkpack (Ctrl+C, kill, a closed terminal, a
// timer; every one that can be caught) removes them before the process
// ends, as an error does through the writer.
#pragma once
#include <string>

namespace vnk::vnkpack {

// Installs the handler for every signal that would end vnkpack (SIGPIPE is
// ignored: a write to a closed pipe fails instead). It removes the noted
// files, then ends the process by the same signal.
void RemoveTemporariesOnSignals();

// Removes the noted files now: the engine ends the process at once when it
// runs out of memory.
void RemoveNotedTemporaries();

// `name` is about to be made (made) or is gone or renamed (!made).
void NoteTemporary(const std::string& name, bool made);

}  // namespace vnk::vnkpack
