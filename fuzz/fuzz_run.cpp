#include "fuzz_run.h"

#include "support/key_cache.h"

namespace vnk::fuzzing {

namespace {

// Mutated salts would fill it without end; the oldest entries make room.
constexpr size_t kSharedKeys = 4096;

KeyCache& SharedKeys() {
  static KeyCache keys(kSharedKeys);
  return keys;
}

}  // namespace

FuzzRun::FuzzRun(uint64_t outputBudget) : run(frontEnd, files) {
  frontEnd.run = &run;
  run.outputLimit = outputBudget;
  run.ShareKeyCache(SharedKeys());
}

}  // namespace vnk::fuzzing
