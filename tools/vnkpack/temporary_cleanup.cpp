// vnkpack runs on POSIX systems only: the handlers use the system's signal
// calls directly, and only what is safe in a signal handler (unlink, raise).
#include "temporary_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace vnk::vnkpack {

namespace {

// A few volumes are open or waiting for their rename at a time; each name
// is written before its slot is marked in use, so a handler never reads one
// half-written.
constexpr int kSlots = 64;
constexpr size_t kNameRoom = 4096;
char gNames[kSlots][kNameRoom];
volatile sig_atomic_t gInUse[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RemoveAll() {
  for (int i = 0; i < kSlots; i++) {
    if (gInUse[i]) unlink(gNames[i]);
  }
}

void RemoveAndEnd(int signal) {
  RemoveAll();
  struct sigaction standard = {};
  standard.sa_handler = SIG_DFL;
  sigaction(signal, &standard, nullptr);
  raise(signal);
}

}  // namespace

void RemoveTemporariesOnSignals() {
  struct sigaction action = {};
  action.sa_handler = RemoveAndEnd;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

void RemoveNotedTemporaries() { RemoveAll(); }

void NoteTemporary(const std::string& name, bool made) {
  if (name.size() >= kNameRoom) return;
  // The handlers wait while a slot changes.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  for (int signal : kSignals) sigaddset(&blocked, signal);
  sigprocmask(SIG_BLOCK, &blocked, &previous);
  for (int i = 0; i < kSlots; i++) {
    if (made && !gInUse[i]) {
      std::memcpy(gNames[i], name.c_str(), name.size() + 1);
      gInUse[i] = 1;
      break;
    }
    if (!made && gInUse[i] && name == gNames[i]) {
      gInUse[i] = 0;
      break;
    }
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace vnk::vnkpack
