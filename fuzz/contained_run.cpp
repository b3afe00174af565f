#include "contained_run.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "app/sfx_settings.h"
#include "app/shell_state.h"
#include "app/text_overrides.h"
#include "support/error_reporter.h"
#include "support/fake_ui.h"
#include "support/run_state.h"

// The engine's functions these hooks stand in front of, by their linker
// names: each `__wrap_X` receives the engine's calls of X, and `__real_X` is
// the original. CMakeLists.txt names the same symbols in its --wrap options.
#define HEAP_ALLOCATE _ZN3vnk8platform12HeapAllocateEm
#define HEAP_REALLOCATE _ZN3vnk8platform14HeapReallocateEPvm
#define HEAP_RELEASE _ZN3vnk8platform11HeapReleaseEPv
#define LARGE_ALLOCATE _ZN3vnk8platform18LargeBlockAllocateEm
#define LARGE_RELEASE _ZN3vnk8platform17LargeBlockReleaseEPvm
#define WRITE_UNPACKED _ZN3vnk8UnpackIO13WriteUnpackedEPKhj
#define WRAP(name) WRAP_(name)
#define WRAP_(name) __wrap_##name
#define REAL(name) REAL_(name)
#define REAL_(name) __real_##name

namespace vnk {
class UnpackIO;
}

extern "C" {
void* REAL(HEAP_ALLOCATE)(size_t size);
void* REAL(HEAP_REALLOCATE)(void* block, size_t size);
void REAL(HEAP_RELEASE)(void* block);
void* REAL(LARGE_ALLOCATE)(size_t size);
void REAL(LARGE_RELEASE)(void* block, size_t size);
void REAL(WRITE_UNPACKED)(vnk::UnpackIO* io, const uint8_t* buffer, uint32_t count);
}

namespace {

using vnk::gRunState;
using vnk::gShellState;

// A terminating error on its way back to RunContained.
struct TerminatedStage {};

// The engine's blocks allocated during the running stage and not yet
// released. Only a stage's own blocks are kept here: a block from before the
// stage belongs to an owner that outlives it.
bool gTracking = false;
std::unordered_set<void*> gLiveBlocks;
std::unordered_map<void*, size_t> gLiveLargeBlocks;

// No block of the engine's heap is ever this large: what it keeps there is
// bounded by what an archive really holds, and the PPM model's heap (up to
// 256 MiB) is a large block. A request beyond it means that a size claimed by
// a header reached an allocation; it stops the process in every build, so
// that the replay of kept inputs catches it without a sanitizer too.
constexpr size_t kMaxHeapBlock = size_t{256} << 20;

void CheckHeapRequest(size_t size) {
  if (size <= kMaxHeapBlock) return;
  std::fprintf(stderr, "contained run: the engine asked for a heap block of %zu bytes\n", size);
  abort();
}

bool gBudgetOn = false;
uint64_t gOutputLeft = 0;

// After a terminating error: the blocks of the process-wide records (the
// script, its texts, the replacement texts) stay with their owners, which
// live until the process ends; the rest is what the unwound frames held.
void ReleaseLeftovers() {
  for (void* owned : {static_cast<void*>(gShellState.comment), static_cast<void*>(vnk::gSfxSettings.startText),
                      static_cast<void*>(vnk::gSfxSettings.licenseText), static_cast<void*>(vnk::gTextOverrides.text)}) {
    gLiveBlocks.erase(owned);
  }
  for (void* block : gLiveBlocks) REAL(HEAP_RELEASE)(block);
  for (const auto& [block, size] : gLiveLargeBlocks) REAL(LARGE_RELEASE)(block, size);
  gLiveBlocks.clear();
  gLiveLargeBlocks.clear();
}

}  // namespace

extern "C" {

void* WRAP(HEAP_ALLOCATE)(size_t size) {
  CheckHeapRequest(size);
  void* block = REAL(HEAP_ALLOCATE)(size);
  if (block && gTracking) gLiveBlocks.insert(block);
  return block;
}

void* WRAP(HEAP_REALLOCATE)(void* block, size_t size) {
  CheckHeapRequest(size);
  void* moved = REAL(HEAP_REALLOCATE)(block, size);
  if (moved && gTracking && gLiveBlocks.erase(block)) gLiveBlocks.insert(moved);
  return moved;
}

void WRAP(HEAP_RELEASE)(void* block) {
  gLiveBlocks.erase(block);
  REAL(HEAP_RELEASE)(block);
}

void* WRAP(LARGE_ALLOCATE)(size_t size) {
  void* block = REAL(LARGE_ALLOCATE)(size);
  if (block && gTracking) gLiveLargeBlocks[block] = size;
  return block;
}

void WRAP(LARGE_RELEASE)(void* block, size_t size) {
  gLiveLargeBlocks.erase(block);
  REAL(LARGE_RELEASE)(block, size);
}

// Every decoder hands its output over here; the stored copy is bounded by
// the packed bytes the input really has.
void WRAP(WRITE_UNPACKED)(vnk::UnpackIO* io, const uint8_t* buffer, uint32_t count) {
  if (gBudgetOn) {
    if (count >= gOutputLeft) gRunState.cancelState = vnk::kCancelRequested;
    gOutputLeft -= count < gOutputLeft ? count : gOutputLeft;
  }
  REAL(WRITE_UNPACKED)(io, buffer, count);
}

}  // extern "C"

namespace vnk::fuzzing {

void PrepareContainedRuns() {
  // The poll ignores a cancel within 100 ms of its first call in the process.
  CheckUserBreak();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
}

bool RunContained(uint64_t outputBudget, const std::function<void()>& stage) {
  ResetExitCode();
  gRunState.cancelState = kRunning;
  testing::gFakeUi.onFinalWait = [] { throw TerminatedStage(); };
  gOutputLeft = outputBudget;
  gBudgetOn = true;
  gTracking = true;
  bool completed = true;
  try {
    stage();
  } catch (const TerminatedStage&) {
    completed = false;
  }
  gTracking = false;
  gBudgetOn = false;
  testing::gFakeUi.onFinalWait = nullptr;
  if (completed) {
    // What a completed stage still holds is its owners' to release, or a leak
    // for the leak checker to find.
    gLiveBlocks.clear();
    gLiveLargeBlocks.clear();
  } else {
    ReleaseLeftovers();
  }
  return completed;
}

}  // namespace vnk::fuzzing
