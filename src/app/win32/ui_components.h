// Start-up and shutdown of the rich-edit modules and the common controls.
#pragma once

namespace vnk {

void InitUiComponents();
void FreeUiComponents();

}  // namespace vnk
