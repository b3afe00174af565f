// Shows a start or license text from the script in a dialog's text area.
// The text may be plain or HTML; the text area shows its plain rendering.
#pragma once
#include <windows.h>

namespace vnk {

// Sets the plain rendering of `text` into the edit control `textControl`.
// The text stays the caller's. Without memory for the rendering the control
// keeps the text it had.
void ShowText(HWND textControl, const char* text);

}  // namespace vnk
