// Files and folders in the temporary folder that belong to one fuzzing
// process: named "vnk-KIND-PID" (with an optional suffix), so that processes
// running side by side never share one. A process that crashes, or that
// libFuzzer kills after a timeout, leaves its own behind; the next process
// of the same kind removes those whose process has ended.
#pragma once
#include <string>

namespace vnk::fuzzing {

// The path for this process, after removing what ended processes of the
// same `kind` and `suffix` left.
std::string ProcessPath(const std::string& kind, const std::string& suffix = "");

// Removes a file, or a folder with everything in it; folders an extraction
// left read-only are made writable on the way down.
void RemoveTree(const std::string& path);

}  // namespace vnk::fuzzing
