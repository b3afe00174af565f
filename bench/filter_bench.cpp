// vnkfilterbench: throughput of the seven standard filters' inverse
// transforms as extraction runs them, and of interpreted programs doing the
// same work, so the table shows what recognising the standard programs saves.
//
//   vnkfilterbench BINARY_CORPUS TEXT_CORPUS
//
// Each filter runs on the stored form of realistic data (the forward
// transform applied first): x86 and Itanium on the binary corpus, upper case
// on the text corpus, delta and audio on synthetic 16-bit stereo sound, RGB
// on a synthetic 24-bit picture. The data is cut into blocks of the largest
// size the machine takes for the filter (in-place filters below 0x3C000
// bytes, the others, which write their output after the block, below
// 0x1E000), rounded down to 4 KiB. Every block goes the way of a window
// flush: placed at address 0 of a FilterVm and run from the filter's
// decoded program, which for the standard code is the one command that calls
// RunStandardFilter, and for the programs from the tests is interpreted.
// Speeds are MB/s of block input, best of several runs, in processor time.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "pack/filter_program_bytes.h"
#include "unpack/filter_program.h"
#include "unpack/filter_standard.h"
#include "unpack/filter_vm.h"
#include "vm_standard_programs.h"

namespace {

using vnk::FilterProgram;
using vnk::FilterVm;
using vnk::StandardFilter;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kInPlaceBlock = 0x3B000;
constexpr uint32_t kCopyBlock = 0x1D000;
constexpr int kRuns = 5;
// Interpreting is slow: fewer bytes, still several blocks.
constexpr size_t kInterpretedBytes = 2 << 20;

double ProcessSeconds() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

Bytes ReadFile(const char* path, size_t limit) {
  Bytes data(limit);
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "vnkfilterbench: cannot read %s\n", path);
    std::exit(1);
  }
  data.resize(std::fread(data.data(), 1, data.size(), f));
  std::fclose(f);
  return data;
}

// 16-bit stereo: two drifting tones, a slow swell and some noise.
Bytes StereoAudio(size_t bytes) {
  std::mt19937 random(1);
  Bytes data;
  for (uint32_t i = 0; data.size() < bytes; i++) {
    for (double frequency : {220.0, 330.0}) {
      const double t = i / 44100.0;
      const double level = 6000 * std::sin(t * frequency * 6.283 * (1 + 0.1 * std::sin(t))) +
                           4000 * std::sin(t * 1.7) * std::sin(t * frequency * 2.01 * 6.283);
      const int16_t sample = static_cast<int16_t>(level + static_cast<int>(random() % 512) - 256);
      data.push_back(static_cast<uint8_t>(sample));
      data.push_back(static_cast<uint8_t>(sample >> 8));
    }
  }
  data.resize(bytes);
  return data;
}

// A 24-bit picture 640 pixels wide: gradients, a few shapes, noise.
constexpr uint32_t kPictureWidth = 640;
Bytes Picture(size_t bytes) {
  std::mt19937 random(2);
  Bytes data;
  for (uint32_t y = 0; data.size() < bytes; y++) {
    for (uint32_t x = 0; x < kPictureWidth; x++) {
      const bool disc = (x % 160 - 80) * (x % 160 - 80) + (y % 120 - 60) * (y % 120 - 60) < 1600;
      const double shade = 128 + 90 * std::sin(x / 50.0) * std::cos(y / 70.0);
      data.push_back(static_cast<uint8_t>((disc ? 220 : shade) + random() % 6));
      data.push_back(static_cast<uint8_t>((disc ? 40 : shade * 0.8 + y % 64) + random() % 6));
      data.push_back(static_cast<uint8_t>((disc ? 90 : 255 - shade) + random() % 6));
    }
  }
  data.resize(bytes);
  return data;
}

struct Block {
  Bytes stored;
  uint32_t regs[7];
};

// One filter's work: blocks of its stored form and the registers of each.
struct Workload {
  const char* name;
  StandardFilter type;
  std::vector<Block> blocks;
  size_t bytes = 0;
};

