// The standard filters: the writer's code bytes are recognised, each forward
// transform is undone by the machine's run of its inverse on real-looking
// data, the documented cases give their bytes, and every filter, written
// again as a program for the machine and interpreted, gives the same output
// as its built-in routine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "pack/filter_program_bytes.h"
#include "unpack/filter_standard.h"
#include "vm_standard_programs.h"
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

// 16-bit samples of `channels` interleaved channels: a tone each, a slow
// swell and some noise.
Data Audio16(uint32_t frames, uint32_t channels) {
  std::mt19937 random(3);
  Data data;
  for (uint32_t i = 0; i < frames; i++) {
    for (uint32_t c = 0; c < channels; c++) {
      const int16_t sample = static_cast<int16_t>(7000 * std::sin(i * (300.0 + 170 * c) / 44100 * 6.283) +
                                                  3000 * std::sin(i / (40.0 + c)) + random() % 256);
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
  const Data audio = Audio16(25000, 2);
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
  // Two pixels a row, red only: the last pixel has left 20, up 10, up-left
  // 200; 20 + 10 − 200 is below zero and nearest to up.
  EXPECT_EQ(RunStandard(StandardFilter::Rgb, {56, 190, 246, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {2 * 3 + 3, 0}),
            (Data{200, 0, 0, 10, 0, 0, 20, 0, 0, 10, 0, 0}));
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

// Itanium code: bundles of every template, the branch templates with
// branch slots whose opcode field is 5 (their targets change) and slots
// whose field is something else (left alone).
Data ItaniumCode(uint32_t bundles) {
  std::mt19937 random(4);
  Data data(16 * bundles);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random());
  for (uint32_t i = 0; i < bundles; i++) {
    uint8_t* bundle = &data[16 * i];
    bundle[0] = static_cast<uint8_t>((bundle[0] & 0xE0) | (random() % 3 == 0 ? random() % 16 : 16 + random() % 16));
    for (uint32_t slot = 0; slot < 3; slot++) {
      if (random() % 4 == 0) continue;
      const uint32_t bit = 41 * slot + 5 + 37;  // the slot's opcode field
      const uint32_t opcode = 5u << (bit % 8);
      const uint32_t mask = 15u << (bit % 8);
      for (uint32_t k = 0; k < 2; k++) {
        const uint32_t m = (mask >> (8 * k)) & 0xFF, v = (opcode >> (8 * k)) & 0xFF;
        bundle[bit / 8 + k] = static_cast<uint8_t>((bundle[bit / 8 + k] & ~m) | v);
      }
    }
  }
  return data;
}

// The same blocks through the built-in routine and through the interpreted
// program: two independent codings of one filter must agree.
TEST_F(FilterStandardTest, InterpretedProgramsMatchTheBuiltInRoutines) {
  const Data system = X86Code();
  const Data exe(system.begin() + 0x1000, system.begin() + 0x11000);
  const Data itanium = ItaniumCode(4000);
  const Data itaniumUnaligned(itanium.begin(), itanium.begin() + 1000 * 16 + 9);
  const Data deltaInput = Audio16(8000, 2);
  const Data wideBitmap = Bitmap(200, 150);
  const Data narrowBitmap = Bitmap(37, 61);
  const Data stereo = Audio16(25000, 2);
  const Data mono = Audio16(30000, 1);
  const Data sixChannels = Audio16(4000, 6);
  Data text = Text();
  text.push_back(2);  // an escape as the last byte reads the byte after the block
  // Dense calls and jumps: near operands (which the filter changes), far
  // ones, and operands whose bytes look like opcodes but must not be taken
  // for them; opcodes also fill the block's last bytes, where no operand
  // fits. The length is no multiple of 16.
  std::mt19937 random(7);
  const uint8_t kOperandTops[] = {0x00, 0xFF, 0xE8, 0xE9, 0x12};
  Data opcodes;
  while (opcodes.size() < 2992) {
    opcodes.push_back(static_cast<uint8_t>(0xE8 + random() % 2));
    for (int k = 0; k < 3; k++) opcodes.push_back(static_cast<uint8_t>(random() % 4 == 0 ? 0xE8 : random()));
    opcodes.push_back(kOperandTops[random() % 5]);
    for (uint32_t k = random() % 4; k > 0; k--) opcodes.push_back(static_cast<uint8_t>(random()));
  }
  opcodes.resize(2992);
  opcodes.insert(opcodes.end(), 9, 0xE8);
  const auto x86 = [](uint32_t offset) { return std::vector<uint32_t>{0, 0, 0, 0, 0, 0, offset}; };
  struct Case {
    const char* name;
    StandardFilter type;
    VmAssembler program;
    const Data& block;
    std::vector<uint32_t> regs;
  } cases[] = {
      {"x86 call", StandardFilter::X86Call, X86Program(false), exe, x86(0x400)},
      {"x86 call and jump", StandardFilter::X86CallJump, X86Program(true), exe, x86(0)},
      {"x86 call, dense opcodes", StandardFilter::X86Call, X86Program(false), opcodes, x86(0x7FF0)},
      {"x86 call and jump, dense opcodes", StandardFilter::X86CallJump, X86Program(true), opcodes, x86(3)},
      {"itanium", StandardFilter::Itanium, ItaniumProgram(), itanium, x86(0)},
      {"itanium further in the item", StandardFilter::Itanium, ItaniumProgram(), itanium, x86(0x123458)},
      {"itanium, partial last bundle", StandardFilter::Itanium, ItaniumProgram(), itaniumUnaligned, x86(0x40)},
      {"delta 4", StandardFilter::Delta, DeltaProgram(), deltaInput, {4}},
      {"delta 3", StandardFilter::Delta, DeltaProgram(), deltaInput, {3}},
      {"rgb 200 wide", StandardFilter::Rgb, RgbProgram(), wideBitmap, {200 * 3 + 3, 0}},
      {"rgb 200 wide, posR 1", StandardFilter::Rgb, RgbProgram(), wideBitmap, {200 * 3 + 3, 1}},
      {"rgb 37 wide, posR 2", StandardFilter::Rgb, RgbProgram(), narrowBitmap, {37 * 3 + 3, 2}},
      {"rgb 1 wide", StandardFilter::Rgb, RgbProgram(), narrowBitmap, {3 + 3, 0}},
      {"audio 16-bit stereo", StandardFilter::Audio, AudioProgram(), stereo, {4}},
      {"audio 16-bit mono", StandardFilter::Audio, AudioProgram(), mono, {2}},
      {"audio 16-bit, six channels", StandardFilter::Audio, AudioProgram(), sixChannels, {12}},
      {"audio as one channel", StandardFilter::Audio, AudioProgram(), stereo, {1}},
      {"upper case", StandardFilter::UpperCase, UpperCaseProgram(), text, {}},
  };
  for (const Case& c : cases) {
    const Data builtIn = RunStandard(c.type, c.block, c.regs);
    EXPECT_TRUE(machine_.succeeded);
    EXPECT_NE(builtIn, c.block) << c.name << ": the filter changed nothing";
    const Data interpreted = RunProgram(c.program, c.block, c.regs);
    EXPECT_TRUE(machine_.succeeded) << c.name;
    EXPECT_EQ(interpreted.size(), builtIn.size()) << c.name;
    size_t first = 0;
    while (first < builtIn.size() && first < interpreted.size() && builtIn[first] == interpreted[first]) first++;
    EXPECT_TRUE(interpreted == builtIn) << c.name << ": first difference at byte " << first;
  }
}

}  // namespace
}  // namespace vnk
