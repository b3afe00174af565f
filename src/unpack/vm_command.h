// The commands of the filter machine: a program's code is decoded once into a
// list of these, and every run of the filter interprets the list.
//
// The machine is a small 32-bit one: eight registers (register 7 is the stack
// pointer), 256 KiB of memory, three flags and 40 instructions. Operands are
// registers, immediates or memory at a register plus a base; the interpreter
// turns each into a pointer to the value's bytes, which is why registers and
// immediates are stored the way memory is (little-endian).
#pragma once
#include <cstdint>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "operands point at registers as at memory");

namespace vnk {

enum VmOpcode : uint8_t {
  kVmMove,
  kVmCompare,
  kVmAdd,
  kVmSubtract,
  kVmJumpIfZero,
  kVmJumpIfNotZero,
  kVmIncrement,
  kVmDecrement,
  kVmJump,
  kVmXor,
  kVmAnd,
  kVmOr,
  kVmTest,
  kVmJumpIfSign,
  kVmJumpIfNotSign,
  kVmJumpIfBelow,
  kVmJumpIfBelowOrEqual,
  kVmJumpIfAbove,
  kVmJumpIfAboveOrEqual,
  kVmPush,
  kVmPop,
  kVmCall,
  kVmReturn,
  kVmNot,
  kVmShiftLeft,
  kVmShiftRight,
  kVmShiftRightArithmetic,
  kVmNegate,
  kVmPushAll,
  kVmPopAll,
  kVmPushFlags,
  kVmPopFlags,
  kVmMoveZeroExtended,
  kVmMoveSignExtended,
  kVmExchange,
  kVmMultiply,
  kVmDivide,
  kVmAddWithCarry,
  kVmSubtractWithBorrow,
  kVmNoOperation,
  // Never in code: a recognised standard program becomes this one command,
  // with the filter's type in the first operand's value.
  kVmStandardFilter,
  kVmOpcodeCount
};

struct VmOpcodeInfo {
  uint8_t operands;   // 0, 1 or 2
  bool byteModeBit;   // a byte-mode bit follows the opcode in code
  bool jump;          // an immediate operand is a command index
};

extern const VmOpcodeInfo kVmOpcodes[kVmOpcodeCount];

enum class VmOperandKind : uint8_t { None, Register, Immediate, Memory };

// A memory operand without a register addresses `base` alone: its register is
// this one, which always holds 0.
constexpr uint32_t kVmNoRegister = 8;

struct VmOperand {
  VmOperandKind kind = VmOperandKind::None;
  // The register number (register and memory operands) or the immediate
  // value; an immediate that a command writes to is changed here, for every
  // later run of the program too.
  uint32_t value = 0;
  uint32_t base = 0;  // added to the register of a memory operand
};

struct VmCommand {
  uint8_t opcode = kVmReturn;
  bool byteMode = false;
  VmOperand op1;
  VmOperand op2;
};

}  // namespace vnk
