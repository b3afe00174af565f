// The standard filters: the writer's code bytes are recognised, each forward
// transform is undone by the machine's run of its inverse on real-looking
// data, the documented cases give their bytes, and three of the filters,
// written as programs for the machine and interpreted, give the same output
// as the built-in routines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "pack/filter_program_bytes.h"
#include "unpack/filter_standard.h"
#include "vm_assembler.h"
#include "vm_test_machine.h"

namespace vnk {
namespace {

using namespace testing;
using Data = std::vector<uint8_t>;

// Some x86 code from the system: this test program on Linux, a system
// library under Wine; synthetic calls when neither can be read.
Data X86Code() {
  for (const char* path : {"/proc/self/exe", "C:\\windows\\system32\\kernel32.dll"}) {
    if (FILE* f = std::fopen(path, "rb")) {
      Data data(200000);
      data.resize(std::fread(data.data(), 1, data.size(), f));
      std::fclose(f);
      if (data.size() > 100000) return data;
    }
  }
  std::mt19937 random(1);
  Data data(200000);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random() % 7 == 0 ? 0xE8 : random());
  return data;
}

// A 24-bit picture: soft gradients with some noise, rows of `width` pixels.
Data Bitmap(uint32_t width, uint32_t height) {
  std::mt19937 random(2);
  Data data;
  for (uint32_t y = 0; y < height; y++) {
    for (uint32_t x = 0; x < width; x++) {
      data.push_back(static_cast<uint8_t>(x * 2 + random() % 4));
      data.push_back(static_cast<uint8_t>(y * 3 + x + random() % 3));
      data.push_back(static_cast<uint8_t>(128 + 100 * std::sin((x + y) / 20.0)));
    }
  }
  return data;
}

// 16-bit stereo samples: two tones with a little noise.
Data StereoAudio(uint32_t frames) {
  std::mt19937 random(3);
  Data data;
  for (uint32_t i = 0; i < frames; i++) {
    for (double frequency : {440.0, 660.0}) {
      const int16_t sample = static_cast<int16_t>(9000 * std::sin(i * frequency / 44100 * 6.283) + random() % 64);
      data.push_back(static_cast<uint8_t>(sample));
      data.push_back(static_cast<uint8_t>(sample >> 8));
    }
  }
  return data;
}

Data Text() {
  std::string text;
  for (int i = 0; i < 400; i++) text += "The Quick Brown Fox Jumps Over The Lazy Dog. VORNAK SFX\x02 installs files.\n";
  return Data(text.begin(), text.end());
}

class FilterStandardTest : public ::testing::Test {
 protected:
  // Runs the standard program of `type` on `block` and returns its output.
  Data RunStandard(StandardFilter type, const Data& block, std::vector<uint32_t> regs) {
    machine_.Load(pack::StandardFilterCode(type));
    regs.resize(7, 0);
    regs[3] = FilterVm::kGlobalAddress;
    regs[4] = static_cast<uint32_t>(block.size());
    return machine_.Bytes(machine_.Run(block, regs));
  }

  Data RunProgram(const VmAssembler& program, const Data& block, std::vector<uint32_t> regs) {
    machine_.Load(program.Code());
    regs.resize(7, 0);
    regs[3] = FilterVm::kGlobalAddress;
    regs[4] = static_cast<uint32_t>(block.size());
    return machine_.Bytes(machine_.Run(block, regs));
  }

