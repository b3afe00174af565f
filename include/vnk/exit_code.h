// The results of the engine's calls, and the exit codes of the programs made
// with it. The values are part of the module's interface: installer scripts
// and build systems test them. 4 and 7 are never produced.
#pragma once
#include <cstdint>

namespace vnk {

enum class ExitCode : int32_t {
  Ok = 0,
  Warning = 1,       // a non-fatal problem; the run went on
  Fatal = 2,         // archive unusable, read/seek/close failure
  BadCrc = 3,        // corrupt data or header
  WriteFailed = 5,   // an output file cannot be written
  OpenFailed = 6,    // the archive cannot be opened
  OutOfMemory = 8,
  CreateFailed = 9,  // an output file or folder cannot be created
  Cancelled = 255,
};

}  // namespace vnk
