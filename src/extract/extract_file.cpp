// The extraction of one file block: from the file record just read to the
// reader positioned at the next block. Decides whether the entry is
// extracted, skipped, or decoded without output (to keep a solid archive's
// decoder state), builds the output name, makes folders, creates the output
// through the overwrite policy, runs the stored copy or the decoder through
// the run's data path, checks the CRC and sets times and attributes.
#include <cstring>

#include "app/message_log.h"
#include "app/message_text.h"
#include "app/prompts.h"
#include "archive/archive_reader.h"
#include "extract/extraction_driver.h"
#include "extract/file_handle.h"
#include "extract/file_system.h"
#include "extract/output_file.h"
#include "extract/path_names.h"
#include "extract/text_encoding.h"
#include "support/error_reporter.h"

namespace vnk {

namespace {

// Texts without a built-in wording: a replacement text may supply one.
constexpr unsigned kTextRetryingRepairedName = 1110;
constexpr unsigned kTextOutputIsDevice = 1030;

// Volume labels of old archives carry no data and are never extracted.
bool IsVolumeLabel(const FileHeader& header) { return header.hostSystem <= 2 && (header.attributes & 0x08); }

bool IsSupportedMethod(const FileHeader& header) {
  return header.method == kMethodStored || header.unpackVersion == 29 || header.unpackVersion == 36;
}

// The entry's name as messages show it and as the output is named: the wide
// name when it converts cleanly, else the OEM name in the ANSI code page;
// both made safe to append to the destination. False when nothing of the
// name may be used.
bool PrepareEntryNames(FileHeader& header, char* entryName, WideChar* entryNameWide, bool* useWide) {
  OemToAnsi(header.name, header.name, sizeof header.name);
  CopyString(entryName, header.name, kNameBufferSize);
  entryNameWide[0] = 0;
  *useWide = (header.Flags() & kFileUnicodeName) != 0;
  if (*useWide) {
    if (StripUnsafePrefix(header.wideName, entryNameWide) == 0) {
      *useWide = false;
    } else {
      char converted[kNameBufferSize];
      if (WideToAnsi(entryNameWide, converted, sizeof converted) && IsValidLocalName(converted)) {
        CopyString(entryName, converted, kNameBufferSize);
      }
    }
  }
  return StripUnsafePrefix(entryName, entryName) != 0;
}

}  // namespace

bool Extractor::ExtractFileBlock(ExtractionSettings& settings, ArchiveReader& reader) {
  FileHeader& header = reader.fileHeader;
  char entryName[kNameBufferSize];
  WideChar entryNameWide[kNameBufferSize];
  bool useWide = false;
  bool exact = false;
  bool selected = SelectEntry(settings, header, &exact) != 0;
  // A name that would lead outside the destination, or that is nothing but
  // dots and separators, is never extracted.
  if (!PrepareEntryNames(header, entryName, entryNameWide, &useWide)) selected = false;
  if (IsVolumeLabel(header)) return true;
  if ((header.Flags() & kFileVersionedName) && !exact) selected = false;
  reader.MapHostAttributes();
  continuesInNextVolume = header.Flags() & kFileContinuesInNext;
  volumeSwitchFailed = false;
  reader.Seek(reader.nextBlockPos - static_cast<int64_t>(header.packedSize64), FileHandle::kBegin);

  EntryState entry;
  entry.skipSolid = !selected && reader.solid;
  if (selected || entry.skipSolid) {
    if (!ProcessSelectedEntry(settings, reader, entryName, entryNameWide, useWide, entry)) return false;
  }
  if (volumeSwitchFailed || !reader.IsOpen()) return false;
  if (!entry.extractFile) reader.SkipToNextBlock();
  return true;
}

bool Extractor::ProcessSelectedEntry(ExtractionSettings& settings, ArchiveReader& reader, const char* entryName,
                                     const WideChar* entryNameWide, bool useWide, EntryState& entry) {
  FileHeader& header = reader.fileHeader;
  if (!ReportFileProgress(entryName, entry.skipSolid)) return false;
  if ((header.Flags() & kFileEncrypted) && !password[0] && !AskPassword(entryName, password)) {
    LogErrorLine(nullptr);
    LogError(LoadMessageText(kTextWrongPassword), entryName);
    passwordDeclined = true;
    return false;
  }
  BuildDestinationNames(settings, entryName, entryNameWide, useWide);
  entry.extractFile = !entry.skipSolid && !(header.Flags() & kFileContinuedFromPrevious);
  if (!IsSupportedMethod(header)) {
    LogError(LoadMessageText(kTextUnknownMethod), entryName);
    entry.extractFile = false;
    SetExitCode(ExitCode::Warning);
  }
  if (header.IsDirectory()) {
    if (entry.extractFile && settings.testOnly) {
      fileCount++;
    } else if (entry.extractFile) {
      MakeFolder(settings, header);
    }
    entry.extractFile = false;  // folders have no data: the walk skips to the next block
    return true;
  }
  FileHandle output;
  if (entry.extractFile && settings.testOnly) {
    entry.discardOutput = true;  // decoded and checked, nothing written
  } else if (entry.extractFile) {
    entry.extractFile = CreateOutput(header, output);
  }
  if (!entry.extractFile && reader.solid) {
    // Decoded without output, so that the entries after it decode right.
    entry.skipSolid = true;
    entry.discardOutput = true;
    entry.extractFile = true;
  }
  if (!entry.extractFile) return true;
  if (!entry.skipSolid) {
    if (output.IsDevice()) {
      LogError(LoadMessageText(kTextOutputIsDevice), destName);
      ReportWriteError(destName);
    }
    fileCount++;
  }
  UnpackEntry(settings, reader, output, entry);
  FinishOutput(settings, header, output, entry, entryName);
  return true;
}

void Extractor::BuildDestinationNames(ExtractionSettings& settings, const char* entryName,
                                      const WideChar* entryNameWide, bool useWide) {
  CopyString(destName, settings.destinationPath, sizeof destName);
  AppendString(destName, entryName, sizeof destName);
  destNameWide[0] = 0;
  if (!useWide) return;
  if (settings.destinationPathWide[0]) {
    CopyString(destNameWide, settings.destinationPathWide, kNameBufferSize);
  } else if (settings.destinationPath[0]) {
    AnsiToWide(settings.destinationPath, destNameWide, kNameBufferSize);
  }
  const size_t used = WideLength(destNameWide);
  CopyString(destNameWide + used, entryNameWide, kNameBufferSize - used);
}

void Extractor::MakeFolder(ExtractionSettings& settings, const FileHeader& header) {
  fileCount++;
  WideChar* wide = destNameWide[0] ? destNameWide : nullptr;
  bool made = FileSystem::CreateFolder(destName, wide, header.attributes) == 0;
  bool exists = false;
  if (!made) {
    exists = FileSystem::Exists(destName, wide);
    if (exists && !FileSystem::IsFolderAttribute(FileSystem::GetAttributes(destName, wide))) {
      // A file stands where the folder goes: the user is asked whether it may go.
      CreateOutputFile(nullptr, destName, destNameWide, header.modTimeDos, header.unpackedSize64, nullptr);
      exists = false;
    }
    FileSystem::CreatePath(destName, destNameWide[0] ? destNameWide : nullptr, true);
    made = FileSystem::CreateFolder(destName, destNameWide[0] ? destNameWide : nullptr, header.attributes) == 0;
  }
  wide = destNameWide[0] ? destNameWide : nullptr;
  if (made) {
    prevExtracted = true;
  } else if (exists) {
    FileSystem::SetAttributes(destName, wide, header.attributes);
    prevExtracted = true;
  } else {
    LogError(LoadMessageText(kTextCannotCreateFolder), destName);
    SetExitCode(ExitCode::CreateFailed);
  }
  if (prevExtracted && settings.setModTime) FileSystem::SetTimesByName(destName, &header.modificationTime, nullptr, nullptr, wide);
}

bool Extractor::CreateOutput(const FileHeader& header, FileHandle& output) {
  bool userDeclined = false;
  if (CreateOutputFile(&output, destName, destNameWide, header.modTimeDos, header.unpackedSize64, &userDeclined)) {
    return true;
  }
  if (userDeclined) return false;
  ReportCreateError(destName);
  SetExitCode(ExitCode::CreateFailed);
  if (IsValidLocalName(destName)) return false;
  // A name the file system refuses: once more with the refused characters
  // replaced.
  LogError(LoadMessageText(kTextRetryingRepairedName), destName);
  SanitizeLocalName(destName);
  FileSystem::CreatePath(destName, nullptr, true);
  destNameWide[0] = 0;
  if (CreateOutputFile(&output, destName, nullptr, header.modTimeDos, header.unpackedSize64, nullptr)) return true;
  ReportCreateError(destName);
  return false;
}

void Extractor::UnpackEntry(ExtractionSettings& settings, ArchiveReader& reader, FileHandle& output,
                            EntryState& entry) {
  const FileHeader& header = reader.fileHeader;
  bytesRead = 0;
  bytesWritten = 0;
  outputCrc = 0xFFFFFFFFu;
  rawInputCrc = 0xFFFFFFFFu;
  SetDecryption((header.Flags() & kFileEncrypted) ? header.unpackVersion : 0, password,
                (header.Flags() & kFileSalt) ? header.salt : nullptr, header.unpackVersion >= 36);
  packedLeft = static_cast<int64_t>(header.packedSize64);
  AttachFiles(&reader, &output);
  discardOutput = entry.discardOutput;
  skipOutputCrc = entry.skipSolid;
  // Large files get their final size first, so the file system can place
  // them in one piece; not for sizes that the packed size cannot be trusted
  // to produce.
  if (!discardOutput && !reader.brokenHeader && header.packedSize64 * 2048 > header.unpackedSize64 &&
      (header.unpackedSize64 < 100000000 || static_cast<uint64_t>(reader.Length()) > header.packedSize64)) {
    output.ReserveSize(static_cast<int64_t>(header.unpackedSize64));
  }
  output.deleteOnAbandon = true;
  if (!(header.Flags() & kFileContinuedFromPrevious)) {
    if (header.method == kMethodStored) {
      CopyStored(static_cast<int64_t>(header.unpackedSize64));
    } else {
      decoder_.targetSize = static_cast<int64_t>(header.unpackedSize64);
      decoder_.Decode(header.unpackVersion, (header.Flags() & kFileSolid) != 0);
    }
  }
  if (reader.IsOpen()) reader.SkipToNextBlock();
}

void Extractor::FinishOutput(ExtractionSettings& settings, const FileHeader& header, FileHandle& output,
                             const EntryState& entry, const char* entryName) {
  bool broken = false;
  if (volumeSwitchFailed) {
    // The data stopped at a missing volume ("The required volume is absent"
    // is logged): the file is incomplete, not corrupt, and is deleted.
    SetExitCode(ExitCode::Warning);
    broken = true;
  } else if (!entry.skipSolid && header.dataCrc != ~outputCrc) {
    const bool encrypted = header.Flags() & kFileEncrypted;
    LogError(LoadMessageText(encrypted ? kTextEncryptedCrcFailed : kTextCrcFailed), entryName);
    broken = true;
    SetExitCode(ExitCode::BadCrc);
  }
  if (entry.discardOutput || broken) return;  // a broken output is deleted with `output`
  output.SetTimes(settings.setModTime ? &header.modificationTime : nullptr,
                  settings.setCreateTime ? &header.creationTime : nullptr,
                  settings.setAccessTime ? &header.accessTime : nullptr);
  output.Close();
  output.SetAttributesByName(header.attributes);
  prevExtracted = true;
}

}  // namespace vnk
