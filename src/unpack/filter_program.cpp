/*
 * Decodes a filter's code bytes into a program: code whose checksum matches becomes either one
 * standard-filter command or decoded constant data and commands, and each loaded program gets a
 * default command appended.
 */
#include "unpack/filter_program.h"

#include "unpack/filter_standard.h"
#include "unpack/vm_bit_input.h"
#include "unpack/vm_decode.h"

namespace vnk {

namespace {

bool DecodeCode(VmBitInput& input, uint32_t length, FilterProgram& program) {
  // A leading 1 bit means constant data follows: ReadNumber() + 1 bytes, cut short at the end of
  // the code.
  if (input.ReadBits(1)) {
    const uint32_t count = input.ReadNumber() + 1;
    for (uint32_t i = 0; i < count && input.BytePosition() < length; i++) {
      if (!program.constData.Push(static_cast<uint8_t>(input.ReadBits(8)))) return false;
    }
  }
  while (input.BytePosition() < length) {
    if (!program.commands.Push(DecodeCommand(input, static_cast<uint32_t>(program.commands.Size())))) return false;
  }
  return true;
}

}  // namespace

bool LoadProgram(const uint8_t* code, uint32_t length, FilterProgram& program) {
  program.commands.Shrink(0);
  program.constData.Shrink(0);
  uint8_t sum = 0;
  // Byte 0 must equal the exclusive or of bytes 1 to length - 1; for code {0x03, 0x01, 0x02}, 0x01
  // ^ 0x02 = 0x03 matches.
  for (uint32_t i = 1; i < length; i++) sum ^= code[i];
  if (length > 0 && sum == code[0]) {
    const StandardFilter type = StandardFilterType(code, length);
    if (type != StandardFilter::None) {
      VmCommand command;
      command.opcode = kVmStandardFilter;
      command.op1.value = static_cast<uint32_t>(type);
      if (!program.commands.Push(command)) return false;
    } else {
      VmBitInput input(code, length);
      input.SkipBits(8);
      if (!DecodeCode(input, length, program)) return false;
    }
  }
  return program.commands.Push(VmCommand());  // the final return
}

}  // namespace vnk
