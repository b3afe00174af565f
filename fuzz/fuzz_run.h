// A run of the engine as the fuzz targets make it, built exactly as the
// programs build it: the scripted front end, file access that traps any
// change outside the folder the run may change (write_trap.h), and an
// output budget. A hostile item may claim gigabytes, and a few packed bytes
// can produce them: past the budget the run is cancelled, at the same point
// every time the input is repeated.
//
// Key derivations are shared by every run of the process: a derivation
// costs 262,144 SHA-1 rounds and is a pure function of its arguments, and
// every run of a fuzzer meets the same salts again. Sharing them changes
// nothing but the time.
#pragma once
#include <cstdint>

#include "support/fake_ui.h"
#include "support/run.h"
#include "write_trap.h"

namespace vnk::fuzzing {

class FuzzRun {
 public:
  explicit FuzzRun(uint64_t outputBudget);
  FuzzRun(const FuzzRun&) = delete;
  FuzzRun& operator=(const FuzzRun&) = delete;

  testing::FakeUi frontEnd;
  TrappedFileAccess files;
  vnk::Run run;
};

}  // namespace vnk::fuzzing
