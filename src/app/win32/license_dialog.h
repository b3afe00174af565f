// The license dialog "LICENSEDLG": shows the script's license text and asks
// the user to accept it.
#pragma once
#include <windows.h>

namespace vnk {

struct ModuleState;

// 1 when accepted (also at once, without showing anything, when the script
// has no License command), 0 when declined.
INT_PTR RunLicenseDialog(ModuleState& module, HWND owner);

}  // namespace vnk
