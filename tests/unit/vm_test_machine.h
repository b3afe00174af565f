// A filter machine for tests: loads program code the way a filter record
// does and runs it on a block with chosen registers.
#pragma once
#include <cstring>
#include <vector>

#include "unpack/filter_program.h"
#include "unpack/filter_vm.h"

namespace vnk::testing {

struct TestMachine {
  TestMachine() { EXPECT_TRUE(vm.AllocateMemory()); }

  void Load(const std::vector<uint8_t>& code) {
    EXPECT_TRUE(LoadProgram(code.data(), static_cast<uint32_t>(code.size()), program));
  }

  // Registers 0 to 6 as given (the rest of the record's defaults: global
  // area in r3, block length in r4), block at address 0.
  FilterOutput Run(const std::vector<uint8_t>& block, std::vector<uint32_t> regs = {}) {
    uint32_t start[7] = {0, 0, 0, FilterVm::kGlobalAddress, static_cast<uint32_t>(block.size()), 0, 0};
    for (size_t i = 0; i < regs.size() && i < 7; i++) start[i] = regs[i];
    std::vector<uint8_t> global(FilterVm::kGlobalFixedSize, 0);
    std::memcpy(global.data(), start, sizeof start);
    const uint32_t length = static_cast<uint32_t>(block.size());
    std::memcpy(&global[FilterVm::kGlobalBlockLength], &length, 4);
    vm.PlaceBlock(0, block.data(), length);
    return vm.Run(program.commands.Data(), static_cast<uint32_t>(program.commands.Size()), start, global.data(),
                  static_cast<uint32_t>(global.size()), program.constData.Data(),
                  static_cast<uint32_t>(program.constData.Size()), &succeeded);
  }

  std::vector<uint8_t> Bytes(FilterOutput output) {
    return std::vector<uint8_t>(vm.Memory() + output.address, vm.Memory() + output.address + output.size);
  }

  FilterVm vm;
  FilterProgram program;
  bool succeeded = false;
};

}  // namespace vnk::testing
