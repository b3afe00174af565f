// vnkpack runs on POSIX systems only: the signal handler removes the files
// with unlink, which is safe in a handler (the engine's file calls are not).
#include "temporary_cleanup.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

#include "platform/platform.h"

namespace vnk::vnkpack {

namespace {

// A few volumes are open or waiting for their rename at a time; each name
// is written before its slot is marked in use, so a handler never reads one
// half-written.
constexpr int kSlots = 64;
constexpr size_t kNameRoom = 4096;
char gNames[kSlots][kNameRoom];
volatile std::sig_atomic_t gInUse[kSlots];

void RemoveAll() {
  for (int i = 0; i < kSlots; i++) {
    if (gInUse[i]) unlink(gNames[i]);
  }
}

}  // namespace

void RemoveTemporariesOnSignals() { platform::CleanUpOnSignals(RemoveAll); }

void RemoveNotedTemporaries() { RemoveAll(); }

void NoteTemporary(const std::string& name, bool made) {
  if (name.size() >= kNameRoom) return;
  // The handler waits while a slot changes.
  platform::HoldSignals(true);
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
  platform::HoldSignals(false);
}

}  // namespace vnk::vnkpack
