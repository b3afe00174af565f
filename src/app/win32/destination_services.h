// The start dialog's help with choosing a destination: file-system
// completion while typing, and the folder browser.
#pragma once
#include <windows.h>

namespace vnk {

// Offers file-system completions in `control` (an edit, or a combo box whose
// edit part is used). Only where the shell's completion is available without
// loading anything for it: NT 5 and later, with shlwapi already loaded.
void EnableAutoComplete(HWND control);

// The platform's folder browser; true with the chosen folder in `path`
// (kNameBufferSize bytes), false when none was chosen.
bool BrowseForFolder(HWND owner, const char* title, char* path);

}  // namespace vnk
