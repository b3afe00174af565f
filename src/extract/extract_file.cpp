// The extraction of one file block: from the file record just read to the
// reader positioned at the next block. Decides whether the entry is
// extracted, skipped, or decoded without output (to keep a solid archive's
// decoder state), builds the output name, makes folders, creates the output
// through the overwrite policy, runs the stored copy or the decoder through
// the run's data path, checks the CRC and sets times and attributes.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "archive/archive_reader.h"
#include "archive/item_source.h"
#include "extract/create_output.h"
#include "extract/extraction_driver.h"
#include "extract/file_system.h"
#include "platform/platform.h"
#include "support/error_reporter.h"
#include "support/file_access.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/output_file.h"
#include "support/path_names.h"
#include "support/prompts.h"
#include "support/run.h"
#include "support/text_encoding.h"
#include "unpack/unpacked_sink.h"

namespace vnk {

namespace {

// The output of a large file is given its size before decoding, so that the
// file system can place it in one piece. The size comes from the header,
// which nothing has checked yet: it is taken only when the packed bytes that
// are really in the archive can produce it (a stored entry its own size, a
// packed one up to this many times its size; real data seldom packs
// tighter), so a damaged or hostile header can never make the extraction
// claim more disk than the archive could fill.
constexpr uint64_t kReservationPackingRatio = 16;

// Volume labels of old archives carry no data and are never extracted.
bool IsVolumeLabel(const FileHeader& header) { return header.hostSystem <= 2 && (header.attributes & 0x08); }

bool IsSupportedMethod(const FileHeader& header) {
  return header.method == kMethodStored || IsDecodableVersion(header.unpackVersion);
}

// The entry's name as messages show it and as the output is named: the wide
// name when it converts cleanly, else the narrow name (already in the ANSI
// code page, NarrowNameToAnsi); both made safe to append to the
// destination. False when nothing of the name may be used.
bool PrepareEntryNames(FileHeader& header, char* entryName, WideChar* entryNameWide, bool* useWide) {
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

// The most the entry's packed bytes in this volume can unpack to, counting
// only the bytes the file really holds from the data's start on.
uint64_t ProducibleSize(ArchiveReader& reader, const FileHeader& header) {
  const int64_t dataStart = reader.nextBlockPos - static_cast<int64_t>(header.packedSize64);
  const int64_t inFile = reader.Length() - dataStart;
  const uint64_t present = inFile <= 0 ? 0 : std::min(header.packedSize64, static_cast<uint64_t>(inFile));
  if (header.method == kMethodStored) return present;
  return present > UINT64_MAX / kReservationPackingRatio ? UINT64_MAX : present * kReservationPackingRatio;
}

// An entry the masks select but whose name cannot be used is not passed over
// in silence.
void ReportUnusableName(Run& run, const FileHeader& header, const char* entryName) {
  const char* shown = entryName[0] ? entryName : "???";
  LogError(run, run.Text(header.IsDirectory() ? kTextCannotCreateFolder : kTextCannotCreate), ArchivedName{shown});
  run.SetExitCode(ExitCode::CreateFailed);
}

}  // namespace

bool Extractor::ExtractFileBlock(ExtractionSettings& settings, ArchiveReader& reader) {
  FileHeader& header = reader.fileHeader;
  char entryName[kNameBufferSize];
  WideChar entryNameWide[kNameBufferSize];
  bool useWide = false;
  bool exact = false;
  NarrowNameToAnsi(header);
  char shownName[kNameBufferSize];
  ShownEntryName(header, shownName);
  bool selected = SelectEntry(settings, header, shownName, &exact) != 0;
  // A name too long for the buffers, one that would lead outside the
  // destination, or one that is nothing but dots and separators (or nothing
  // at all, once an invalid byte has cut it) is never extracted; when the
  // masks want the entry, that is said.
  const bool usable = PrepareEntryNames(header, entryName, entryNameWide, &useWide) && EntryNameFits(header);
  if (IsVolumeLabel(header)) return true;
  if (!usable) {
    bool ignored;
    if (MatchEntry(settings, shownName, &ignored)) ReportUnusableName(run_, header, entryName);
    selected = false;
  }
  if ((header.Flags() & kFileVersionedName) && !exact) selected = false;
  reader.MapHostAttributes();
  volumeMissing_ = false;
  if (!reader.Seek(reader.nextBlockPos - static_cast<int64_t>(header.packedSize64), File::kBegin)) return false;

  EntryState entry;
  entry.skipSolid = !selected && reader.solid;
  if (selected || entry.skipSolid) {
    if (!ProcessSelectedEntry(settings, reader, entryName, entryNameWide, useWide, entry)) return false;
  }
  if (volumeMissing_) walkEndedEarly = true;
  if (volumeMissing_ || !reader.IsOpen() || run_.Ended()) return false;
  if (!entry.extractFile) reader.SkipToNextBlock();
  return !run_.Ended();
}

bool Extractor::ProcessSelectedEntry(ExtractionSettings& settings, ArchiveReader& reader, const char* entryName,
                                     const WideChar* entryNameWide, bool useWide, EntryState& entry) {
  FileHeader& header = reader.fileHeader;
  const FileAction action = entry.skipSolid        ? FileAction::Skipping
                            : settings.testOnly ? FileAction::Testing
                                                : FileAction::Extracting;
  if (!ReportFileProgress(run_, entryName, action)) return false;
  if ((header.Flags() & kFileEncrypted) && !run_.password[0] && !AskPassword(run_, entryName)) {
    LogErrorLine(run_, nullptr);
    LogError(run_, run_.Text(kTextWrongPassword), ArchivedName{entryName});
    passwordDeclined = true;
    return false;
  }
  BuildDestinationNames(settings, entryName, entryNameWide, useWide);
  entry.extractFile = !entry.skipSolid && !(header.Flags() & kFileContinuedFromPrevious);
  if (!IsSupportedMethod(header)) {
    LogError(run_, run_.Text(kTextUnknownMethod), ArchivedName{entryName});
    entry.extractFile = false;
    run_.SetExitCode(ExitCode::Warning);
  }
  const bool writesNoFile = settings.testOnly || settings.toStandardOutput;
  if (header.IsDirectory()) {
    if (entry.extractFile && writesNoFile) {
      fileCount++;
    } else if (entry.extractFile) {
      MakeFolder(settings, reader, header);
    }
    entry.extractFile = false;  // folders have no data: the walk skips to the next block
    return true;
  }
  if (entry.extractFile && !writesNoFile && IsUnixSymbolicLink(header) && platform::KeepsUnixMetadata()) {
    fileCount++;
    ExtractLink(reader, entry, entryName);
    return true;
  }
  OutputFile outputFile(run_);
  if (entry.extractFile && (settings.testOnly || (settings.toStandardOutput && IsUnixSymbolicLink(header)))) {
    entry.discardOutput = true;  // decoded and checked, nothing written (a link's target is no file's data)
  } else if (entry.extractFile && settings.toStandardOutput) {
    entry.toStandardOutput = true;
  } else if (entry.extractFile) {
    entry.extractFile = CreateOutput(reader, header, outputFile);
    if (run_.Ended()) return false;
  }
  if (!entry.extractFile && reader.solid) {
    // Decoded without output, so that the entries after it decode right.
    entry.skipSolid = true;
    entry.discardOutput = true;
    entry.extractFile = true;
  }
  if (!entry.extractFile) return true;
  // The output is a new file (OutputFile::CreateStaged), never a device or a
  // pipe that had the name: those are refused when it is created.
  if (!entry.skipSolid) fileCount++;
  const EntryData data = UnpackEntry(reader, &outputFile, entry);
  if (run_.Ended()) return false;  // the output is abandoned with `outputFile`
  FinishOutput(settings, header, outputFile, entry, data, entryName);
  return !run_.Ended();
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

void Extractor::MakeFolder(ExtractionSettings& settings, ArchiveReader& reader, const FileHeader& header) {
  fileCount++;
  WideChar* wide = destNameWide[0] ? destNameWide : nullptr;
  FileAccess& files = run_.files;
  // The folder's own attributes wait for the end of the run
  // (ApplyFolderDetails): a read-only folder would refuse its contents.
  bool made = FileSystem::CreateFolder(files, destName, wide, 0) == 0;
  bool exists = false;
  if (!made) {
    exists = FileSystem::Exists(destName, wide);
    if (exists && !FileSystem::IsFolderAttribute(FileSystem::GetAttributes(destName, wide))) {
      // A file stands where the folder goes: the user is asked whether it may
      // go, unless it is one of the archive's own files, which never goes.
      if (!reader.IsArchiveFile(archiveName, destName, wide)) {
        CreateOutputFile(run_, nullptr, destName, destNameWide, header.modTimeDos, header.unpackedSize64, nullptr);
        if (run_.Ended()) return;
      }
      exists = false;
    }
    FileSystem::CreatePath(files, destName, destNameWide[0] ? destNameWide : nullptr, true);
    made = FileSystem::CreateFolder(files, destName, destNameWide[0] ? destNameWide : nullptr, 0) == 0;
  }
  wide = destNameWide[0] ? destNameWide : nullptr;
  // A folder that is already there takes this entry's contents as a new one
  // does: writable for the run (a read-only one from an earlier run would
  // refuse them), its attributes set at the end.
  if (exists && (platform::NameGetAttributes(destName, wide) & platform::kAttributeReadOnly)) {
    run_.files.SetAttributes(destName, wide, 0);
  }
  if (made || exists) {
    pendingLinks_.Cancel(destName, wide);
    FolderDetails details{header.attributes, HasUsableUnixMode(header) ? header.unixMode : 0, TimeRecord()};
    if (settings.setModTime) details.modified = header.modificationTime;
    if (!pendingFolders_.Add(destName, wide) || !pendingFolderDetails_.Push(details)) {
      ReportMemoryError(run_);
      return;
    }
    prevExtracted = true;
  } else {
    LogError(run_, run_.Text(kTextCannotCreateFolder), ArchivedName{destName});
    run_.SetExitCode(ExitCode::CreateFailed);
  }
}

void Extractor::ApplyFolderDetails() {
  pendingFolders_.Rewind();
  char name[kNameBufferSize];
  WideChar wideName[kNameBufferSize];
  for (size_t i = 0; pendingFolders_.Next(name, sizeof name, wideName, kNameBufferSize); i++) {
    const FolderDetails& details = pendingFolderDetails_[i];
    const WideChar* wide = wideName[0] ? wideName : nullptr;
    if (!details.unixMode || !run_.files.SetUnixMode(name, wide, details.unixMode)) {
      run_.files.SetAttributes(name, wide, details.attributes);
    }
    if (details.modified.IsSet()) FileSystem::SetTimesByName(run_.files, name, &details.modified, nullptr, nullptr, wide);
  }
  pendingFolders_.Clear();
  pendingFolderDetails_.Clear();
}

// A link's target is read into memory; the link itself is made at the end
// of the run (PendingLinks).
void Extractor::ExtractLink(ArchiveReader& reader, EntryState& entry, const char* entryName) {
  const FileHeader& header = reader.fileHeader;
  const WideChar* wide = destNameWide[0] ? destNameWide : nullptr;
  if (reader.IsArchiveFile(archiveName, destName, wide)) {
    ReportCreateRefused(run_, destName, kTextIsArchiveBeingRead);
    run_.SetExitCode(ExitCode::CreateFailed);
    return;
  }
  GrowBuffer<uint8_t> target;
  entry.extractFile = true;
  const EntryData data = UnpackEntry(reader, nullptr, entry, &target);
  if (run_.Ended()) return;
  if (data.volumeMissing) {
    run_.SetExitCode(ExitCode::Warning);
    return;
  }
  if (header.dataCrc != data.crc) {
    const bool encrypted = header.Flags() & kFileEncrypted;
    LogError(run_, run_.Text(encrypted ? kTextEncryptedCrcFailed : kTextCrcFailed), ArchivedName{entryName});
    run_.SetExitCode(ExitCode::BadCrc);
    return;
  }
  if (target.Size() != header.unpackedSize64 || target.Size() > kMaxLinkTarget ||
      std::memchr(target.Data(), 0, target.Size())) {
    ReportCreateRefused(run_, destName, kTextUnusableLinkTarget);
    run_.SetExitCode(ExitCode::CreateFailed);
    return;
  }
  if (!target.Push(0) ||
      !pendingLinks_.Add(destName, wide, reinterpret_cast<const char*>(target.Data()), header.modificationTime)) {
    ReportMemoryError(run_);
  }
}

bool Extractor::CreateOutput(ArchiveReader& reader, const FileHeader& header, OutputFile& outputFile) {
  bool userDeclined = false;
  if (CreateOutputFile(run_, &outputFile, destName, destNameWide, header.modTimeDos, header.unpackedSize64,
                       &userDeclined)) {
    return KeepOffArchiveFiles(reader, outputFile);
  }
  if (userDeclined || run_.Ended()) return false;
  if (IsValidLocalName(destName)) {
    ReportCreateError(run_, destName);
    run_.SetExitCode(ExitCode::CreateFailed);
    return false;
  }
  // A name the file system refuses (Windows rules): once more with the
  // refused characters replaced. Written under the repaired name, the file is
  // there: one warning says under which name, not an error that it could not
  // be created.
  char refused[kNameBufferSize];
  CopyString(refused, destName, sizeof refused);
  SanitizeLocalName(destName);
  FileSystem::CreatePath(run_.files, destName, nullptr, true);
  destNameWide[0] = 0;
  if (CreateOutputFile(run_, &outputFile, destName, nullptr, header.modTimeDos, header.unpackedSize64, nullptr)) {
    LogError(run_, run_.Text(kTextRenamedFile), ArchivedName{refused}, ArchivedName{destName});
    run_.SetExitCode(ExitCode::Warning);
    return KeepOffArchiveFiles(reader, outputFile);
  }
  if (run_.Ended()) return false;
  run_.SetExitCode(ExitCode::CreateFailed);
  ReportCreateError(run_, refused);
  return false;
}

// An entry may be named like the archive being read or one of its volumes
// (and the user may rename a file to such a name): that file is never
// replaced, or the archive would be lost, or read back as an entry's data.
bool Extractor::KeepOffArchiveFiles(ArchiveReader& reader, OutputFile& outputFile) {
  if (!reader.IsArchiveFile(archiveName, destName, destNameWide[0] ? destNameWide : nullptr)) return true;
  outputFile.Abandon();
  ReportCreateRefused(run_, destName, kTextIsArchiveBeingRead);
  run_.SetExitCode(ExitCode::CreateFailed);
  return false;
}

Extractor::EntryData Extractor::UnpackEntry(ArchiveReader& reader, OutputFile* outputFile, EntryState& entry,
                                            GrowBuffer<uint8_t>* memory) {
  const FileHeader& header = reader.fileHeader;
  ItemSource source(reader, header);
  UnpackedSink sink(run_);
  const bool toFile = !memory && !entry.discardOutput && !entry.toStandardOutput;
  if (memory) {
    sink.ToBuffer(*memory, kMaxLinkTarget + 1);
  } else if (entry.toStandardOutput) {
    sink.ToStandardOutput();
  } else if (toFile) {
    sink.ToFile(*outputFile);
  }
  if (entry.skipSolid) sink.SkipCrc();
  entry.reserved = toFile && !reader.brokenHeader && header.unpackedSize64 > 0 &&
                   header.unpackedSize64 <= ProducibleSize(reader, header);
  if (entry.reserved && !outputFile->Reserve(static_cast<int64_t>(header.unpackedSize64))) return {};
  // Runs of zeros become holes where the file system keeps them for free.
  if (toFile) outputFile->skipZeroBlocks = platform::SparseByDefault();
  if (!(header.Flags() & kFileContinuedFromPrevious)) {
    if (header.method == kMethodStored) {
      if (!CopyStored(source, sink, static_cast<int64_t>(header.unpackedSize64))) ReportMemoryError(run_);
    } else {
      decoder_.Decode(source, sink, header.unpackVersion, (header.Flags() & kFileSolid) != 0,
                      static_cast<int64_t>(header.unpackedSize64));
      if (decoder_.OutOfMemory()) ReportMemoryError(run_);
    }
  }
  if (reader.IsOpen()) reader.SkipToNextBlock();
  volumeMissing_ = source.VolumeMissing();
  return {sink.Crc(), source.VolumeMissing()};
}

void Extractor::FinishOutput(ExtractionSettings& settings, const FileHeader& header, OutputFile& outputFile,
                             const EntryState& entry, const EntryData& data, const char* entryName) {
  bool broken = false;
  if (data.volumeMissing) {
    // The data stopped at a missing volume ("The required volume is absent"
    // is logged): the file is incomplete, not corrupt, and is deleted.
    run_.SetExitCode(ExitCode::Warning);
    broken = true;
  } else if (!entry.skipSolid && header.dataCrc != data.crc) {
    const bool encrypted = header.Flags() & kFileEncrypted;
    LogError(run_, run_.Text(encrypted ? kTextEncryptedCrcFailed : kTextCrcFailed), ArchivedName{entryName});
    broken = true;
    run_.SetExitCode(ExitCode::BadCrc);
  }
  // A broken output is abandoned with `outputFile`; what went to standard
  // output is gone, and the line above says it was damaged.
  if (entry.discardOutput || entry.toStandardOutput || broken) return;
  // Data that stopped short of a reserved size leaves no tail of zeros, and
  // data that ends in a hole still has its whole size.
  if (entry.reserved || outputFile.EndsInHole()) outputFile.Truncate();
  // Unix permissions where the system keeps them; otherwise the attributes
  // below (which the module derives from the entry's kind).
  const bool moded = HasUsableUnixMode(header) && outputFile.SetUnixMode(header.unixMode);
  outputFile.SetTimes(settings.setModTime ? &header.modificationTime : nullptr,
                      settings.setCreateTime ? &header.creationTime : nullptr,
                      settings.setAccessTime ? &header.accessTime : nullptr);
  // Only now, complete and checked, does the file take its name, replacing
  // the file that had it.
  if (!outputFile.Commit()) {
    if (run_.Ended()) return;
    ReportCreateError(run_, destName);
    run_.SetExitCode(ExitCode::CreateFailed);
    return;
  }
  if (!moded) run_.files.SetAttributes(outputFile.Name(), outputFile.WideName(), header.attributes);
  // The last entry of a name wins: a link entry before this file is not made.
  pendingLinks_.Cancel(destName, destNameWide[0] ? destNameWide : nullptr);
  prevExtracted = true;
}

}  // namespace vnk
