#include "app/extraction_run.h"

#include <cstring>

#include "app/shell_state.h"
#include "archive/archive_comment.h"
#include "archive/archive_reader.h"
#include "crypt/crc32.h"
#include "extract/extraction_driver.h"
#include "support/error_reporter.h"
#include "support/grow_buffer.h"
#include "support/memory.h"
#include "support/run.h"

namespace vnk {

void ReadComment(ShellState& shell, const char* modulePath) {
  PrepareCrc32Table();
  shell.run.ResetExitCode();
  ArchiveReader reader(shell.run);
  GrowBuffer<uint8_t> text;
  // The comment is only looked for in a file that was found to be an archive.
  if (!reader.OpenChecked(modulePath, nullptr) || !LoadComment(reader, text)) return;
  // An allocation failure here leaves the module without a script, as if the
  // archive had none.
  char* comment = static_cast<char*>(AllocateMemory(text.Size() + 1));
  if (!comment) return;
  std::memcpy(comment, text.Data(), text.Size());
  comment[text.Size()] = 0;
  FreeMemory(shell.comment);
  shell.comment = comment;
  shell.commentLength = static_cast<int32_t>(text.Size());
}

ExitCode RunExtraction(Run& run, const char* modulePath) {
  PrepareCrc32Table();
  run.ResetExitCode();
  ExtractionSettings settings;
  settings.command = 'X';
  settings.restoreSecurity = true;
  Extractor extractor(run);
  if (!settings.fileMasks.Add("*") || !settings.archiveNames.Add(modulePath)) {
    ReportMemoryError(run);
    return run.Result();
  }
  return extractor.ExtractAll(settings);
}

}  // namespace vnk
