// The module's question dialogs, behind the front end's questions
// (DialogFrontEnd): "GETPASSWORD1", "ASKNEXTVOL", "REPLACEFILEDLG" and
// "RENAMEDLG", each owned by the start dialog.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vnk {

struct ModuleState;

bool RunPasswordDialog(ModuleState& module, const char* fileName, char* password, size_t size);
bool RunNextVolumeDialog(ModuleState& module, char* name);
int RunReplaceDialog(ModuleState& module, const char* name, uint32_t newSize, uint32_t newTime);
bool RunRenameDialog(ModuleState& module, char* name);

}  // namespace vnk
