/*
 * Runs the checks that come before extracting, testing or listing, each with its own ArchiveReader
 * that is opened and dropped inside one function. CheckArchiveFile opens the path through File and
 * refuses devices. StartAtFirstVolume may rewrite the caller's archive name in place. CheckArchive
 * may ask for a password into run.password and then reads past the main block with it.
 * SelectsEncryptedEntry walks the block headers through WalkArchive. It keeps the caller's
 * gTerminalOptions.holdInformation by saving it before the walk and restoring it after.
 */
#include "archive_checks.h"

#include <cstring>
#include <string>

#include "archive/archive_reader.h"
#include "extract/extraction_driver.h"
#include "platform/platform.h"
#include "support/error_reporter.h"
#include "support/exit_code.h"
#include "support/file.h"
#include "support/file_access.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/prompts.h"
#include "support/run.h"
#include "terminal_ui.h"

namespace vnk::vnkx {

namespace {

// Printed only when the headers are encrypted, no password is held and standard input is not a
// terminal, so nobody can be asked.
constexpr char kPasswordHint[] = "a password is needed: give -pPASSWORD or --password=PASSWORD";

int Code(ExitCode code) { return static_cast<int>(code); }

}  // namespace

int CheckArchiveFile(Run& run, const char* path) {
  File file(run.files);
  if (!file.Open(path)) {
    ReportOpenError(run, path);
    return Code(ExitCode::OpenFailed);
  }
  // A regular file passes with 0; a device gets a warning and the Fatal code.
  if (!file.IsDevice()) return 0;
  PrintWarning(std::string(path) + ": not a regular file: an archive is read more than once, so it cannot come "
               "from a pipe or a device (save it to a file first)");
  return Code(ExitCode::Fatal);
}

void StartAtFirstVolume(Run& run, char* archive) {
  ArchiveReader reader(run);
  // When the archive cannot be opened or its main block probed, the name stays as given.
  if (!reader.Open(archive) || !reader.ProbeMainBlock(true)) return;
  // Without kMainVolume in the main block's flags there is no other volume to start from.
  if (!(reader.mainHeader.prefix.blockFlags & kMainVolume)) return;
  char first[kNameBufferSize];
  // On success the first volume's name is copied over the caller's buffer, which must hold
  // kNameBufferSize bytes.
  if (FindFirstVolume(archive, first)) {
    PrintWarning(std::string(archive) + " is a later volume: reading the archive from its first volume, " + first);
    CopyString(archive, first, kNameBufferSize);
    return;
  }
  // Without the first volume, entries that began before this one are lost;
  // with encrypted headers that cannot be told without the password.
  if (reader.encryptedHeaders || reader.ReadHeader() == 0) return;
  // The warning is given only when the first block read is a file block continued from a previous
  // volume.
  if (reader.lastBlockType == kFileBlock && (reader.fileHeader.Flags() & kFileContinuedFromPrevious)) {
    PrintWarning(std::string(archive) +
                 " is not the first volume of its archive, and the first was not found: reading from here");
  }
}

int CheckArchive(Run& run, const char* archive) {
  {
    ArchiveReader reader(run);
    if (!reader.OpenReporting(archive)) return Code(ExitCode::OpenFailed);
    if (!reader.ProbeMainBlock(true)) {
      if (run.Ended()) return Code(run.Result());
      LogError(run, run.Text(kTextUnknownFormat));
      return Code(ExitCode::Fatal);
    }
    // A run.password whose first byte is zero counts as no password.
    if (reader.encryptedHeaders && !run.password[0]) {
      if (!platform::InputIsTerminal()) {
        PrintWarning(std::string(archive) + ": its headers are encrypted: " + kPasswordHint);
        return Code(ExitCode::Fatal);
      }
      // Declining the password prompt ends the check with the Cancelled code.
      if (!AskPassword(run, archive)) return Code(ExitCode::Cancelled);
    }
  }
  // The first headers after the main block: with encrypted headers, a wrong
  // password fails here (the reader says so) and the reader is closed.
  ArchiveReader reader(run);
  if (!reader.OpenReporting(archive)) return Code(ExitCode::OpenFailed);
  if (!reader.ProbeArchive(true)) {
    if (run.Ended()) return Code(run.Result());
    LogError(run, run.Text(kTextUnknownFormat));
    return Code(ExitCode::Fatal);
  }
  // A reader that is no longer open after a successful probe means the password was wrong; that is
  // reported as BadCrc.
  return reader.IsOpen() ? 0 : Code(ExitCode::BadCrc);
}

// ReadNextBlock returning 0 ends the walk. visit runs only after a block is read, and
// SkipToNextBlock only when visit returns true.
void WalkArchive(ArchiveReader& reader, const std::function<bool()>& visit) {
  while (reader.IsOpen() && reader.ReadNextBlock() != 0 && visit()) reader.SkipToNextBlock();
}

bool SelectsEncryptedEntry(Run& run, const char* archive, ExtractionSettings& settings) {
  ArchiveReader reader(run);
  reader.looksAhead = true;
  if (!reader.Open(archive) || !reader.ProbeArchive(true)) return false;
  bool found = false;
  // The walk's own lines ("Extracting from" a volume) are not the run's.
  const bool held = gTerminalOptions.holdInformation;
  // Held information keeps the volume-change lines of this walk out of the run's output.
  gTerminalOptions.holdInformation = true;
  WalkArchive(reader, [&] {
    FileHeader& header = reader.fileHeader;
    // Returning true moves on, so non-file blocks, folders and unencrypted entries are passed
    // over.
    if (reader.lastBlockType != kFileBlock || header.IsDirectory() || !(header.Flags() & kFileEncrypted)) return true;
    NarrowNameToAnsi(header);
    char name[kNameBufferSize];
    ShownEntryName(header, name);
    bool exact;
    found = SelectEntry(settings, header, name, &exact) != 0;
    // Returning false at the first selected encrypted entry stops the walk there.
    return !found;
  });
  gTerminalOptions.holdInformation = held;
  return found;
}

}  // namespace vnk::vnkx
