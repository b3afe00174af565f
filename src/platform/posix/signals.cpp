// POSIX backend: the signals that would end the command-line tools. Both
// tools answer the same list: vnkx turns each into a cancel that its run
// cleans up after (CatchInterrupts), vnkpack removes its temporary archive
// and then ends by the signal (CleanUpOnSignals). A signal missing from the
// list would end a run with its half-written file left behind.
#include <signal.h>

#include "platform/platform.h"

namespace vnk::platform {

namespace {

// Every signal whose default action ends the process and that a handler can
// catch: keys (SIGINT, SIGQUIT), requests from other processes (SIGTERM,
// SIGUSR1, SIGUSR2), a closed terminal (SIGHUP), timers (SIGALRM,
// SIGVTALRM, SIGPROF), resource limits (SIGXCPU, SIGXFSZ), SIGIO, SIGPWR,
// SIGSTKFLT and the real-time signals. Left out are those the processor
// raises for a fault of the program itself (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGTRAP, SIGSYS) and SIGABRT: after them it cannot go on. SIGPIPE
// is not on the list: it is ignored (IgnoreBrokenPipes).
sigset_t TerminatingSignals() {
  static const int kSignals[] = {
      SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGIO
      SIGIO,
#endif
#ifdef SIGPWR
      SIGPWR,
#endif
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
  };
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; signal++) sigaddset(&set, signal);
#endif
  return set;
}

// A write to a pipe whose reader has gone fails with EPIPE instead of
// ending the process: the caller's error path then ends the run, and
// cleans up on the way.
void IgnoreBrokenPipes() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

// Every terminating signal runs `handler`, which no other of them
// interrupts.
void HandleTerminatingSignals(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_mask = TerminatingSignals();
  for (int signal = 1; signal < NSIG; signal++) {
    if (sigismember(&action.sa_mask, signal) == 1) sigaction(signal, &action, nullptr);
  }
  IgnoreBrokenPipes();
}

// Process-wide because the system makes it so: a signal is the process's, and
// a flag is all its handler may set. TakeInterrupt hands it to a run.
volatile sig_atomic_t gInterrupted = 0;

void NoteInterrupt(int) { gInterrupted = 1; }

// The clean-up the program set for its signals: process-wide as the signals
// are, set once at start-up.
void (*gCleanUp)() = nullptr;

void CleanUpAndEnd(int signal) {
  if (gCleanUp) gCleanUp();
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  // Delivered as soon as the handler returns and the signal is unblocked:
  // the process ends as the signal would have ended it.
  raise(signal);
}

}  // namespace

void CatchInterrupts() { HandleTerminatingSignals(NoteInterrupt); }

bool TakeInterrupt() {
  if (!gInterrupted) return false;
  gInterrupted = 0;
  return true;
}

void CleanUpOnSignals(void (*cleanUp)()) {
  gCleanUp = cleanUp;
  HandleTerminatingSignals(CleanUpAndEnd);
}

void HoldSignals(bool hold) {
  const sigset_t set = TerminatingSignals();
  sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

}  // namespace vnk::platform
