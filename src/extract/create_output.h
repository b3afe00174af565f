// Creating an output file: settling what happens when a file of that name
// exists (the replace question), working around a name that only collides
// with another file's short 8.3 alias, creating missing folders and clearing
// attributes that stand in the way.
#pragma once
#include <cstdint>

#include "base/strings.h"

namespace vnk {

class FileAccess;
class OutputFile;
class Run;

// With `file`, creates the output file `name` (`wideName` may be null) in
// stages (OutputFile::CreateStaged): a file the user agreed to replace stays
// until the new one is complete and committed. Without one, clears the place
// for a folder of that name (deleting a file the user agreed to replace).
// The user may rename the file: the new name is then in `name` and
// `wideName` is emptied. `userDeclined` (may be null) is set when the user
// chose to keep the existing file. Cancel in the question ends the run.
bool CreateOutputFile(Run& run, OutputFile* file, char* name, WideChar* wideName, uint32_t newTime,
                      uint64_t newSize, bool* userDeclined);

// An existing file whose short alias equals the name part of `name` is moved
// away and back, so that it gets another alias and `name` becomes free. True
// when that was done.
bool ResolveShortNameConflict(FileAccess& files, const char* name, const WideChar* wideName);

// The moves of that repair: the file `longPath` goes to a free temporary name
// in the folder of `name` ("rtmp" and a number) and back, while an empty file
// holds `name`. The file always gets its name back when it can: a first move
// back that fails is tried again without the empty file. True when the file
// is back under `longPath`.
bool MoveAwayAndBack(FileAccess& files, const char* longPath, const char* name);

}  // namespace vnk
