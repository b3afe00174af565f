// The seven standard filters written again as programs for the filter
// machine, in its own instruction set: interpreting them must give what the
// built-in routines give on the same block, which checks the interpreter and
// the routines against code written independently of both. The benchmark
// runs them too, to show what interpreting costs.
//
// Each program takes the registers a filter record gives it: the block length
// in r4, the block's position in the item in r6, parameters in r0 and r1;
// r3 (the global area's address) is free to use. Programs that keep more
// state than the seven registers hold use scratch words in the global area
// after the record's parameters.
#pragma once
#include <utility>

#include "unpack/filter_vm.h"
#include "vm_assembler.h"

namespace vnk::testing {

namespace programs {

constexpr uint32_t kOutputAddress = FilterVm::kGlobalAddress + FilterVm::kGlobalOutputAddress;
constexpr uint32_t kOutputLength = FilterVm::kGlobalAddress + FilterVm::kGlobalBlockLength;
// Filters that write their output after the block need room for both.
constexpr uint32_t kMaxCopyBlock = 0x1E000;
constexpr uint32_t kMaxInPlaceBlock = FilterVm::kGlobalAddress;
constexpr uint32_t kScratch = FilterVm::kGlobalAddress + 0x1000;

// r = |r|, for values well inside the signed range.
inline void Absolute(VmAssembler& a, AsmOperand r) {
  auto positive = a.NewLabel();
  a.Emit(kVmTest, r, r);
  a.Jump(kVmJumpIfNotSign, positive);
  a.Emit(kVmNegate, r);
  a.Bind(positive);
}

// Filters that write their output after the block: the output starts at
// the block's end and is as long as the block, and a block without room for
// it is left alone.
inline void CopyFilterStart(VmAssembler& a, VmAssembler::Label end) {
  a.Emit(kVmMove, At(kOutputAddress), R(4));
  a.Emit(kVmCompare, R(4), I(kMaxCopyBlock));
  a.Jump(kVmJumpIfAboveOrEqual, end);
}

// r3 = the address of the 32-bit word holding bit 41 r1 + `bit` of the bundle
// at r2, r4 = the field's shift in that word.
inline void SlotField(VmAssembler& a, uint32_t bit) {
  a.Emit(kVmMove, R(3), R(1));
  a.Emit(kVmMultiply, R(3), I(41));
  a.Emit(kVmAdd, R(3), I(bit));
  a.Emit(kVmMove, R(4), R(3));
  a.Emit(kVmAnd, R(4), I(7));
  a.Emit(kVmShiftRight, R(3), I(3));
  a.Emit(kVmAdd, R(3), R(2));
}

}  // namespace programs

// x86 call (E8), with `jumps` also jump (E9): absolute operands back to
// relative.
inline VmAssembler X86Program(bool jumps) {
  VmAssembler a;
  auto loop = a.NewLabel(), found = a.NewLabel(), positive = a.NewLabel(), next = a.NewLabel(),
       end = a.NewLabel();
  a.Emit(kVmMove, R(2), I(0));  // i
  a.Emit(kVmCompare, R(4), I(5));
  a.Jump(kVmJumpIfBelow, end);
  a.Emit(kVmMove, R(5), R(4));
  a.Emit(kVmSubtract, R(5), I(4));
  a.Bind(loop);
  a.Emit(kVmCompare, R(2), R(5));
  a.Jump(kVmJumpIfAboveOrEqual, end);
  a.Emit(kVmMoveZeroExtended, R(1), M(2));
  a.Emit(kVmIncrement, R(2));
  a.Emit(kVmCompare, R(1), I(0xE8));
  a.Jump(kVmJumpIfZero, found);
  if (jumps) {
    a.Emit(kVmCompare, R(1), I(0xE9));
    a.Jump(kVmJumpIfZero, found);
  }
  a.Jump(kVmJump, loop);
  a.Bind(found);
  a.Emit(kVmMove, R(0), M(2));
  a.Emit(kVmMove, R(3), R(2));
  a.Emit(kVmAdd, R(3), R(6));  // the operand's position in the item
  a.Emit(kVmTest, R(0), R(0));
  a.Jump(kVmJumpIfNotSign, positive);
  a.Emit(kVmMove, R(1), R(0));
  a.Emit(kVmAdd, R(1), R(3));
  a.Jump(kVmJumpIfSign, next);
  a.Emit(kVmAdd, R(0), I(0x1000000));
  a.Emit(kVmMove, M(2), R(0));
  a.Jump(kVmJump, next);
  a.Bind(positive);
  a.Emit(kVmCompare, R(0), I(0x1000000));
  a.Jump(kVmJumpIfAboveOrEqual, next);
  a.Emit(kVmSubtract, R(0), R(3));
  a.Emit(kVmMove, M(2), R(0));
  a.Bind(next);
  a.Emit(kVmAdd, R(2), I(4));
  a.Jump(kVmJump, loop);
  a.Bind(end);
  a.Emit(kVmReturn);
  return a;
}

// Itanium: in each 16-byte bundle whose template (low five bits of its first
// byte, 16 to 31) marks slots as branches, a branch slot whose 4-bit opcode
// field is 5 has its 20-bit target field made relative to the bundle number
// again. Bit fields are read as the 32-bit word at byte q / 8, shifted right
// by q mod 8.
inline VmAssembler ItaniumProgram() {
  // The template masks, one per pair of templates (16-17, 18-19, ... 30-31),
  // one nibble each: 4, 6, 0, 7, 4, 0, 4, 0.
  constexpr uint32_t kPairMasks = 0x04047064;
  VmAssembler a;
  auto loop = a.NewLabel(), slot = a.NewLabel(), nextSlot = a.NewLabel(), nextBundle = a.NewLabel(),
       end = a.NewLabel();
  a.Emit(kVmCompare, R(4), I(programs::kMaxInPlaceBlock));
  a.Jump(kVmJumpIfAboveOrEqual, end);
  a.Emit(kVmCompare, R(4), I(22));
  a.Jump(kVmJumpIfBelow, end);
  a.Emit(kVmMove, R(5), R(4));
  a.Emit(kVmSubtract, R(5), I(21));      // bundles start below n - 21
  a.Emit(kVmShiftRight, R(6), I(4));     // bundle number
  a.Emit(kVmMove, R(2), I(0));           // i
  a.Bind(loop);
  a.Emit(kVmCompare, R(2), R(5));
  a.Jump(kVmJumpIfAboveOrEqual, end);
  a.Emit(kVmMoveZeroExtended, R(0), M(2));
  a.Emit(kVmAnd, R(0), I(0x1F));
  a.Emit(kVmSubtract, R(0), I(16));
  a.Jump(kVmJumpIfBelow, nextBundle);
  a.Emit(kVmShiftRight, R(0), I(1));
  a.Emit(kVmShiftLeft, R(0), I(2));
  a.Emit(kVmMove, R(1), I(kPairMasks));
  a.Emit(kVmShiftRight, R(1), R(0));
  a.Emit(kVmAnd, R(1), I(15));
  a.Emit(kVmMove, R(0), R(1));            // mask
  a.Emit(kVmMove, R(1), I(0));            // slot k
  a.Bind(slot);
  a.Emit(kVmCompare, R(1), I(3));
  a.Jump(kVmJumpIfAboveOrEqual, nextBundle);
  a.Emit(kVmMove, R(3), I(1));
  a.Emit(kVmShiftLeft, R(3), R(1));
  a.Emit(kVmTest, R(3), R(0));
  a.Jump(kVmJumpIfZero, nextSlot);
  // The opcode field at bit 41k + 5 + 37.
  programs::SlotField(a, 5 + 37);
  a.Emit(kVmMove, R(3), M(3));
  a.Emit(kVmShiftRight, R(3), R(4));
  a.Emit(kVmAnd, R(3), I(15));
  a.Emit(kVmCompare, R(3), I(5));
  a.Jump(kVmJumpIfNotZero, nextSlot);
  // The target field at bit 41k + 5 + 13: r3 its word's address, r4 its
  // shift; the word takes the difference between old and new field.
  programs::SlotField(a, 5 + 13);
  a.Emit(kVmPush, R(0));
  a.Emit(kVmPush, R(1));
  a.Emit(kVmMove, R(0), M(3));
  a.Emit(kVmShiftRight, R(0), R(4));
  a.Emit(kVmAnd, R(0), I(0xFFFFF));       // the field
  a.Emit(kVmMove, R(1), R(0));
  a.Emit(kVmSubtract, R(1), R(6));
  a.Emit(kVmAnd, R(1), I(0xFFFFF));       // the new field
  a.Emit(kVmXor, R(1), R(0));
  a.Emit(kVmShiftLeft, R(1), R(4));
  a.Emit(kVmXor, M(3), R(1));
  a.Emit(kVmPop, R(1));
  a.Emit(kVmPop, R(0));
  a.Bind(nextSlot);
  a.Emit(kVmIncrement, R(1));
  a.Jump(kVmJump, slot);
  a.Bind(nextBundle);
  a.Emit(kVmAdd, R(2), I(16));
  a.Emit(kVmIncrement, R(6));
  a.Jump(kVmJump, loop);
  a.Bind(end);
  a.Emit(kVmReturn);
  return a;
}

// Delta: each channel's differences, stored one channel after the other, are
// summed back into interleaved records of r0 bytes after the block.
inline VmAssembler DeltaProgram() {
  VmAssembler a;
  auto channel = a.NewLabel(), inner = a.NewLabel(), nextChannel = a.NewLabel(), end = a.NewLabel();
  programs::CopyFilterStart(a, end);
  a.Emit(kVmMove, R(1), I(0));  // source
  a.Emit(kVmMove, R(2), I(0));  // channel
  a.Emit(kVmMove, R(6), R(4));
  a.Emit(kVmAdd, R(6), R(4));  // end of the output
  a.Bind(channel);
  a.Emit(kVmCompare, R(2), R(0));
  a.Jump(kVmJumpIfAboveOrEqual, end);
  a.Emit(kVmCompare, R(2), R(4));
  a.Jump(kVmJumpIfAboveOrEqual, end);
  a.Emit(kVmMove, R(3), R(2));
  a.Emit(kVmAdd, R(3), R(4));
  a.Emit(kVmMove, R(5), I(0));
  a.Bind(inner);
  a.Emit(kVmCompare, R(3), R(6));
  a.Jump(kVmJumpIfAboveOrEqual, nextChannel);
  a.EmitByte(kVmSubtract, R(5), M(1));
  a.EmitByte(kVmMove, M(3), R(5));
  a.Emit(kVmIncrement, R(1));
  a.Emit(kVmAdd, R(3), R(0));
  a.Jump(kVmJump, inner);
  a.Bind(nextChannel);
  a.Emit(kVmIncrement, R(2));
  a.Jump(kVmJump, channel);
  a.Bind(end);
  a.Emit(kVmReturn);
  return a;
}

// RGB: 24-bit pixels in rows of r0 − 3 bytes, each colour predicted from the
// pixel to its left (prev), the one above (up) and the one above left: of
// prev, up and upLeft the one nearest to prev + up − upLeft. Then green is
// added back to red and blue of the pixels from r1 (posR) on.
inline VmAssembler RgbProgram() {
  using programs::kScratch;
  const AsmOperand width = At(kScratch), colour = At(kScratch + 4), posR = At(kScratch + 8),
                   pa = At(kScratch + 12), pb = At(kScratch + 16), pc = At(kScratch + 20);
  VmAssembler a;
  auto nextColourStart = a.NewLabel(), pixel = a.NewLabel(), noUp = a.NewLabel(), notPrev = a.NewLabel(),
       store = a.NewLabel(), nextColour = a.NewLabel(), addGreen = a.NewLabel(), end = a.NewLabel();
  programs::CopyFilterStart(a, end);
  a.Emit(kVmSubtract, R(0), I(3));
  a.Emit(kVmMove, width, R(0));
  a.Emit(kVmMove, posR, R(1));
  a.Emit(kVmMove, colour, I(0));
  a.Emit(kVmMove, R(1), I(0));  // source
  a.Bind(nextColourStart);
  a.Emit(kVmMove, R(3), colour);  // i
  a.Emit(kVmCompare, R(3), I(3));
  a.Jump(kVmJumpIfAboveOrEqual, addGreen);
  a.Emit(kVmMove, R(5), I(0));  // prev
  a.Bind(pixel);
  a.Emit(kVmCompare, R(3), R(4));
  a.Jump(kVmJumpIfAboveOrEqual, nextColour);
  // u = i − width; without a pixel above (u < 3) the prediction is prev.
  a.Emit(kVmMove, R(6), R(3));
  a.Emit(kVmSubtract, R(6), width);
  a.Emit(kVmSubtract, R(6), I(3));
  a.Jump(kVmJumpIfSign, noUp);
  a.Emit(kVmAdd, R(6), R(4));                  // the output's u − 3
  a.Emit(kVmMoveZeroExtended, R(0), M(6, 3));  // up
  a.Emit(kVmMoveZeroExtended, R(2), M(6));     // upLeft
  a.Emit(kVmMove, R(6), R(5));
  a.Emit(kVmAdd, R(6), R(0));
  a.Emit(kVmSubtract, R(6), R(2));  // pred
  for (auto [distance, from] : {std::pair{pa, R(5)}, std::pair{pb, R(0)}, std::pair{pc, R(2)}}) {
    a.Emit(kVmMove, distance, R(6));
    a.Emit(kVmSubtract, distance, from);
    programs::Absolute(a, distance);
  }
  a.Emit(kVmCompare, pa, pb);
  a.Jump(kVmJumpIfAbove, notPrev);
  a.Emit(kVmCompare, pa, pc);
  a.Jump(kVmJumpIfAbove, notPrev);
  a.Bind(noUp);
  a.Emit(kVmMove, R(0), R(5));
  a.Jump(kVmJump, store);
  a.Bind(notPrev);
  a.Emit(kVmCompare, pb, pc);
  a.Jump(kVmJumpIfBelowOrEqual, store);  // up stays in r0
  a.Emit(kVmMove, R(0), R(2));
  a.Bind(store);  // r0: the predicted value
  a.Emit(kVmMoveZeroExtended, R(5), M(1));
  a.Emit(kVmIncrement, R(1));
  a.Emit(kVmSubtract, R(0), R(5));
  a.Emit(kVmAnd, R(0), I(0xFF));
  a.Emit(kVmMove, R(5), R(0));
  a.Emit(kVmMove, R(6), R(3));
  a.Emit(kVmAdd, R(6), R(4));
  a.EmitByte(kVmMove, M(6), R(5));
  a.Emit(kVmAdd, R(3), I(3));
  a.Jump(kVmJump, pixel);
  a.Bind(nextColour);
  a.Emit(kVmIncrement, colour);
  a.Jump(kVmJump, nextColourStart);
  // Green back into red and blue: i from posR while i + 2 < n.
  a.Bind(addGreen);
  a.Emit(kVmMove, R(3), posR);
  auto greenLoop = a.NewLabel();
  a.Bind(greenLoop);
  a.Emit(kVmMove, R(6), R(3));
  a.Emit(kVmAdd, R(6), I(2));
  a.Emit(kVmCompare, R(6), R(4));
  a.Jump(kVmJumpIfAboveOrEqual, end);
  a.Emit(kVmAdd, R(6), R(4));
  a.Emit(kVmSubtract, R(6), I(2));  // out[i]
  a.Emit(kVmMoveZeroExtended, R(0), M(6, 1));
  a.EmitByte(kVmAdd, M(6), R(0));
  a.EmitByte(kVmAdd, M(6, 2), R(0));
  a.Emit(kVmAdd, R(3), I(3));
  a.Jump(kVmJump, greenLoop);
  a.Bind(end);
  a.Emit(kVmReturn);
  return a;
}

// Audio: per channel of r0 interleaved ones, an adaptive third-order
// predictor whose three weights move every 32 samples towards the one of
// seven adjustments that would have erred least.
inline VmAssembler AudioProgram() {
  using programs::kScratch;
  // One channel's state, cleared word by word at its start.
  const uint32_t prevByte = kScratch, prevDelta = kScratch + 4, d1 = kScratch + 8, d2 = kScratch + 12,
                 d3 = kScratch + 16, k1 = kScratch + 20, dif = kScratch + 32, counter = kScratch + 60,
                 stateEnd = kScratch + 64;
  const AsmOperand channel = At(kScratch + 64), channels = At(kScratch + 68);
  VmAssembler a;
  auto channelStart = a.NewLabel(), clear = a.NewLabel(), sample = a.NewLabel(), difPairs = a.NewLabel(),
       adapted = a.NewLabel(), findBest = a.NewLabel(), notBetter = a.NewLabel(), clearDif = a.NewLabel(),
       increase = a.NewLabel(), nextChannel = a.NewLabel(), end = a.NewLabel();
  programs::CopyFilterStart(a, end);
  a.Emit(kVmMove, channels, R(0));
  a.Emit(kVmMove, channel, I(0));
  a.Emit(kVmMove, R(1), I(0));  // source
  a.Bind(channelStart);
  a.Emit(kVmMove, R(3), channel);  // i
  a.Emit(kVmCompare, R(3), channels);
  a.Jump(kVmJumpIfAboveOrEqual, end);
  a.Emit(kVmCompare, R(3), R(4));
  a.Jump(kVmJumpIfAboveOrEqual, end);
  a.Emit(kVmMove, R(0), I(kScratch));
  a.Bind(clear);
  a.Emit(kVmMove, M(0), I(0));
  a.Emit(kVmAdd, R(0), I(4));
  a.Emit(kVmCompare, R(0), I(stateEnd));
  a.Jump(kVmJumpIfBelow, clear);
  a.Bind(sample);
  a.Emit(kVmCompare, R(3), R(4));
  a.Jump(kVmJumpIfAboveOrEqual, nextChannel);
  // d3 = d2, d2 = prevDelta − d1, d1 = prevDelta.
  a.Emit(kVmMove, At(d3), At(d2));
  a.Emit(kVmMove, R(0), At(prevDelta));
  a.Emit(kVmSubtract, R(0), At(d1));
  a.Emit(kVmMove, At(d2), R(0));
  a.Emit(kVmMove, At(d1), At(prevDelta));
  // predicted = ((8 prevByte + k1 d1 + k2 d2 + k3 d3) >> 3) AND 0xFF
  a.Emit(kVmMove, R(0), At(prevByte));
  a.Emit(kVmShiftLeft, R(0), I(3));
  for (uint32_t j = 0; j < 3; j++) {
    a.Emit(kVmMove, R(2), At(k1 + 4 * j));
    a.Emit(kVmMultiply, R(2), At(d1 + 4 * j));
    a.Emit(kVmAdd, R(0), R(2));
  }
  a.Emit(kVmShiftRight, R(0), I(3));
  a.Emit(kVmAnd, R(0), I(0xFF));
  // The sample is the prediction less the stored byte.
  a.Emit(kVmMoveZeroExtended, R(5), M(1));
  a.Emit(kVmIncrement, R(1));
  a.Emit(kVmSubtract, R(0), R(5));
  a.Emit(kVmMove, R(6), R(3));
  a.Emit(kVmAdd, R(6), R(4));
  a.EmitByte(kVmMove, M(6), R(0));
  a.Emit(kVmMove, R(2), R(0));
  a.Emit(kVmSubtract, R(2), At(prevByte));
  a.Emit(kVmMoveSignExtended, R(2), R(2));
  a.Emit(kVmMove, At(prevDelta), R(2));
  a.Emit(kVmMove, At(prevByte), R(0));
  // The errors of the seven candidates: D, D ∓ d1, D ∓ d2, D ∓ d3, with D
  // the stored byte, signed, times 8.
  a.Emit(kVmMoveSignExtended, R(5), R(5));
  a.Emit(kVmShiftLeft, R(5), I(3));
  a.Emit(kVmMove, R(2), R(5));
  programs::Absolute(a, R(2));
  a.Emit(kVmAdd, At(dif), R(2));
  a.Emit(kVmMove, R(6), I(d1));
  a.Emit(kVmMove, R(0), I(dif + 4));
  a.Bind(difPairs);
  a.Emit(kVmMove, R(2), R(5));
  a.Emit(kVmSubtract, R(2), M(6));
  programs::Absolute(a, R(2));
  a.Emit(kVmAdd, M(0), R(2));
  a.Emit(kVmMove, R(2), R(5));
  a.Emit(kVmAdd, R(2), M(6));
  programs::Absolute(a, R(2));
  a.Emit(kVmAdd, M(0, 4), R(2));
  a.Emit(kVmAdd, R(6), I(4));
  a.Emit(kVmAdd, R(0), I(8));
  a.Emit(kVmCompare, R(6), I(d1 + 12));
  a.Jump(kVmJumpIfBelow, difPairs);
  // Every 32 samples, counting from the first: the least error wins (the
  // lowest index on ties), the errors start again from 0.
  a.Emit(kVmMove, R(0), At(counter));
  a.Emit(kVmIncrement, At(counter));
  a.Emit(kVmTest, R(0), I(31));
  a.Jump(kVmJumpIfNotZero, adapted);
  a.Emit(kVmMove, R(2), I(dif));  // the best so far
  a.Emit(kVmMove, R(6), At(dif));
  a.Emit(kVmMove, R(0), I(dif + 4));
  a.Bind(findBest);
  a.Emit(kVmCompare, M(0), R(6));
  a.Jump(kVmJumpIfAboveOrEqual, notBetter);
  a.Emit(kVmMove, R(6), M(0));
  a.Emit(kVmMove, R(2), R(0));
  a.Bind(notBetter);
  a.Emit(kVmAdd, R(0), I(4));
  a.Emit(kVmCompare, R(0), I(dif + 28));
  a.Jump(kVmJumpIfBelow, findBest);
  a.Emit(kVmMove, R(0), I(dif));
  a.Bind(clearDif);
  a.Emit(kVmMove, M(0), I(0));
  a.Emit(kVmAdd, R(0), I(4));
  a.Emit(kVmCompare, R(0), I(dif + 28));
  a.Jump(kVmJumpIfBelow, clearDif);
  // Index j = 1 to 6: weight (j − 1) / 2, down for odd j (not below −17),
  // up for even j (not above 16).
  a.Emit(kVmSubtract, R(2), I(dif));
  a.Emit(kVmShiftRight, R(2), I(2));
  a.Jump(kVmJumpIfZero, adapted);
  a.Emit(kVmDecrement, R(2));
  a.Emit(kVmMove, R(6), R(2));
  a.Emit(kVmShiftRight, R(6), I(1));
  a.Emit(kVmShiftLeft, R(6), I(2));
  a.Emit(kVmAdd, R(6), I(k1));  // the weight's address
  a.Emit(kVmMove, R(0), M(6));
  a.Emit(kVmTest, R(2), I(1));
  a.Jump(kVmJumpIfNotZero, increase);
  a.Emit(kVmAdd, R(0), I(16));
  a.Jump(kVmJumpIfSign, adapted);
  a.Emit(kVmDecrement, M(6));
  a.Jump(kVmJump, adapted);
  a.Bind(increase);
  a.Emit(kVmSubtract, R(0), I(16));
  a.Jump(kVmJumpIfNotSign, adapted);
  a.Emit(kVmIncrement, M(6));
  a.Bind(adapted);
  a.Emit(kVmAdd, R(3), channels);
  a.Jump(kVmJump, sample);
  a.Bind(nextChannel);
  a.Emit(kVmIncrement, channel);
  a.Jump(kVmJump, channelStart);
  a.Bind(end);
  a.Emit(kVmReturn);
  return a;
}

// Upper case: escape 2 and a letter give the capital, 2, 2 gives 2.
inline VmAssembler UpperCaseProgram() {
  VmAssembler a;
  auto loop = a.NewLabel(), store = a.NewLabel(), done = a.NewLabel(), end = a.NewLabel();
  a.Emit(kVmCompare, R(4), I(programs::kMaxCopyBlock));
  a.Jump(kVmJumpIfAboveOrEqual, end);
  a.Emit(kVmMove, R(1), I(0));
  a.Emit(kVmMove, R(2), R(4));
  a.Bind(loop);
  a.Emit(kVmCompare, R(1), R(4));
  a.Jump(kVmJumpIfAboveOrEqual, done);
  a.Emit(kVmMoveZeroExtended, R(0), M(1));
  a.Emit(kVmIncrement, R(1));
  a.Emit(kVmCompare, R(0), I(2));
  a.Jump(kVmJumpIfNotZero, store);
  a.Emit(kVmMoveZeroExtended, R(0), M(1));
  a.Emit(kVmIncrement, R(1));
  a.Emit(kVmCompare, R(0), I(2));
  a.Jump(kVmJumpIfZero, store);
  a.Emit(kVmSubtract, R(0), I(32));
  a.Bind(store);
  a.EmitByte(kVmMove, M(2), R(0));
  a.Emit(kVmIncrement, R(2));
  a.Jump(kVmJump, loop);
  a.Bind(done);
  a.Emit(kVmSubtract, R(2), R(4));
  a.Emit(kVmMove, At(programs::kOutputLength), R(2));
  a.Emit(kVmMove, At(programs::kOutputAddress), R(4));
  a.Bind(end);
  a.Emit(kVmReturn);
  return a;
}

}  // namespace vnk::testing
