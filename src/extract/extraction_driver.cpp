// The walk over an archive: every block in file order, across volumes, with
// file blocks handed to the extraction of one file (extract_file.cpp) and the
// service blocks after an extracted file to the NTFS data restore.
#include "extract/extraction_driver.h"

#include <cstring>

#include "archive/archive_reader.h"
#include "extract/file_system.h"
#include "extract/ntfs_data.h"
#include "platform/platform.h"
#include "support/error_reporter.h"
#include "support/file_access.h"
#include "support/memory.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/path_names.h"
#include "support/run.h"
#include "support/text_encoding.h"
#include "support/wildcard_mask.h"

namespace vnk {

bool EntryNameFits(const FileHeader& header) {
  return std::strlen(header.name) < kNameBufferSize - 1 && WideLength(header.wideName) < kNameBufferSize - 1;
}

void NarrowNameToAnsi(FileHeader& header) {
  if (header.hostSystem == kHostUnix && !platform::WindowsNameRules()) return;
  OemToAnsi(header.name, header.name, sizeof header.name);
}

void ShownEntryName(const FileHeader& header, char* name) {
  if ((header.Flags() & kFileUnicodeName) && header.wideName[0] && WideToAnsi(header.wideName, name, kNameBufferSize) &&
      IsValidLocalName(name)) {
    return;
  }
  CopyString(name, header.name, kNameBufferSize);
}

int SelectEntry(ExtractionSettings& settings, const FileHeader& header, const char* name, bool* exact) {
  *exact = false;
  return EntryNameFits(header) ? MatchEntry(settings, name, exact) : 0;
}

int MatchEntry(ExtractionSettings& settings, const char* name, bool* exact) {
  *exact = false;
  char mask[kNameBufferSize];
  settings.excludeMasks.Rewind();
  while (settings.excludeMasks.Next(mask, sizeof mask)) {
    if (MatchesMask(mask, name)) return 0;
  }
  settings.fileMasks.Rewind();
  for (int number = 1; settings.fileMasks.Next(mask, sizeof mask); number++) {
    if (MatchesMask(mask, name)) {
      *exact = CompareNoCase(mask, name) == 0;
      if (static_cast<size_t>(number) <= settings.maskMatches.Size()) settings.maskMatches[number - 1]++;
      return number;
    }
  }
  return 0;
}

ExitCode Extractor::ExtractAll(ExtractionSettings& settings) {
  passwordDeclined = false;
  if (!decoder_.StartUp()) {
    ReportMemoryError(run_);
    return run_.Result();
  }
  // Nothing that an archive holds may change anything outside the destination.
  char destination[kNameBufferSize];
  if (settings.destinationPath[0]) {
    CopyString(destination, settings.destinationPath, sizeof destination);
  } else if (!platform::GetCurrentFolder(destination, sizeof destination)) {
    destination[0] = 0;
  }
  const bool confined = !settings.testOnly && destination[0] && run_.files.ConfineTo(destination);

  settings.archiveNames.Rewind();
  while (!run_.Ended() &&
         settings.archiveNames.Next(archiveName, sizeof archiveName, archiveNameWide, kNameBufferSize)) {
    ExtractOneArchive(settings);
  }
  // A run that ended leaves what it made as it stands: no link is made and
  // no folder changed after a terminating error.
  if (!run_.Ended()) {
    pendingLinks_.CreateAll(run_, destination, settings.linksStayInside);
    ApplyFolderDetails();
  }
  if (confined) run_.files.LiftConfinement();
  if (run_.Ended()) return run_.Result();

  if (fileCount == 0) {
    // This text has no built-in wording; a replacement text may give one.
    constexpr unsigned kTextNothingExtracted = 835;
    if (!passwordDeclined) LogError(run_, run_.Text(kTextNothingExtracted));
    run_.SetExitCode(ExitCode::Warning);
  }
  return run_.Result();
}

void Extractor::ExtractOneArchive(ExtractionSettings& settings) {
  ArchiveReader reader(run_);
  if (!reader.OpenReporting(archiveName, archiveNameWide[0] ? archiveNameWide : nullptr)) {
    run_.SetExitCode(ExitCode::OpenFailed);
    return;
  }
  if (!reader.ProbeArchive(true)) {
    if (!run_.Ended() && HasExtension(archiveName, "vnk")) run_.SetExitCode(ExitCode::Warning);
    return;
  }
  if (!reader.IsOpen()) return;  // a header decryption failure closed it

  volumesSeen_ = 0;
  volumeMissing_ = false;
  prevExtracted = false;
  signatureSeen = false;
  while (ProcessBlock(settings, reader, reader.ReadNextBlock())) {
  }
}

bool Extractor::ProcessBlock(ExtractionSettings& settings, ArchiveReader& reader, int32_t headerSize) {
  if (headerSize <= 0) {
    // A next volume that could not be opened ends the walk with a warning
    // ("The required volume is absent" is logged).
    if (reader.MissedVolume()) run_.SetExitCode(ExitCode::Warning);
    return false;
  }
  if (reader.VolumesSwitched() != volumesSeen_) {
    volumesSeen_ = reader.VolumesSwitched();
    signatureSeen = false;
  }
  switch (reader.lastBlockType) {
    case kOldAuthenticityBlock:
    case kOldSignatureBlock:
      signatureSeen = true;
      reader.SkipToNextBlock();
      return true;
    case kServiceBlock:
      if (std::strcmp(reader.serviceHeader.name, "AV") == 0) signatureSeen = true;
      if (prevExtracted || settings.testOnly) {
        RestoreServiceData(settings, reader, destName, destNameWide[0] ? destNameWide : nullptr);
      }
      reader.SkipToNextBlock();
      return !run_.Ended();
    case kEndBlock:
      // The reader has already gone on where an end block announces a next
      // volume; this one ends the archive.
      return false;
    case kFileBlock:
      prevExtracted = false;
      if (signatureSeen) return false;
      return ExtractFileBlock(settings, reader);
    default:
      reader.SkipToNextBlock();
      return !run_.Ended();
  }
}

}  // namespace vnk
