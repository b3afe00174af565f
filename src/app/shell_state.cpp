/*
 * Frees the texts and the script these records own when they are destroyed.
 */
#include "app/shell_state.h"

#include "support/memory.h"

namespace vnk {

SfxSettings::~SfxSettings() {
  FreeMemory(startText);
  FreeMemory(licenseText);
}

ShellState::~ShellState() { FreeMemory(comment); }

}  // namespace vnk
