// How exit codes combine over a run (the codes themselves are public:
// vnk/exit_code.h).
#pragma once
#include <cstdint>

#include "vnk/exit_code.h"

namespace vnk {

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
