// POSIX backend: the programs an installer script starts. They are executed
// directly, never through a shell, so that nothing in a file name or an
// argument can turn into a second command.
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "base/command_words.h"
#include "base/strings.h"
#include "platform/platform.h"
#include "platform/posix/system_path.h"

extern char** environ;

namespace vnk::platform {

namespace {

// A command of the script is at most 4,095 bytes, so it has at most 2,048
// words; one more slot for the program and one for the terminating null.
constexpr int kMaxWords = static_cast<int>(kScriptLineSize / 2);

}  // namespace

bool StartProgram(const ProgramRequest& request, ProcessId* process) {
  *process = kNoProcess;
  SystemPath program(request.program);
  char words[kScriptLineSize];
  char* argv[kMaxWords + 2];
  argv[0] = program.path;
  const char* parameters = request.parameters ? request.parameters : "";
  if (std::strlen(parameters) >= sizeof words) {
    errno = E2BIG;
    return false;
  }
  int count = SplitCommandWords(parameters, words, argv + 1, kMaxWords);
  if (count < 0) {
    errno = E2BIG;
    return false;
  }
  argv[count + 1] = nullptr;
  // The program gets SIGPIPE's default action back: the tools ignore it
  // while they extract (CatchInterrupts), and a signal ignored stays ignored
  // in a program started from there.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  // posix_spawnp reports a program that cannot be executed as its result.
  int result = posix_spawnp(&pid, program.path, nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (result != 0) {
    errno = result;
    return false;
  }
  *process = static_cast<ProcessId>(pid);
  return true;
}

void WaitForProgram(ProcessId process, void*) {
  if (process == kNoProcess) return;
  int status;
  while (waitpid(static_cast<pid_t>(process), &status, 0) < 0 && errno == EINTR) {
  }
}

void ReleaseProgram(ProcessId) {}

void Pause(uint32_t milliseconds) {
  timespec rest = {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

bool MarkExecutable(const char* name) {
  SystemPath path(name);
  struct stat info;
  if (stat(path.path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // Read permission of owner, group and others becomes execute permission.
  mode_t mode = info.st_mode & 07777;
  mode_t wanted = mode | ((mode & 0444) >> 2);
  return wanted == mode || chmod(path.path, wanted) == 0;
}

}  // namespace vnk::platform
