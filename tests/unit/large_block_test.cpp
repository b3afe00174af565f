// Large blocks (the decoder's window, the PPM model's heap) are mapped with
// room to align them to a huge page, and the room is given back. Sizes that
// are no multiple of the page, as every PPM heap's, once left the room
// mapped: up to 2 MiB of address space for each model started.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/platform.h"

namespace vnk {
namespace {

#if defined(__linux__)
// The process's mapped address space in KiB.
long MappedKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
  }
  return -1;
}

TEST(LargeBlockTest, ReleasedBlocksLeaveNoAddressSpaceMapped) {
  const long before = MappedKib();
  ASSERT_GT(before, 0);
  for (uint32_t i = 0; i < 64; i++) {
    const size_t size = (size_t{1} << 20) * (1 + i % 3) + 12;  // a PPM heap: units plus one
    void* block = platform::LargeBlockAllocate(size);
    ASSERT_NE(block, nullptr);
    platform::LargeBlockRelease(block, size);
  }
  EXPECT_LT(MappedKib() - before, 4096) << "KiB left mapped";
}
#endif

}  // namespace
}  // namespace vnk
