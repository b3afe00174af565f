/*
 * Gives each fuzzing process its own path in the temporary folder and clears up after processes
 * that ended without removing theirs. ProcessPath scans the temporary folder, reads the process
 * number out of names of the same kind and suffix, and removes those whose process no longer
 * exists. RemoveTree adds owner permissions to every folder first, so that remove_all can delete
 * contents an extraction left read-only.
 */
#include "temporary_paths.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace vnk::fuzzing {

namespace fs = std::filesystem;

namespace {

// The process number in "PREFIX<digits>SUFFIX", or 0.
pid_t ProcessOf(const std::string& name, const std::string& prefix, const std::string& suffix) {
  // Requires at least one character between the prefix and the suffix.
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return 0;
  }
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  // At most nine digits, so the number fits a 32-bit pid_t; the name "vnk-x-123" with the prefix
  // "vnk-x-" gives 123.
  if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) return 0;
  return static_cast<pid_t>(std::atol(digits.c_str()));
}

// Signal 0 only checks for the process, and ESRCH means there is none. A permission error counts
// as still running, so those paths stay.
bool HasEnded(pid_t process) { return kill(process, 0) != 0 && errno == ESRCH; }

}  // namespace

std::string ProcessPath(const std::string& kind, const std::string& suffix) {
  const fs::path folder = fs::temp_directory_path();
  const std::string prefix = "vnk-" + kind + "-";
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const pid_t process = ProcessOf(it->path().filename().string(), prefix, suffix);
    // A 0 (no match) and this process's own number are both skipped.
    if (process > 0 && process != getpid() && HasEnded(process)) RemoveTree(it->path().string());
  }
  return (folder / (prefix + std::to_string(getpid()) + suffix)).string();
}

void RemoveTree(const std::string& path) {
  std::error_code error;
  std::vector<fs::path> pending = {path};
  while (!pending.empty()) {
    const fs::path folder = pending.back();
    pending.pop_back();
    // symlink_status does not follow links, so a link to a folder is not descended into and its
    // target's permissions stay as they are.
    if (!fs::is_directory(fs::symlink_status(folder, error))) continue;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      pending.push_back(it->path());
    }
  }
  // Failures are swallowed through the error code.
  fs::remove_all(path, error);
}

}  // namespace vnk::fuzzing
