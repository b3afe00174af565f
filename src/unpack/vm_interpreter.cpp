// The interpreter of filter commands.
//
// Each command first fixes where its operands live (a register, the command's
// own immediate field, or memory at an address masked into the machine), so
// every access stays inside the machine whatever the program computes. The
// step budget is charged for every command and checked at every transfer of
// control: only jumps, calls and returns can make a program run long.
#include <cstring>

#include "support/byte_order.h"
#include "unpack/filter_standard.h"
#include "unpack/filter_vm.h"

namespace vnk {

namespace {

// Zero alone for a zero result, else the sign bit and the given carry.
uint32_t ResultFlags(uint32_t result, uint32_t carry) { return result == 0 ? kVmZero : (result & kVmSign) | carry; }

// Shifts keep the bit shifted out last as carry, also beside the zero flag.
uint32_t ShiftFlags(uint32_t result, uint32_t carry) { return carry | (result == 0 ? kVmZero : result & kVmSign); }

}  // namespace

bool FilterVm::InterpretProgram(VmCommand* commands, uint32_t count) {
  // The same budget covers every command in this run, including those reached through calls.
  int32_t budget = kStepBudget;
  uint32_t index = 0;
  // A reference, so pushes and pops change register 7 itself.
  uint32_t& sp = regs[kStackPointer];

  auto locate = [&](VmOperand& operand) -> uint8_t* {
    switch (operand.kind) {
      case VmOperandKind::Register:
        return reinterpret_cast<uint8_t*>(&regs[operand.value]);
      case VmOperandKind::Memory:
        // The address wraps within the machine's memory; a register of kVmNoRegister addresses
        // `base` alone.
        return memory_ + ((regs[operand.value] + operand.base) & kMemoryMask);
      default:
        // Immediates and absent operands point at the command's own value field, so a write to
        // them lands in the command.
        return reinterpret_cast<uint8_t*>(&operand.value);
    }
  };

  while (index < count) {
    VmCommand& command = commands[index];
    const bool byteMode = command.byteMode;
    uint8_t* const at1 = locate(command.op1);
    // Both operands are located and read for every command, even those with fewer than two; an
    // absent operand reads its value field, which defaults to 0.
    uint8_t* const at2 = locate(command.op2);
    auto get = [byteMode](const uint8_t* at) { return byteMode ? uint32_t{at[0]} : LoadLittle32(at); };
    auto set = [byteMode](uint8_t* at, uint32_t value) {
      if (byteMode) {
        at[0] = static_cast<uint8_t>(value);
      } else {
        StoreLittle32(at, value);
      }
    };
    const uint32_t x = get(at1);
    // Both values are read before anything is written, which is why Exchange can store y and then
    // x without a temporary.
    const uint32_t y = get(at2);
    bool jump = false;
    uint32_t target = 0;

    switch (command.opcode) {
      case kVmMove:
        set(at1, y);
        break;
      case kVmCompare: {
        const uint32_t r = x - y;
        // The carry is a borrow: r > x exactly when y > x. For example, x=1 and y=2 give
        // r=0xFFFFFFFF, so the carry is set and JumpIfBelow is taken.
        flags = ResultFlags(r, r > x ? kVmCarry : 0);
        break;
      }
      case kVmAdd: {
        const uint32_t r = x + y;
        flags = ResultFlags(r, r < x ? kVmCarry : 0);
        set(at1, r);
        break;
      }
      case kVmSubtract: {
        const uint32_t r = x - y;
        flags = ResultFlags(r, r > x ? kVmCarry : 0);
        set(at1, r);
        break;
      }
      case kVmAddWithCarry: {
        const uint32_t c = flags & kVmCarry;
        const uint32_t r = x + y + c;
        // r == x with the carry in means y + 1 wrapped a full 2^32, as with y=0xFFFFFFFF; that too
        // is a carry out.
        flags = ResultFlags(r, (r < x || (r == x && c)) ? kVmCarry : 0);
        set(at1, r);
        break;
      }
      case kVmSubtractWithBorrow: {
        const uint32_t c = flags & kVmCarry;
        const uint32_t r = x - y - c;
        flags = ResultFlags(r, (r > x || (r == x && c)) ? kVmCarry : 0);
        set(at1, r);
        break;
      }
      case kVmIncrement:
      case kVmDecrement: {
        const uint32_t r = command.opcode == kVmIncrement ? x + 1 : x - 1;
        // Increment, decrement and the logic operations always clear the carry.
        flags = ResultFlags(r, 0);
        set(at1, r);
        break;
      }
      case kVmXor:
      case kVmAnd:
      case kVmOr: {
        const uint32_t r = command.opcode == kVmXor ? x ^ y : command.opcode == kVmAnd ? x & y : x | y;
        flags = ResultFlags(r, 0);
        set(at1, r);
        break;
      }
      case kVmTest:
        flags = ResultFlags(x & y, 0);
        break;
      case kVmNot:
        set(at1, ~x);
        break;
      case kVmNegate: {
        const uint32_t r = 0u - x;
        // Negation sets the carry for every nonzero x; for x=0, ResultFlags gives the zero flag
        // alone.
        flags = ResultFlags(r, kVmCarry);
        set(at1, r);
        break;
      }
      case kVmShiftLeft: {
        const uint32_t r = x << (y & 31);
        // The carry is the bit of x that the last single step of the shift moves out. For
        // x=0x80000001 and y=1, bit 31 is set, so the carry is set.
        flags = ShiftFlags(r, ((x << ((y - 1) & 31)) & kVmSign) ? kVmCarry : 0);
        set(at1, r);
        break;
      }
      case kVmShiftRight:
      case kVmShiftRightArithmetic: {
        const uint32_t r = command.opcode == kVmShiftRight ? x >> (y & 31)
                                                            : static_cast<uint32_t>(static_cast<int32_t>(x) >> (y & 31));
        flags = ShiftFlags(r, (x >> ((y - 1) & 31)) & kVmCarry);
        set(at1, r);
        break;
      }
      case kVmMultiply:
        set(at1, x * y);
        break;
      case kVmDivide:
        // Division by zero leaves the destination and the flags unchanged.
        if (y != 0) set(at1, x / y);
        break;
      case kVmExchange:
        set(at1, y);
        set(at2, x);
        break;
      case kVmMoveZeroExtended:
        // Only the first byte of the second operand is read, whatever the byte mode; all 32 bits
        // of the destination are written.
        StoreLittle32(at1, at2[0]);
        break;
      case kVmMoveSignExtended:
        StoreLittle32(at1, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(at2[0]))));
        break;
      case kVmJump:
        jump = true;
        break;
      case kVmJumpIfZero:
      case kVmJumpIfNotZero:
        jump = ((flags & kVmZero) != 0) == (command.opcode == kVmJumpIfZero);
        break;
      case kVmJumpIfSign:
      case kVmJumpIfNotSign:
        jump = ((flags & kVmSign) != 0) == (command.opcode == kVmJumpIfSign);
        break;
      case kVmJumpIfBelow:
      case kVmJumpIfAboveOrEqual:
        jump = ((flags & kVmCarry) != 0) == (command.opcode == kVmJumpIfBelow);
        break;
      case kVmJumpIfBelowOrEqual:
      case kVmJumpIfAbove:
        // Below-or-equal holds when either the carry or the zero flag is set, and above holds when
        // neither is.
        jump = ((flags & (kVmCarry | kVmZero)) != 0) == (command.opcode == kVmJumpIfBelowOrEqual);
        break;
      case kVmPush:
        sp -= 4;
        Write32(sp, LoadLittle32(at1));
        break;
      case kVmPop:
        StoreLittle32(at1, Read32(sp));
        sp += 4;
        break;
      case kVmCall:
        sp -= 4;
        // The pushed return address is the next command's index, which Return jumps to.
        Write32(sp, index + 1);
        jump = true;
        break;
      case kVmReturn:
        // A stack pointer at or beyond the memory size ends the program with success.
        if (sp >= kMemorySize) return true;
        target = Read32(sp);
        // A return address outside the list also ends the run normally, before the budget is
        // charged.
        if (target >= count) return true;
        if (--budget <= 0) return false;
        sp += 4;
        index = target;
        continue;
      case kVmPushAll:
        // Register 0 lands at sp-4 and register 7 at sp-32, which becomes the new stack pointer.
        for (uint32_t i = 0; i < 8; i++) Write32(sp - 4 * (i + 1), regs[i]);
        sp -= 32;
        break;
      case kVmPopAll: {
        // Copied because sp is register 7 and changes on the first iteration.
        const uint32_t base = sp;
        // The first value read back goes to register 7, so the stack pointer returns to its value
        // before the matching PushAll.
        for (uint32_t i = 0; i < 8; i++) regs[7 - i] = Read32(base + 4 * i);
        break;
      }
      case kVmPushFlags:
        sp -= 4;
        Write32(sp, flags);
        break;
      case kVmPopFlags:
        flags = Read32(sp);
        sp += 4;
        break;
      case kVmStandardFilter:
        // The filter runs directly on the machine's state as one command and is charged as one
        // step.
        RunStandardFilter(*this, static_cast<StandardFilter>(command.op1.value));
        break;
      default:  // no operation
        break;
    }

    if (jump) {
      // A jump takes the operand's whole 32-bit value, also in byte mode.
      target = LoadLittle32(at1);
      // A target past the list ends the program with success.
      if (target >= count) return true;
      // Running out of budget at a transfer of control makes the run fail.
      if (--budget <= 0) return false;
      index = target;
    } else {
      // Straight-line steps spend budget without checking it, so the balance can go negative
      // before the next jump catches it.
      budget--;
      index++;
    }
  }
  // Falling off the end of the list counts as a finished run.
  return true;
}

}  // namespace vnk
