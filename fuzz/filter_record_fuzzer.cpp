// Filter records and the programs inside them, from hostile bytes: the input
// is cut into records (a first byte, a 2-byte length, a body) that are queued
// one after the other into one filter queue, and every pending filter is run
// on a block of the input. Whatever the records and programs say, every access
// must stay inside the machine and every run must end within its budget.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "unpack/filter_queue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vnk::FilterQueue queue;
  size_t at = 0;
  uint32_t decodePos = 0;
  while (at + 3 <= size) {
    const uint8_t first = data[at];
    uint32_t length = (uint32_t{data[at + 1]} << 8) | data[at + 2];
    at += 3;
    if (length > size - at) length = static_cast<uint32_t>(size - at);
    if (!queue.QueueFilter(first, data + at, length, decodePos, 0)) break;
    at += length;
    decodePos += 1000;
  }
  if (!queue.Vm().HasMemory()) return 0;
  for (uint32_t i = 0; i < queue.PendingCount(); i++) {
    vnk::PendingFilter* filter = queue.Pending(i);
    if (!filter) continue;
    queue.Vm().PlaceBlock(0, data, static_cast<uint32_t>(size));
    queue.RunPendingChain(i, static_cast<int64_t>(filter->rangeStart));
  }
  return 0;
}
