// The interpreter, one instruction at a time: every opcode's result and
// flags, every operand form, byte mode, the stack, the step budget and the
// wrap of addresses at the end of memory. Programs are assembled and decoded,
// so the command decoding is checked with them.
#include <gtest/gtest.h>

#include "vm_assembler.h"
#include "vm_test_machine.h"

namespace vnk {
namespace {

using namespace testing;

struct ArithmeticCase {
  const char* name;
  uint8_t opcode;
  bool byteMode;
  uint32_t x, y;
  uint32_t result;
  uint32_t flags;
};

// r0 = x, r1 = y, then `op r0, r1`; flags start at 0 (carry clear).
const ArithmeticCase kArithmetic[] = {
    {"move", kVmMove, false, 5, 9, 9, 0},
    {"move byte keeps the upper bits", kVmMove, true, 0x12345678, 0xAB, 0x123456AB, 0},
    {"compare equal", kVmCompare, false, 7, 7, 7, kVmZero},
    {"compare below borrows", kVmCompare, false, 1, 2, 1, kVmCarry | kVmSign},
    {"compare above", kVmCompare, false, 9, 2, 9, 0},
    {"add", kVmAdd, false, 2, 3, 5, 0},
    {"add wraps to zero flag alone", kVmAdd, false, 0xFFFFFFFF, 1, 0, kVmZero},
    {"add carries", kVmAdd, false, 0xFFFFFFFF, 2, 1, kVmCarry},
    {"add sign", kVmAdd, false, 0x7FFFFFFF, 1, 0x80000000, kVmSign},
    {"add byte on 32-bit sums", kVmAdd, true, 0xFF, 1, 0x00, 0},
    {"subtract 2 from 1", kVmSubtract, false, 1, 2, 0xFFFFFFFF, kVmCarry | kVmSign},
    {"subtract to zero", kVmSubtract, false, 5, 5, 0, kVmZero},
    {"subtract byte", kVmSubtract, true, 0x1201, 2, 0x12FF, kVmCarry | kVmSign},
    {"xor", kVmXor, false, 0xF0F0, 0xFF00, 0x0FF0, 0},
    {"and to zero", kVmAnd, false, 0xF0, 0x0F, 0, kVmZero},
    {"or sign", kVmOr, false, 0x80000000, 1, 0x80000001, kVmSign},
    {"test stores nothing", kVmTest, false, 0x80000001, 0x80000000, 0x80000001, kVmSign},
    {"shift left", kVmShiftLeft, false, 0x40000001, 1, 0x80000002, kVmSign},
    {"shift left carries the last bit out", kVmShiftLeft, false, 0xC0000000, 1, 0x80000000, kVmCarry | kVmSign},
    {"shift left by 32 is by 0", kVmShiftLeft, false, 3, 32, 3, kVmCarry},
    {"shift right", kVmShiftRight, false, 0x80000003, 1, 0x40000001, kVmCarry},
    {"shift right to zero", kVmShiftRight, false, 1, 1, 0, kVmCarry | kVmZero},
    {"arithmetic shift right copies the sign", kVmShiftRightArithmetic, false, 0x80000000, 4, 0xF8000000, kVmSign},
    {"arithmetic shift right byte zero-extends", kVmShiftRightArithmetic, true, 0x80, 4, 0x08, 0},
    {"multiply keeps the low bits", kVmMultiply, false, 0x10000, 0x10001, 0x10000, 0},
    {"divide", kVmDivide, false, 100, 7, 14, 0},
    {"divide by zero stores nothing", kVmDivide, false, 100, 0, 100, 0},
    {"exchange", kVmExchange, false, 1, 2, 2, 0},
    {"move zero-extended byte", kVmMoveZeroExtended, false, 0xFFFFFFFF, 0x1F0, 0xF0, 0},
    {"move sign-extended byte", kVmMoveSignExtended, false, 0, 0x1F0, 0xFFFFFFF0, 0},
    {"add with carry clear", kVmAddWithCarry, false, 1, 2, 3, 0},
    {"subtract with borrow clear", kVmSubtractWithBorrow, false, 3, 3, 0, kVmZero},
};

struct OneOperandCase {
  const char* name;
  uint8_t opcode;
  bool byteMode;
  uint32_t x;
  uint32_t result;
  uint32_t flags;
};

const OneOperandCase kOneOperand[] = {
    {"increment", kVmIncrement, false, 1, 2, 0},
    {"increment wraps to zero", kVmIncrement, false, 0xFFFFFFFF, 0, kVmZero},
    {"increment byte", kVmIncrement, true, 0x1FF, 0x100, 0},
    {"decrement to sign", kVmDecrement, false, 0, 0xFFFFFFFF, kVmSign},
    {"not leaves the flags", kVmNot, false, 0x0F, 0xFFFFFFF0, 0},
    {"not byte", kVmNot, true, 0x1200, 0x12FF, 0},
    {"negate", kVmNegate, false, 1, 0xFFFFFFFF, kVmCarry | kVmSign},
    {"negate zero", kVmNegate, false, 0, 0, kVmZero},
};

class VmInterpreterTest : public ::testing::Test {
 protected:
  TestMachine machine_;
};

TEST_F(VmInterpreterTest, TwoOperandInstructionsGiveTheirResultAndFlags) {
  for (const ArithmeticCase& c : kArithmetic) {
    VmAssembler a;
    a.Emit(c.opcode, R(0), R(1), c.byteMode);
    machine_.Load(a.Code());
    machine_.Run({}, {c.x, c.y});
    EXPECT_TRUE(machine_.succeeded) << c.name;
    EXPECT_EQ(machine_.vm.regs[0], c.result) << c.name;
    EXPECT_EQ(machine_.vm.flags, c.flags) << c.name;
  }
}

TEST_F(VmInterpreterTest, OneOperandInstructionsGiveTheirResultAndFlags) {
  for (const OneOperandCase& c : kOneOperand) {
    VmAssembler a;
    a.Emit(c.opcode, R(0), {}, c.byteMode);
    machine_.Load(a.Code());
    machine_.Run({}, {c.x});
    EXPECT_EQ(machine_.vm.regs[0], c.result) << c.name;
    EXPECT_EQ(machine_.vm.flags, c.flags) << c.name;
  }
}

// The carry going in: set by 0 - 1, then used by the instruction.
TEST_F(VmInterpreterTest, AddWithCarryAndSubtractWithBorrowUseTheCarry) {
  struct Case {
    uint8_t opcode;
    uint32_t x, y, result, flags;
  } cases[] = {
      {kVmAddWithCarry, 1, 2, 4, 0},
      {kVmAddWithCarry, 0xFFFFFFFF, 0, 0, kVmZero},  // R = 0: the zero flag alone
      {kVmAddWithCarry, 5, 0xFFFFFFFF, 5, kVmCarry},  // R = x with a carry in
      {kVmSubtractWithBorrow, 5, 2, 2, 0},
      {kVmSubtractWithBorrow, 5, 0xFFFFFFFF, 5, kVmCarry},
  };
  for (const Case& c : cases) {
    VmAssembler a;
    a.Emit(kVmSubtract, R(2), I(1));  // 0 - 1 sets the carry
    a.Emit(c.opcode, R(0), R(1));
    machine_.Load(a.Code());
    machine_.Run({}, {c.x, c.y, 0});
    EXPECT_EQ(machine_.vm.regs[0], c.result) << int(c.opcode) << " " << c.x;
    EXPECT_EQ(machine_.vm.flags, c.flags) << int(c.opcode) << " " << c.x;
  }
}

// Every operand form as source and destination of a move: register,
// immediate, memory at a register, at a register plus base, at an address.
TEST_F(VmInterpreterTest, EveryOperandFormReadsAndWritesItsPlace) {
  struct Case {
    const char* name;
    AsmOperand destination;
    uint32_t address;  // where the value lands in memory (or ~0 for r5)
  } cases[] = {
      {"register", R(5), ~0u},
      {"memory at register", M(1), 0x100},
      {"memory at register plus base", M(1, 0x20), 0x120},
      {"memory at address", At(0x3000), 0x3000},
  };
  for (const Case& c : cases) {
    for (bool byteMode : {false, true}) {
      VmAssembler a;
      a.Emit(kVmMove, R(0), I(0xA1B2C3D4));
      a.Emit(kVmMove, c.destination, R(0), byteMode);
      machine_.Load(a.Code());
      std::vector<uint8_t> block(0x4000, 0xEE);
      machine_.Run(block, {0, 0x100, 0, 0, 0, 0x55555555});
      const uint32_t got = c.address == ~0u ? machine_.vm.regs[5] : machine_.vm.Read32(c.address);
      const uint32_t old = c.address == ~0u ? 0x55555555 : 0xEEEEEEEE;
      EXPECT_EQ(got, byteMode ? (old & ~0xFFu) | 0xD4 : 0xA1B2C3D4u) << c.name << " byte " << byteMode;
    }
  }
  // Sources: memory forms read what the block holds.
  VmAssembler a;
  a.Emit(kVmMove, R(0), M(1));
  a.Emit(kVmMove, R(2), M(1, 4));
  a.Emit(kVmMove, R(3), At(8));
  a.Emit(kVmMove, R(4), M(1, 4), true);
  a.Emit(kVmMove, R(5), I(0x7F), true);
  machine_.Load(a.Code());
  machine_.Run({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, {0, 0, 0, 0, 0xFFFFFF00});
  EXPECT_EQ(machine_.vm.regs[0], 1u);
  EXPECT_EQ(machine_.vm.regs[2], 2u);
  EXPECT_EQ(machine_.vm.regs[3], 3u);
  EXPECT_EQ(machine_.vm.regs[4], 0xFFFFFF02u);
  EXPECT_EQ(machine_.vm.regs[5], 0x7Fu);
}

// Conditional jumps against the flags a compare leaves: each row says
// whether the jump is taken after compare(x, y).
TEST_F(VmInterpreterTest, ConditionalJumpsFollowTheFlags) {
  struct Case {
    uint8_t opcode;
    uint32_t x, y;
    bool taken;
  } cases[] = {
      {kVmJumpIfZero, 3, 3, true},          {kVmJumpIfZero, 3, 4, false},
      {kVmJumpIfNotZero, 3, 4, true},       {kVmJumpIfNotZero, 3, 3, false},
      {kVmJumpIfSign, 3, 4, true},          {kVmJumpIfSign, 4, 3, false},
      {kVmJumpIfNotSign, 4, 3, true},       {kVmJumpIfNotSign, 3, 4, false},
      {kVmJumpIfBelow, 3, 4, true},         {kVmJumpIfBelow, 4, 4, false},
      {kVmJumpIfBelowOrEqual, 4, 4, true},  {kVmJumpIfBelowOrEqual, 5, 4, false},
      {kVmJumpIfAbove, 5, 4, true},         {kVmJumpIfAbove, 4, 4, false},
      {kVmJumpIfAboveOrEqual, 4, 4, true},  {kVmJumpIfAboveOrEqual, 3, 4, false},
      {kVmJump, 0, 0, true},
  };
  for (const Case& c : cases) {
    VmAssembler a;
    auto skip = a.NewLabel();
    a.Emit(kVmCompare, R(0), R(1));
    a.Jump(c.opcode, skip);
    a.Emit(kVmMove, R(2), I(1));  // runs when the jump is not taken
    a.Bind(skip);
    a.Emit(kVmReturn);
    machine_.Load(a.Code());
    machine_.Run({}, {c.x, c.y, 0});
    EXPECT_EQ(machine_.vm.regs[2], c.taken ? 0u : 1u) << int(c.opcode) << " " << c.x << " " << c.y;
  }
}

TEST_F(VmInterpreterTest, CallPushesTheNextIndexAndReturnContinuesThere) {
  VmAssembler a;
  auto function = a.NewLabel();
  a.Jump(kVmCall, function);     // 0
  a.Emit(kVmAdd, R(0), I(100));  // 1: after the return
  a.Emit(kVmReturn);             // 2: stack empty again: the end
  a.Bind(function);
  a.Emit(kVmMove, R(1), M(7));  // 3: the return address on the stack
  a.Emit(kVmAdd, R(0), I(1));
  a.Emit(kVmReturn);
  machine_.Load(a.Code());
  machine_.Run({}, {0});
  EXPECT_TRUE(machine_.succeeded);
  EXPECT_EQ(machine_.vm.regs[0], 101u);
  EXPECT_EQ(machine_.vm.regs[1], 1u);
  EXPECT_EQ(machine_.vm.regs[7], FilterVm::kMemorySize);
}

TEST_F(VmInterpreterTest, PushPopAndTheirAllAndFlagsFormsRestoreState) {
  VmAssembler a;
  a.Emit(kVmPush, I(0x1234));
  a.Emit(kVmPop, R(0));
  a.Emit(kVmPushAll);
  a.Emit(kVmMove, R(1), I(0));
  a.Emit(kVmMove, At(0x100), R(7));     // the stack pointer after pushing all
  a.Emit(kVmMove, R(2), M(7, 28));      // register 0 was pushed first, highest
  a.Emit(kVmMove, At(0x104), R(2));
  a.Emit(kVmPopAll);
  a.Emit(kVmSubtract, R(3), I(1));  // sets carry and sign
  a.Emit(kVmPushFlags);
  a.Emit(kVmCompare, R(3), R(3));  // zero
  a.Emit(kVmPopFlags);
  machine_.Load(a.Code());
  machine_.Run({}, {0, 77, 0, 0, 0, 0, 0});
  EXPECT_EQ(machine_.vm.regs[0], 0x1234u);
  EXPECT_EQ(machine_.vm.regs[1], 77u);  // restored by pop all
  EXPECT_EQ(machine_.vm.regs[2], 0u);  // restored
  EXPECT_EQ(machine_.vm.Read32(0x100), FilterVm::kMemorySize - 32);
  EXPECT_EQ(machine_.vm.Read32(0x104), 0x1234u);
  EXPECT_EQ(machine_.vm.regs[7], FilterVm::kMemorySize);
  EXPECT_EQ(machine_.vm.flags, kVmCarry | kVmSign);
}

TEST_F(VmInterpreterTest, ReturnWithAnEmptyStackOrJumpPastTheEndEndsSuccessfully) {
  VmAssembler a;
  a.JumpTo(kVmJump, 1000);
  a.Emit(kVmMove, R(0), I(1));
  machine_.Load(a.Code());
  machine_.Run({}, {0});
  EXPECT_TRUE(machine_.succeeded);
  EXPECT_EQ(machine_.vm.regs[0], 0u);
}

TEST_F(VmInterpreterTest, AnEndlessLoopEndsWithFailureAfterTheBudget) {
  VmAssembler a;
  auto loop = a.NewLabel();
  a.Bind(loop);
  a.Emit(kVmIncrement, R(0));
  a.Jump(kVmJump, loop);
  machine_.Load(a.Code());
  machine_.Run({}, {0});
  EXPECT_FALSE(machine_.succeeded);
  // Each round is one step for the increment and one for the jump, and the
  // jump that takes the budget to 0 fails.
  EXPECT_EQ(machine_.vm.regs[0], static_cast<uint32_t>(FilterVm::kStepBudget / 2));
}

TEST_F(VmInterpreterTest, AddressesWrapAtTheEndOfMemory) {
  VmAssembler a;
  a.Emit(kVmMove, M(1, 0x10), I(0xCAFEBABE));  // 0x3FFF8 + 0x10 wraps to 8
  a.Emit(kVmMove, At(0x40004), I(0x11));       // an address beyond memory wraps to 4
  a.Emit(kVmMove, At(0x3FFFE), I(0xA1B2C3D4)); // the last two bytes, then the spare bytes
  a.Emit(kVmMove, R(2), At(0x3FFFE));
  a.Emit(kVmPush, I(5));                       // stack pointer 0 wraps too
  machine_.Load(a.Code());
  machine_.Run(std::vector<uint8_t>(16, 0), {0, 0x3FFF8});
  machine_.vm.regs[7] = 0;
  EXPECT_EQ(machine_.vm.Read32(8), 0xCAFEBABEu);
  EXPECT_EQ(machine_.vm.Read32(4), 0x11u);
  EXPECT_EQ(machine_.vm.regs[2], 0xA1B2C3D4u);
  EXPECT_EQ(machine_.vm.Read32(0x3FFFC), 5u);
}

TEST_F(VmInterpreterTest, PushWithTheStackPointerAtZeroWrapsToTheTop) {
  VmAssembler a;
  a.Emit(kVmMove, R(7), I(0));
  a.Emit(kVmPush, I(9));
  a.Emit(kVmMove, R(0), R(7));
  a.Emit(kVmMove, R(7), I(FilterVm::kMemorySize));
  machine_.Load(a.Code());
  machine_.Run({}, {});
  EXPECT_EQ(machine_.vm.regs[0], 0xFFFFFFFCu);
  EXPECT_EQ(machine_.vm.Read32(0x3FFFC), 9u);
}

// The global area on entry: the record's registers, block length, bytes
// written and use count; on exit the output length and address come from it.
TEST_F(VmInterpreterTest, TheGlobalAreaCarriesTheRunInAndTheOutputOut) {
  VmAssembler a;
  a.Emit(kVmMove, R(0), At(FilterVm::kGlobalAddress + FilterVm::kGlobalBlockLength));
  a.Emit(kVmMove, At(FilterVm::kGlobalAddress + FilterVm::kGlobalOutputAddress), I(2));
  a.Emit(kVmMove, At(FilterVm::kGlobalAddress + FilterVm::kGlobalBlockLength), I(3));
  machine_.Load(a.Code());
  const FilterOutput output = machine_.Run({'a', 'b', 'c', 'd', 'e', 'f'});
  EXPECT_EQ(machine_.vm.regs[0], 6u);
  EXPECT_EQ(output.address, 2u);
  EXPECT_EQ(output.size, 3u);
  EXPECT_EQ(machine_.Bytes(output), (std::vector<uint8_t>{'c', 'd', 'e'}));
}

TEST_F(VmInterpreterTest, AnOutputRangeReachingTheEndOfMemoryIsEmpty) {
  VmAssembler a;
  a.Emit(kVmMove, At(FilterVm::kGlobalAddress + FilterVm::kGlobalOutputAddress), I(0x3FFF0));
  a.Emit(kVmMove, At(FilterVm::kGlobalAddress + FilterVm::kGlobalBlockLength), I(0x10));
  machine_.Load(a.Code());
  const FilterOutput output = machine_.Run({1, 2, 3});
  EXPECT_EQ(output.size, 0u);
  EXPECT_EQ(output.address, 0u);
}

TEST_F(VmInterpreterTest, ConstantDataFollowsTheGlobalData) {
  VmAssembler a;
  a.Emit(kVmMove, R(0), At(FilterVm::kGlobalAddress + FilterVm::kGlobalFixedSize));
  machine_.Load(a.Code({0x44, 0x33, 0x22, 0x11}));
  machine_.Run({});
  EXPECT_EQ(machine_.vm.regs[0], 0x11223344u);
}

TEST_F(VmInterpreterTest, CodeWithAWrongChecksumIsABareReturn) {
  VmAssembler a;
  a.Emit(kVmMove, R(0), I(1));
  std::vector<uint8_t> code = a.Code();
  code[0] ^= 1;
  machine_.Load(code);
  machine_.Run({}, {0});
  EXPECT_EQ(machine_.program.commands.Size(), 1u);
  EXPECT_EQ(machine_.vm.regs[0], 0u);
}

// Jump distances of every coded range: near forward and back, far both ways.
TEST_F(VmInterpreterTest, JumpTargetsDecodeAcrossEveryDistanceRange) {
  for (uint32_t distance : {1u, 6u, 7u, 8u, 100u, 125u, 126u, 300u, 1000u}) {
    VmAssembler a;
    auto end = a.NewLabel();
    auto back = a.NewLabel();
    a.Jump(kVmJump, back);  // forward over `distance` commands
    for (uint32_t i = 0; i < distance; i++) a.Emit(kVmIncrement, R(1));
    a.Bind(end);
    a.Emit(kVmReturn);
    for (uint32_t i = 0; i < distance; i++) a.Emit(kVmIncrement, R(1));
    a.Bind(back);
    a.Emit(kVmIncrement, R(0));
    a.Jump(kVmJump, end);  // and back
    machine_.Load(a.Code());
    machine_.Run({}, {0, 0});
    EXPECT_EQ(machine_.vm.regs[0], 1u) << distance;
    EXPECT_EQ(machine_.vm.regs[1], 0u) << distance;
  }
}

}  // namespace
}  // namespace vnk
