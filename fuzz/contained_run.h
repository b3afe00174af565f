// Running the engine inside a fuzzing process, one stage of one input at a
// time.
//
// In the programs a terminating error (out of memory, a failed read or seek,
// a cancel, a next volume that is no archive) closes every file and ends the
// process. Under a fuzzer it must end only the stage in which it happened,
// and leave nothing behind that the next input would meet: the front end's
// final wait throws, the stage's frames unwind back to RunContained, and
// whatever the engine allocated during the stage and still holds is released
// there, as the end of the process would release it.
//
// Each stage also gets an output budget: a hostile item may claim gigabytes
// and a few packed bytes can produce them. Past the budget the stage is
// cancelled the way a user's Cancel cancels a run, at the engine's next poll,
// so a run ends at the same point every time it is repeated.
//
// And no heap block the engine asks for may exceed 256 MiB: a larger request
// means a claimed size reached an allocation, and stops the process.
//
// The hooks sit between the engine and its platform layer, attached at link
// time (`--wrap`, see CMakeLists.txt): the engine's code is the same as in
// the programs.
#pragma once
#include <cstdint>
#include <functional>

namespace vnk::fuzzing {

// Called once per process before the first stage: starts the engine's cancel
// poll and waits out its quiet start, after which every poll acts at once.
void PrepareContainedRuns();

// Runs `stage` with at most `outputBudget` bytes of unpacked output, from a
// clean exit code and cancel state. Returns false when a terminating error
// ended it. The fake front end's answers are the caller's to set.
bool RunContained(uint64_t outputBudget, const std::function<void()>& stage);

}  // namespace vnk::fuzzing
