// The hook every dialog procedure of the module calls first with each
// message and its dialog's resource name: it translates the dialog's title
// and control texts by the replacement texts, scales the dialog by its scale
// entry and mirrors it for right-to-left languages. It never consumes a
// message.
#pragma once
#include <windows.h>

namespace vnk {

void DialogLayoutHook(HWND dialog, UINT message, const char* dialogName);

}  // namespace vnk
