// A trap for changes outside the extraction's folder, independent of the
// engine's own confinement: every platform operation that creates, replaces,
// changes or deletes a name is checked before it reaches the system, and one
// whose target lies outside the folder stops the process at once with the
// operation and the path, before anything happens to that path. So a fuzzer
// that finds a way out finds it on the first attempt, and never lets it do
// harm on the machine it runs on. Starting a program stops the process
// too: a fuzzer never runs what a script names.
//
// The target is resolved as the system would resolve it: the wide name when
// there is one, "\" as "/", relative to the current folder, with every
// symbolic link among its existing folders followed and "." and ".." applied.
#pragma once
#include <string>

namespace vnk::fuzzing {

// From now on, changes are allowed inside `folder` (an absolute path) only.
// An empty folder lifts the trap.
void TrapChangesOutside(const std::string& folder);

}  // namespace vnk::fuzzing