// The blocks of `data` after the forward transform of `type`, with the
// registers a writer would give them.
Workload Prepare(const char* name, StandardFilter type, const Bytes& data, size_t limit) {
  const bool inPlace = type == StandardFilter::X86Call || type == StandardFilter::X86CallJump ||
                       type == StandardFilter::Itanium;
  const uint32_t blockSize = inPlace ? kInPlaceBlock : kCopyBlock;
  Workload work{name, type, {}, 0};
  uint32_t step = blockSize;
  for (size_t at = 0; at + blockSize <= std::min(limit, data.size()); at += step) {
    const uint8_t* in = data.data() + at;
    Block block{Bytes(2 * blockSize), {0, 0, 0, FilterVm::kGlobalAddress, blockSize, 0, 0}};
    uint32_t* regs = block.regs;
    uint8_t* out = block.stored.data();
    switch (type) {
      case StandardFilter::X86Call:
      case StandardFilter::X86CallJump:
        std::memcpy(out, in, blockSize);
        regs[6] = static_cast<uint32_t>(at);
        vnk::X86Transform(out, blockSize, regs[6], type == StandardFilter::X86CallJump, true);
        break;
      case StandardFilter::Itanium:
        std::memcpy(out, in, blockSize);
        regs[6] = static_cast<uint32_t>(at);
        vnk::ItaniumTransform(out, blockSize, regs[6], true);
        break;
      case StandardFilter::Delta:
        regs[0] = 4;
        vnk::DeltaEncode(in, out, blockSize, regs[0]);
        break;
      case StandardFilter::Rgb:
        regs[0] = kPictureWidth * 3 + 3;
        vnk::RgbEncode(in, out, blockSize, regs[0], 0);
        break;
      case StandardFilter::Audio:
        regs[0] = 4;
        vnk::AudioEncode(in, out, blockSize, regs[0]);
        break;
      case StandardFilter::UpperCase:
        // As much text as makes a block of at most the block size.
        for (step = blockSize; (regs[4] = vnk::UpperCaseEncode(in, out, step)) > blockSize;) step -= 4096;
        break;
      case StandardFilter::None:
        break;
    }
    block.stored.resize(regs[4]);
    work.bytes += regs[4];
    work.blocks.push_back(std::move(block));
  }
  return work;
}

// Runs every block of `work` on `vm` as a window flush does, through the
// program of `code` decoded as a filter record's code is, and returns the
// best MB/s of kRuns passes.
double Throughput(FilterVm& vm, const Bytes& code, const Workload& work) {
  FilterProgram program;
  if (!vnk::LoadProgram(code.data(), static_cast<uint32_t>(code.size()), program)) return 0;
  double best = 1e9;
  uint8_t global[FilterVm::kGlobalFixedSize];
  for (int run = 0; run < kRuns; run++) {
    const double start = ProcessSeconds();
    for (const Block& block : work.blocks) {
      std::memset(global, 0, sizeof global);
      std::memcpy(global, block.regs, sizeof block.regs);
      std::memcpy(global + FilterVm::kGlobalBlockLength, &block.regs[4], 4);
      const uint32_t length = static_cast<uint32_t>(block.stored.size());
      vm.PlaceBlock(0, block.stored.data(), length);
      bool succeeded = false;
      vm.Run(program.commands.Data(), static_cast<uint32_t>(program.commands.Size()), block.regs, global,
             sizeof global, program.constData.Data(), static_cast<uint32_t>(program.constData.Size()), &succeeded);
      if (!succeeded) {
        std::fprintf(stderr, "vnkfilterbench: %s: the program failed\n", work.name);
        std::exit(1);
      }
    }
    best = std::min(best, ProcessSeconds() - start);
  }
  return work.bytes / 1e6 / best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--help") == 0) {
    std::printf(
        "Usage: vnkfilterbench BINARY_CORPUS TEXT_CORPUS\n"
        "Measures the standard filters' inverse transforms as extraction runs\n"
        "them, and interpreted programs doing the work of x86 call and delta,\n"
        "and prints one table (scripts/bench runs it).\n");
    return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
  }
  constexpr size_t kBytes = 16 << 20;
  const Bytes binary = ReadFile(argv[1], kBytes);
  const Bytes text = ReadFile(argv[2], kBytes);
  const Bytes audio = StereoAudio(kBytes);
  const Bytes picture = Picture(kBytes);

  const Workload work[] = {
      Prepare("x86 call", StandardFilter::X86Call, binary, kBytes),
      Prepare("x86 call and jump", StandardFilter::X86CallJump, binary, kBytes),
      Prepare("Itanium", StandardFilter::Itanium, binary, kBytes),
      Prepare("delta (4 channels)", StandardFilter::Delta, audio, kBytes),
      Prepare("RGB (640 pixels wide)", StandardFilter::Rgb, picture, kBytes),
      Prepare("audio (4 channels)", StandardFilter::Audio, audio, kBytes),
      Prepare("upper case", StandardFilter::UpperCase, text, kBytes),
  };
  FilterVm vm;
  if (!vm.AllocateMemory()) return 1;
  auto row = [](const char* name, double speed, const Workload& w) {
    std::printf("| %-40s | %9.1f | %10u |\n", name, speed, w.blocks[0].regs[4]);
  };
  std::printf("| %-40s | %9s | %10s |\n", "filter", "MB/s", "block");
  std::printf("|%s|%s|%s|\n", "------------------------------------------", "-----------", "------------");
  for (const Workload& w : work) row(w.name, Throughput(vm, vnk::pack::StandardFilterCode(w.type), w), w);
  const Workload x86 = Prepare("x86 call", StandardFilter::X86Call, binary, kInterpretedBytes);
  const Workload delta = Prepare("delta", StandardFilter::Delta, audio, kInterpretedBytes);
  row("x86 call, interpreted program", Throughput(vm, vnk::testing::X86Program(false).Code(), x86), x86);
  row("delta (4 channels), interpreted program", Throughput(vm, vnk::testing::DeltaProgram().Code(), delta),
      delta);
  return 0;
}
