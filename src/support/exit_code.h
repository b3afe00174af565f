// Process exit codes. The values are part of the module's interface: installer
// scripts and build systems test them. 4 and 7 are never produced.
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

// The precedence rule: what stands after `incoming` is combined into `stored`.
// A later warning never hides an earlier error, a fatal error replaces only a
// warning, a cancel is recorded only on a clean run, and of the specific codes
// (3, 5, 6, 8, 9, and 0) the last one wins.
constexpr ExitCode CombineExitCode(ExitCode stored, ExitCode incoming) {
  switch (incoming) {
    case ExitCode::Warning:
    case ExitCode::Cancelled:
      return stored == ExitCode::Ok ? incoming : stored;
    case ExitCode::Fatal:
      return (stored == ExitCode::Ok || stored == ExitCode::Warning) ? incoming : stored;
    default:
      return incoming;
  }
}

}  // namespace vnk
