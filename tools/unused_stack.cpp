#include "unused_stack.h"

#include "support/memory.h"

namespace vnk {

namespace {

// Deeper than the tools' calls go: their largest buffers are on the heap,
// and a run stays within a few tens of KiB of stack.
constexpr unsigned kUnusedStackBytes = 256 * 1024;

}  // namespace

// Not inlined, so that its area lies below the frame of the caller rather
// than in it.
__attribute__((noinline)) void WipeUnusedStack() {
  unsigned char area[kUnusedStackBytes];
  WipeMemory(area, sizeof area);
}

}  // namespace vnk
