// Program code to commands (one command per call, at the reader's position).
#pragma once
#include <cstdint>

#include "unpack/vm_bit_input.h"
#include "unpack/vm_command.h"

namespace vnk {

// `index` is the number the command will have in its list: jump targets are
// coded relative to it.
VmCommand DecodeCommand(VmBitInput& code, uint32_t index);

}  // namespace vnk
