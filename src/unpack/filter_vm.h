// The filter machine: the memory, registers and flags that filter programs
// run on, and the interpreter of their commands.
//
// Memory map: the block to filter is placed at address 0; the global area at
// 0x3C000 holds the run's parameters (the registers a record set, the block
// length, the bytes written so far, the use count, the record's data) and
// then the program's constant data; the stack grows down from 0x40000. A run
// leaves the address and length of its output in the global area.
//
// Every address a program forms is taken modulo 0x40000, and the memory has
// four bytes more so that a 32-bit access at the highest address stays
// inside: no program, however hostile, reaches outside the machine. Every run
// has a budget of steps, so no program runs for ever.
#pragma once
#include <cstdint>

#include "unpack/vm_command.h"

namespace vnk {

// Where a run left its output inside the machine's memory.
struct FilterOutput {
  uint32_t address;
  uint32_t size;
};

class FilterVm {
 public:
  static constexpr uint32_t kMemorySize = 0x40000;
  static constexpr uint32_t kMemoryMask = kMemorySize - 1;
  static constexpr uint32_t kGlobalAddress = 0x3C000;
  static constexpr uint32_t kGlobalSize = 0x2000;
  // Offsets in the global area.
  static constexpr uint32_t kGlobalBlockLength = 0x1C;  // on exit: output length
  static constexpr uint32_t kGlobalOutputAddress = 0x20;
  static constexpr uint32_t kGlobalWrittenLow = 0x24;
  static constexpr uint32_t kGlobalWrittenHigh = 0x28;
  static constexpr uint32_t kGlobalUseCount = 0x2C;
  static constexpr uint32_t kGlobalFixedSize = 0x40;  // the record's data follows
  // Steps of one run: ample for any real filter on the largest block, and an
  // end for programs that loop.
  static constexpr int32_t kStepBudget = 25000000;
  static constexpr uint32_t kStackPointer = 7;

  FilterVm() = default;
  ~FilterVm();
  FilterVm(const FilterVm&) = delete;
  FilterVm& operator=(const FilterVm&) = delete;

  // Allocated at the first filter record and kept, contents and all, for the
  // machine's lifetime. False when the memory is not there.
  [[nodiscard]] bool AllocateMemory();
  bool HasMemory() const { return memory_ != nullptr; }
  uint8_t* Memory() { return memory_; }

  // Copies what fits of `data` to `address` (nothing at or beyond the end).
  void PlaceBlock(uint32_t address, const uint8_t* data, uint32_t length);

  // Sets up a run (registers 0 to 6, the global area from `globalData` and
  // `constData`, stack pointer and flags), interprets `commands` and returns
  // the output range, empty when it would not fit in memory. False in
  // `succeeded` when the program failed (its step budget ran out).
  FilterOutput Run(VmCommand* commands, uint32_t count, const uint32_t startRegs[7], const uint8_t* globalData,
                   uint32_t globalSize, const uint8_t* constData, uint32_t constSize, bool* succeeded);

  // Executes `commands` from command 0 on the current state.
  bool InterpretProgram(VmCommand* commands, uint32_t count);

  uint32_t Read32(uint32_t address) const;
  void Write32(uint32_t address, uint32_t value);

  // Registers 0 to 7, then the constant 0 that memory operands without a
  // register add.
  uint32_t regs[9] = {};
  uint32_t flags = 0;

 private:
  uint8_t* memory_ = nullptr;
};

// Flag bits.
constexpr uint32_t kVmCarry = 1;
constexpr uint32_t kVmZero = 2;
constexpr uint32_t kVmSign = 0x80000000u;

}  // namespace vnk
