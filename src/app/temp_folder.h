// The temporary extraction folder of a TempMode run.
#pragma once

namespace vnk {

// The prefix of every temporary extraction folder's name ("VnkSFX" and a number).
constexpr char kTempFolderPrefix[] = "VnkSFX";

// Deletes the current folder with all it contains when it is a temporary
// extraction folder (its name starts with kTempFolderPrefix, in any letter
// case) and the user did not decline the temporary extraction. During a
// TempMode run the current folder is that folder, because the run changed into
// its destination. Reports nothing; a folder that cannot be deleted stays.
void RemoveTempFolder();

// True when `folder`'s last component names a temporary extraction folder.
bool IsTempFolderName(const char* folder);

}  // namespace vnk
