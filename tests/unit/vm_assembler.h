// A small assembler for the filter machine, so that tests can write filter
// programs as text-like C++ and run them through the same decoding as
// programs from archives.
//
//   VmAssembler a;
//   auto loop = a.NewLabel();
//   a.Bind(loop);
//   a.Emit(kVmDecrement, R(0));
//   a.Jump(kVmJumpIfNotZero, loop);
//   std::vector<uint8_t> code = a.Code();   // checksum byte first
//
// Code ends where its last command ends; the zero bits that pad the last byte
// decode as one more harmless command (a move onto an immediate).
#pragma once
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "unpack/vm_command.h"

namespace vnk::testing {

struct AsmOperand {
  VmOperandKind kind = VmOperandKind::None;
  uint32_t value = 0;  // register or immediate
  uint32_t base = 0;
  bool absolute = false;  // memory without a register
};

inline AsmOperand R(uint32_t reg) { return {VmOperandKind::Register, reg, 0, false}; }
inline AsmOperand I(uint32_t value) { return {VmOperandKind::Immediate, value, 0, false}; }
inline AsmOperand M(uint32_t reg, uint32_t base = 0) { return {VmOperandKind::Memory, reg, base, false}; }
inline AsmOperand At(uint32_t address) { return {VmOperandKind::Memory, 0, address, true}; }

class VmBitWriter {
 public:
  void Bits(uint32_t value, uint32_t count) {
    for (uint32_t i = count; i-- > 0;) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
      used_++;
    }
  }
  // The shortest coding of a number.
  void Number(uint32_t v) {
    if (v < 16) {
      Bits(0, 2), Bits(v, 4);
    } else if (v < 256) {
      Bits(1, 2), Bits(v, 8);
    } else if (v >= 0xFFFFFF00u) {
      Bits(1, 2), Bits(0, 4), Bits(v & 0xFF, 8);
    } else if (v < 65536) {
      Bits(2, 2), Bits(v, 16);
    } else {
      Bits(3, 2), Bits(v >> 16, 16), Bits(v & 0xFFFF, 16);
    }
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t used_ = 0;
};

class VmAssembler {
 public:
  struct Label {
    int id;
  };

  Label NewLabel() {
    targets_.push_back(-1);
    return {static_cast<int>(targets_.size() - 1)};
  }
  void Bind(Label label) { targets_[label.id] = static_cast<int>(lines_.size()); }

  void Emit(uint8_t opcode, AsmOperand a = {}, AsmOperand b = {}, bool byteMode = false) {
    lines_.push_back({opcode, byteMode, a, b, -1});
  }
  void EmitByte(uint8_t opcode, AsmOperand a, AsmOperand b = {}) { Emit(opcode, a, b, true); }
  void Jump(uint8_t opcode, Label label) { lines_.push_back({opcode, false, {}, {}, label.id}); }
  // A jump or call to a fixed command index.
  void JumpTo(uint8_t opcode, uint32_t index) {
    lines_.push_back({opcode, false, I(index), {}, -1});
  }

  std::vector<uint8_t> Code(const std::vector<uint8_t>& constData = {}) const {
    VmBitWriter w;
    w.Bits(0, 8);  // checksum, filled in below
    w.Bits(constData.empty() ? 0 : 1, 1);
    if (!constData.empty()) {
      w.Number(static_cast<uint32_t>(constData.size() - 1));
      for (uint8_t b : constData) w.Bits(b, 8);
    }
    for (size_t index = 0; index < lines_.size(); index++) Encode(w, lines_[index], static_cast<uint32_t>(index));
    std::vector<uint8_t> code = w.Bytes();
    uint8_t sum = 0;
    for (size_t i = 1; i < code.size(); i++) sum ^= code[i];
    code[0] = sum;
    return code;
  }

  size_t Size() const { return lines_.size(); }

 private:
  struct Line {
    uint8_t opcode;
    bool byteMode;
    AsmOperand a, b;
    int label;
  };

  void Encode(VmBitWriter& w, const Line& line, uint32_t index) const {
    if (line.opcode < 8) {
      w.Bits(line.opcode, 4);
    } else {
      w.Bits(line.opcode + 24u, 6);
    }
    const VmOpcodeInfo& info = kVmOpcodes[line.opcode];
    if (info.byteModeBit) w.Bits(line.byteMode ? 1 : 0, 1);
    AsmOperand a = line.a;
    if (line.label >= 0) a = I(static_cast<uint32_t>(targets_[line.label]));
    if (info.jump && a.kind == VmOperandKind::Immediate) a.value = JumpCode(a.value, index);
    if (info.operands >= 1) Operand(w, a, line.byteMode);
    if (info.operands == 2) Operand(w, line.b, line.byteMode);
  }

  // Targets are coded relative to the command, in four ranges of short
  // distances and one of long forward (or very long backward) ones.
  static uint32_t JumpCode(uint32_t target, uint32_t index) {
    const int64_t distance = static_cast<int64_t>(target) - index;
    if (distance >= 0 && distance <= 7) return static_cast<uint32_t>(distance);
    if (distance >= -8 && distance <= -1) return static_cast<uint32_t>(distance + 16);
    if (distance >= 8 && distance <= 127) return static_cast<uint32_t>(distance + 8);
    if (distance >= -128 && distance <= -9) return static_cast<uint32_t>(distance + 264);
    // Distances of -256 to -129 have no immediate coding.
    if (distance >= -256 && distance < 0) throw std::invalid_argument("jump distance has no coding");
    return static_cast<uint32_t>(distance + 256);
  }

  static void Operand(VmBitWriter& w, const AsmOperand& op, bool byteMode) {
    switch (op.kind) {
      case VmOperandKind::Register:
        w.Bits(8 | op.value, 4);
        break;
      case VmOperandKind::Immediate:
        w.Bits(0, 2);
        if (byteMode) {
          w.Bits(op.value & 0xFF, 8);
        } else {
          w.Number(op.value);
        }
        break;
      case VmOperandKind::Memory:
        if (op.absolute) {
          w.Bits(0b0111, 4), w.Number(op.base);
        } else if (op.base == 0) {
          w.Bits(0b010, 3), w.Bits(op.value, 3);
        } else {
          w.Bits(0b0110, 4), w.Bits(op.value, 3), w.Number(op.base);
        }
        break;
      case VmOperandKind::None:
        break;
    }
  }

  std::vector<Line> lines_;
  std::vector<int> targets_;
};

}  // namespace vnk::testing
