// Decoding of program code into commands: the opcode table and the operand
// coding. Opcodes 0 to 7 take 4 bits and the rest 6, so the most common
// moves and arithmetic are the shortest.
#include "unpack/vm_decode.h"

namespace vnk {

namespace {

constexpr VmOpcodeInfo kTwo = {2, true, false};
constexpr VmOpcodeInfo kOne = {1, true, false};
constexpr VmOpcodeInfo kJump = {1, false, true};
constexpr VmOpcodeInfo kStack = {1, false, false};
constexpr VmOpcodeInfo kNone = {0, false, false};
constexpr VmOpcodeInfo kTwoWords = {2, false, false};

VmOperand DecodeOperand(VmBitInput& code, bool byteMode) {
  VmOperand operand;
  const uint32_t bits = code.PeekBits();
  if (bits & 0x8000) {
    operand.kind = VmOperandKind::Register;
    operand.value = (bits >> 12) & 7;
    code.SkipBits(4);
  } else if ((bits & 0xC000) == 0) {
    operand.kind = VmOperandKind::Immediate;
    code.SkipBits(2);
    operand.value = byteMode ? code.ReadBits(8) : code.ReadNumber();
  } else {
    operand.kind = VmOperandKind::Memory;
    if ((bits & 0x2000) == 0) {
      operand.value = (bits >> 10) & 7;
      code.SkipBits(6);
    } else if ((bits & 0x1000) == 0) {
      operand.value = (bits >> 9) & 7;
      code.SkipBits(7);
      operand.base = code.ReadNumber();
    } else {
      operand.value = kVmNoRegister;
      code.SkipBits(4);
      operand.base = code.ReadNumber();
    }
  }
  return operand;
}

// Jump targets are coded relative to the command, short ones in few values.
uint32_t JumpTarget(uint32_t coded, uint32_t index) {
  uint32_t relative = coded;
  if (coded >= 256) {
    relative = coded - 256;
  } else if (coded >= 136) {
    relative = coded - 264;
  } else if (coded >= 16) {
    relative = coded - 8;
  } else if (coded >= 8) {
    relative = coded - 16;
  }
  return relative + index;
}

}  // namespace

const VmOpcodeInfo kVmOpcodes[kVmOpcodeCount] = {
    kTwo,  kTwo,  kTwo,   kTwo,   kJump,      kJump,      kOne,  kOne,  kJump, kTwo,
    kTwo,  kTwo,  kTwo,   kJump,  kJump,      kJump,      kJump, kJump, kJump, kStack,
    kStack, kJump, kNone, kOne,   kTwo,       kTwo,       kTwo,  kOne,  kNone, kNone,
    kNone, kNone, kTwoWords, kTwoWords, kTwo, kTwo,       kTwo,  kTwo,  kTwo,  kNone,
    kNone};

VmCommand DecodeCommand(VmBitInput& code, uint32_t index) {
  VmCommand command;
  if (code.PeekBits() & 0x8000) {
    command.opcode = static_cast<uint8_t>(code.ReadBits(6) - 24);
  } else {
    command.opcode = static_cast<uint8_t>(code.ReadBits(4));
  }
  // Six bits reach 63 - 24 = 39 at most: every decoded opcode is in the table.
  const VmOpcodeInfo& info = kVmOpcodes[command.opcode];
  if (info.byteModeBit) command.byteMode = code.ReadBits(1) != 0;
  if (info.operands >= 1) command.op1 = DecodeOperand(code, command.byteMode);
  if (info.operands == 2) command.op2 = DecodeOperand(code, command.byteMode);
  if (info.jump && command.op1.kind == VmOperandKind::Immediate) {
    command.op1.value = JumpTarget(command.op1.value, index);
  }
  return command;
}

}  // namespace vnk
