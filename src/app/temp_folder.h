// The temporary extraction folder of a TempMode run: made at Install, the
// Setup programs run from it and are waited for, and it is removed when the
// module ends.
//
// Only the folder this run made is ever removed, by the full path remembered
// when it was made. A folder is never removed for its name alone: the module
// may have been started from a folder that merely looks like a temporary one,
// and a run that ends before Install (Cancel, a declined license or question,
// a destination that cannot be made) has made nothing to remove.
#pragma once

namespace vnk {

struct ShellState;

// The prefix of every temporary extraction folder's name ("VnkSFX" and a number).
constexpr char kTempFolderPrefix[] = "VnkSFX";

// Creates the destination (`destination`, kNameBufferSize bytes) with the
// folders leading to it and makes it the current folder. In TempMode the
// destination is this run's own new folder: if its name has been taken since
// it was chosen, the next free name is used (and written back), and the
// folder made is remembered for RemoveTempFolder. False when the destination
// cannot be made or entered.
bool MakeAndEnterDestination(ShellState& shell, char* destination);

// Deletes the temporary folder this run made, with all it contains, after
// leaving it. Does nothing when the run made none. Reports nothing; a folder
// that cannot be deleted stays.
void RemoveTempFolder(ShellState& shell);

}  // namespace vnk
