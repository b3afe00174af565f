// A filter definition: the program of one filter number, decoded once and
// shared by every use of the number.
#pragma once
#include <cstdint>

#include "support/grow_buffer.h"
#include "unpack/vm_command.h"

namespace vnk {

struct FilterProgram {
  // Ends with a return. A recognised standard program is one command that
  // runs the built-in routine.
  GrowBuffer<VmCommand> commands;
  // Placed after the run's global data.
  GrowBuffer<uint8_t> constData;
  uint32_t useCount = 0;
};

// Decodes `code` into `program`. Code whose checksum byte (the first, the
// exclusive or of all others) does not match becomes a bare return: its
// filter leaves blocks unchanged. False when the memory for the program is
// not there.
[[nodiscard]] bool LoadProgram(const uint8_t* code, uint32_t length, FilterProgram& program);

}  // namespace vnk
