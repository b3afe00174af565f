// The questions the engine asks during a run. The dialogs (or terminal
// questions) themselves are the front end's; the rules around them live here.
#pragma once

namespace vnk {

// The run's password for `fileName`: the one entered earlier, or asked for now
// when none has been entered yet. False with `output` (128 bytes) empty when
// the user cancelled (the run is then cancelled too) or gave an empty one.
bool AskPassword(const char* fileName, char* output);

}  // namespace vnk
