#include "app/extraction_run.h"

#include <cstring>

#include "app/shell_state.h"
#include "archive/archive_comment.h"
#include "archive/archive_reader.h"
#include "crypt/crc32.h"
#include "extract/extraction_driver.h"
#include "platform/platform.h"
#include "support/error_reporter.h"
#include "support/grow_buffer.h"

namespace vnk {

void ReadComment(const char* modulePath) {
  PrepareCrc32Table();
  ResetExitCode();
  ArchiveReader reader;
  GrowBuffer<uint8_t> text;
  // The comment is only looked for in a file that was found to be an archive.
  if (!reader.OpenChecked(modulePath, nullptr) || !LoadComment(reader, text)) return;
  // An allocation failure here leaves the module without a script, as if the
  // archive had none.
  char* comment = static_cast<char*>(platform::HeapAllocate(text.Size() + 1));
  if (!comment) return;
  std::memcpy(comment, text.Data(), text.Size());
  comment[text.Size()] = 0;
  gShellState.comment = comment;
  gShellState.commentLength = static_cast<int32_t>(text.Size());
}

void RunExtraction(const char* modulePath) {
  PrepareCrc32Table();
  ResetExitCode();
  ExtractionSettings settings;
  settings.command = 'X';
  settings.fileMasks.Add("*");
  settings.archiveNames.Add(modulePath);
  settings.restoreSecurity = true;
  Extractor extractor;
  extractor.ExtractAll(settings);
}

}  // namespace vnk