  TestMachine machine_;
};

TEST_F(FilterStandardTest, TheWritersCodeIsRecognisedAsEachType) {
  for (uint32_t t = 1; t <= 7; t++) {
    const Data& code = pack::StandardFilterCode(static_cast<StandardFilter>(t));
    EXPECT_EQ(StandardFilterType(code.data(), static_cast<uint32_t>(code.size())), static_cast<StandardFilter>(t));
    machine_.Load(code);
    ASSERT_EQ(machine_.program.commands.Size(), 2u) << t;
    EXPECT_EQ(machine_.program.commands[0].opcode, kVmStandardFilter);
    EXPECT_EQ(machine_.program.commands[0].op1.value, t);
  }
}

struct RoundTrip {
  const char* name;
  StandardFilter type;
  Data data;
  std::vector<uint32_t> regs;
};

TEST_F(FilterStandardTest, EachForwardTransformIsUndoneByTheMachine) {
  const Data system = X86Code();
  const Data exe(system.begin(), system.begin() + 0x30000);
  const Data bitmap = Bitmap(200, 150);  // 90,000 bytes
  const Data audio = StereoAudio(25000);
  const Data text = Text();
  const uint32_t rowBytes = 200 * 3;
  const RoundTrip cases[] = {
      {"x86 call", StandardFilter::X86Call, exe, {0, 0, 0, 0, 0, 0, 0x12345}},
      {"x86 call and jump", StandardFilter::X86CallJump, exe, {0, 0, 0, 0, 0, 0, 7}},
      {"itanium", StandardFilter::Itanium, exe, {0, 0, 0, 0, 0, 0, 0x4560}},
      {"delta", StandardFilter::Delta, Data(audio.begin(), audio.begin() + 100000), {4}},
      {"rgb", StandardFilter::Rgb, bitmap, {rowBytes + 3, 0}},
      {"rgb with posR 1", StandardFilter::Rgb, bitmap, {rowBytes + 3, 1}},
      {"audio", StandardFilter::Audio, Data(audio.begin(), audio.begin() + 100000), {4}},
      {"upper case", StandardFilter::UpperCase, text, {}},
  };
  for (const RoundTrip& c : cases) {
    const uint32_t n = static_cast<uint32_t>(c.data.size());
    Data encoded(2 * n);
    std::vector<uint32_t> regs = c.regs;
    regs.resize(7, 0);
    switch (c.type) {
      case StandardFilter::X86Call:
      case StandardFilter::X86CallJump:
        encoded = c.data;
        X86Transform(encoded.data(), n, regs[6], c.type == StandardFilter::X86CallJump, true);
        break;
      case StandardFilter::Itanium:
        encoded = c.data;
        ItaniumTransform(encoded.data(), n, regs[6], true);
        break;
      case StandardFilter::Delta:
        DeltaEncode(c.data.data(), encoded.data(), n, regs[0]);
        break;
      case StandardFilter::Rgb:
        RgbEncode(c.data.data(), encoded.data(), n, regs[0], regs[1]);
        break;
      case StandardFilter::Audio:
        AudioEncode(c.data.data(), encoded.data(), n, regs[0]);
        break;
      case StandardFilter::UpperCase:
        encoded.resize(UpperCaseEncode(c.data.data(), encoded.data(), n));
        break;
      case StandardFilter::None:
        break;
    }
    if (c.type != StandardFilter::UpperCase) encoded.resize(n);
    EXPECT_NE(encoded, c.data) << c.name << ": the transform changed nothing";
    EXPECT_EQ(RunStandard(c.type, encoded, regs), c.data) << c.name;
  }
}

TEST_F(FilterStandardTest, DocumentedCasesGiveTheirBytes) {
  EXPECT_EQ(RunStandard(StandardFilter::X86Call, {0xE8, 0x10, 0, 0, 0, 0}, {}),
            (Data{0xE8, 0x0F, 0, 0, 0, 0}));
  Data block(16, 0);
  block[9] = 0xE8;
  block[10] = 0xFA, block[11] = 0xFF, block[12] = 0xFF, block[13] = 0xFF;  // -6
  Data expected = block;
  expected[10] = 0xFA, expected[11] = 0xFF, expected[12] = 0xFF, expected[13] = 0x00;
  EXPECT_EQ(RunStandard(StandardFilter::X86Call, block, {}), expected);
  block[10] = 0xEC;  // -20 stays
  EXPECT_EQ(RunStandard(StandardFilter::X86Call, block, {}), block);
  EXPECT_EQ(RunStandard(StandardFilter::Delta, {0xFF, 0xFE, 0xFD, 0xFC}, {2}), (Data{0x01, 0x03, 0x03, 0x07}));
  EXPECT_EQ(RunStandard(StandardFilter::UpperCase, {2, 0x61, 'b', 2, 2}, {}), (Data{0x41, 'b', 2}));
}

// Blocks too short to scan, and parameters from a hostile record, stay inside
// the block and its output.
TEST_F(FilterStandardTest, ShortBlocksAndHostileParametersStayInside) {
  EXPECT_EQ(RunStandard(StandardFilter::X86Call, {0xE8, 1, 2, 3}, {}), (Data{0xE8, 1, 2, 3}));
  EXPECT_EQ(RunStandard(StandardFilter::Itanium, Data(21, 0x10), {}), Data(21, 0x10));
  for (uint32_t hostile : {0u, 1u, 2u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(RunStandard(StandardFilter::Delta, Data(300, 7), {hostile}).size(), 300u);
    EXPECT_EQ(RunStandard(StandardFilter::Audio, Data(300, 7), {hostile}).size(), 300u);
    EXPECT_EQ(RunStandard(StandardFilter::Rgb, Data(300, 7), {hostile, hostile}).size(), 300u);
  }
  // A block too large for its output is not filtered: the output range
  // holds what memory held there.
  const Data large(0x1E000, 5);
  EXPECT_EQ(RunStandard(StandardFilter::Delta, large, {1}), Data(0x1E000, 0));
}

// The x86 call filter as a program for the machine.
VmAssembler X86Program(bool jumps) {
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

VmAssembler DeltaProgram() {
  VmAssembler a;
  auto channel = a.NewLabel(), inner = a.NewLabel(), nextChannel = a.NewLabel(), end = a.NewLabel();
  a.Emit(kVmMove, At(FilterVm::kGlobalAddress + FilterVm::kGlobalOutputAddress), R(4));
  a.Emit(kVmCompare, R(4), I(0x1E000));
  a.Jump(kVmJumpIfAboveOrEqual, end);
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

VmAssembler UpperCaseProgram() {
  VmAssembler a;
  auto loop = a.NewLabel(), store = a.NewLabel(), done = a.NewLabel(), end = a.NewLabel();
  a.Emit(kVmCompare, R(4), I(0x1E000));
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
  a.Emit(kVmMove, At(FilterVm::kGlobalAddress + FilterVm::kGlobalBlockLength), R(2));
  a.Emit(kVmMove, At(FilterVm::kGlobalAddress + FilterVm::kGlobalOutputAddress), R(4));
  a.Bind(end);
  a.Emit(kVmReturn);
  return a;
}

// The same blocks through the built-in routine and through the interpreted
// program: two independent codings of one filter must agree.
TEST_F(FilterStandardTest, InterpretedProgramsMatchTheBuiltInRoutines) {
  const Data system = X86Code();
  const Data exe(system.begin() + 0x1000, system.begin() + 0x11000);
  Data deltaInput = StereoAudio(8000);
  Data text = Text();
  text.push_back(2);  // an escape as the last byte reads the byte after the block
  struct Case {
    const char* name;
    StandardFilter type;
    VmAssembler program;
    const Data& block;
    std::vector<uint32_t> regs;
  } cases[] = {
      {"x86 call", StandardFilter::X86Call, X86Program(false), exe, {0, 0, 0, 0, 0, 0, 0x400}},
      {"x86 call and jump", StandardFilter::X86CallJump, X86Program(true), exe, {0, 0, 0, 0, 0, 0, 0}},
      {"delta 4", StandardFilter::Delta, DeltaProgram(), deltaInput, {4}},
      {"delta 3", StandardFilter::Delta, DeltaProgram(), deltaInput, {3}},
      {"upper case", StandardFilter::UpperCase, UpperCaseProgram(), text, {}},
  };
  for (const Case& c : cases) {
    const Data builtIn = RunStandard(c.type, c.block, c.regs);
    EXPECT_TRUE(machine_.succeeded);
    const Data interpreted = RunProgram(c.program, c.block, c.regs);
    EXPECT_TRUE(machine_.succeeded) << c.name;
    EXPECT_EQ(interpreted.size(), builtIn.size()) << c.name;
    EXPECT_TRUE(interpreted == builtIn) << c.name;
  }
}

}  // namespace
}  // namespace vnk
