#include "support/run.h"

#include "platform/platform.h"
#include "vnk/front_end.h"
#include "support/memory.h"

namespace vnk {

namespace {

// Polls within this long of the first one neither pump messages nor act on a
// cancel: keeps short runs (and silent ones) free of message handling.
constexpr int32_t kBreakPollQuietMs = 100;

}  // namespace

Run::Run(FrontEnd& runFrontEnd, FileAccess& runFiles) : frontEnd(runFrontEnd), files(runFiles) {}

Run::~Run() { WipeMemory(password, sizeof password); }

MessageText Run::Text(unsigned id) const {
  MessageText message = BuiltInText(id);
  frontEnd.ReplaceMessageText(message.text, sizeof message.text);
  return message;
}

void Run::SetExitCode(ExitCode code) { code_ = CombineExitCode(code_, code); }

bool Run::End(ExitCode code) {
  if (!ended_) {
    SetExitCode(code);
    ended_ = true;
    endCode_ = code;
  }
  return false;
}

bool Run::CheckUserBreak() {
  if (ended_) return false;
  const uint32_t now = platform::TickCount();
  if (!breakClockStarted_) {
    breakClockStarted_ = true;
    breakClockStart_ = now;
  }
  if (static_cast<int32_t>(now - breakClockStart_) <= kBreakPollQuietMs) return true;
  if (cancelState != kRunning) return End(ExitCode::Cancelled);
  frontEnd.PumpOneMessage();
  return true;
}

}  // namespace vnk
