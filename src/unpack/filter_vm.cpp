/*
 * Owns the filter machine's memory and runs programs on it: AllocateMemory must succeed before
 * PlaceBlock, Run, Read32 or Write32 touch memory_, and Run seeds the registers and global area,
 * interprets the commands, then reads the output range back from the global area.
 */
#include "unpack/filter_vm.h"

#include <cstring>

#include "support/memory.h"

namespace vnk {

FilterVm::~FilterVm() { FreeMemory(memory_); }

bool FilterVm::AllocateMemory() {
  if (memory_) return true;
  // The four extra bytes let a 4-byte access at address kMemoryMask (0x3FFFF) stay inside the
  // allocation.
  memory_ = static_cast<uint8_t*>(vnk::AllocateMemory(kMemorySize + 4));
  if (!memory_) return false;
  // Programs may read memory nothing has written yet; zeroes keep their
  // output fixed.
  std::memset(memory_, 0, kMemorySize + 4);
  return true;
}

void FilterVm::PlaceBlock(uint32_t address, const uint8_t* data, uint32_t length) {
  if (address >= kMemorySize) return;
  const uint32_t room = kMemorySize - address;
  std::memmove(memory_ + address, data, length < room ? length : room);
}

uint32_t FilterVm::Read32(uint32_t address) const {
  uint32_t value;
  std::memcpy(&value, memory_ + (address & kMemoryMask), 4);
  return value;
}

void FilterVm::Write32(uint32_t address, uint32_t value) {
  std::memcpy(memory_ + (address & kMemoryMask), &value, 4);
}

FilterOutput FilterVm::Run(VmCommand* commands, uint32_t count, const uint32_t startRegs[7],
                           const uint8_t* globalData, uint32_t globalSize, const uint8_t* constData,
                           uint32_t constSize, bool* succeeded) {
  std::memcpy(regs, startRegs, 7 * sizeof(uint32_t));
  regs[kStackPointer] = kMemorySize;
  regs[kVmNoRegister] = 0;
  flags = 0;
  if (globalSize > kGlobalSize) globalSize = kGlobalSize;
  if (globalSize) std::memcpy(memory_ + kGlobalAddress, globalData, globalSize);
  // Constant data follows the global data, and together they fill at most kGlobalSize bytes: with
  // globalSize 0x1F00, at most 0x100 constant bytes are copied.
  if (constSize > kGlobalSize - globalSize) constSize = kGlobalSize - globalSize;
  if (constSize) std::memcpy(memory_ + kGlobalAddress + globalSize, constData, constSize);

  *succeeded = InterpretProgram(commands, count);

  FilterOutput output;
  output.address = Read32(kGlobalAddress + kGlobalOutputAddress) & kMemoryMask;
  output.size = Read32(kGlobalAddress + kGlobalBlockLength) & kMemoryMask;
  // An output whose end reaches kMemorySize is dropped whole rather than cut.
  if (output.address + output.size >= kMemorySize) output = {0, 0};
  return output;
}

}  // namespace vnk
