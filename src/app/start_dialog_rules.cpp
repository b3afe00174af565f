#include "app/start_dialog_rules.h"

#include "app/shell_state.h"
#include "base/strings.h"
#include "support/message_text.h"
#include "support/run.h"

namespace vnk {

uint32_t PercentOf(uint32_t done, uint32_t total) {
  // Beyond a million, both lose their low 8 bits: done * 100 then fits.
  if (done > 1000000) {
    done >>= 8;
    total >>= 8;
  }
  if (total == 0) return 0;
  if (done > total) return 100;
  return done * 100 / total;
}

ExitCode ExitCodeAfterExtraction(ExitCode beforeExtraction, ExitCode extraction) {
  // Ok is one of the codes of which the last one wins, so a clean side never
  // goes through the precedence rule: it would wipe out the other.
  if (extraction == ExitCode::Ok) return beforeExtraction;
  return CombineExitCode(beforeExtraction, extraction);
}

unsigned SummaryTextId(ExitCode code) {
  switch (code) {
    case ExitCode::CreateFailed:
      return kTextFilesNotCreated;
    case ExitCode::BadCrc:
      return kTextFilesCorrupt;
    default:
      return kTextErrorsEncountered;
  }
}

void BuildDefaultStartText(const Run& run, char* text, size_t size) {
  text[0] = 0;
  for (unsigned id = kTextDefaultText1; id <= kTextDefaultText6; id++) {
    AppendString(text, " ", size);
    AppendString(text, run.Text(id), size);
  }
}

bool PressCancel(ShellState& shell) {
  Run& run = shell.run;
  if (shell.extracting) {
    run.cancelState = kCancelRequested;
    // The run stops at its next check; its log of errors stays readable.
    if (run.errorCount > 0) return false;
  }
  run.cancelState = kClosing;
  return true;
}

}  // namespace vnk
