#include "support/run_state.h"

namespace vnk {

RunState gRunState;

}  // namespace vnk
