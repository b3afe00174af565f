#include "app/shell_state.h"

#include "app/sfx_settings.h"

namespace vnk {

ShellState gShellState;
SfxSettings gSfxSettings;

}  // namespace vnk
