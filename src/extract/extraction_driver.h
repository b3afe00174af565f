// The extraction driver: one run over the archives named in the settings,
// block by block, handing each file block to the extraction of one file and
// the service blocks after it to the restore of security data and streams.
#pragma once
#include <cstdint>

#include "base/strings.h"
#include "extract/symbolic_links.h"
#include "support/grow_buffer.h"
#include "support/name_list.h"
#include "support/exit_code.h"
#include "support/time_record.h"
#include "unpack/lz_decoder.h"

namespace vnk {

class ArchiveReader;
class OutputFile;
class Run;
struct FileHeader;

struct ExtractionSettings {
  char command = 'X';    // extract with the stored paths
  NameList fileMasks;    // entries to extract
  NameList excludeMasks; // entries never extracted, whatever fileMasks say
  // How many entries each of fileMasks selected, in its order (filled by
  // the run when it is given as many zeros as there are masks).
  GrowBuffer<uint32_t> maskMatches;
  NameList archiveNames; // archives to extract, in order
  char destinationPath[kNameBufferSize] = {};  // prefix of every output name
  WideChar destinationPathWide[kNameBufferSize] = {};
  bool restoreSecurity = true;
  bool setModTime = true;
  bool setCreateTime = false;
  bool setAccessTime = false;
  // Decode and check every entry, write nothing (vnkx -t).
  bool testOnly = false;
  // Symbolic links only where what they point to stays inside the
  // destination (vnkx --secure-links); otherwise as stored.
  bool linksStayInside = false;
  // Where NTFS data has no place, it is said once per run.
  bool securitySkipNoticed = false;
  bool streamsRefusedNoticed = false;

};

// One extraction over the archives named in the settings: the state carried
// from block to block and from file to file, and the decoder whose window
// survives from file to file, so solid archives decode across files. Each
// entry's data goes through a data path of its own (an ItemSource and an
// UnpackedSink), which lets go of the archive and the output file when the
// entry ends.
class Extractor {
 public:
  explicit Extractor(Run& run) : run_(run) {}
  Extractor(const Extractor&) = delete;
  Extractor& operator=(const Extractor&) = delete;

  // Extracts (or tests) every selected entry. Returns the run's result:
  // the exit code that stands, or a terminating error's code once it ended
  // the run (Run::Ended); the files of the run are closed and an output
  // that was being written is deleted by then.
  ExitCode ExtractAll(ExtractionSettings& settings);

  int32_t fileCount = 0;  // files written and folders made in the run
  char archiveName[kNameBufferSize] = {};
  WideChar archiveNameWide[kNameBufferSize] = {};
  bool prevExtracted = false;
  bool signatureSeen = false;
  char destName[kNameBufferSize] = {};
  WideChar destNameWide[kNameBufferSize] = {};
  bool passwordDeclined = false;

 private:
  // What one file block's extraction decided.
  struct EntryState {
    bool skipSolid = false;      // decoded without output and CRC check
    bool extractFile = false;    // the entry's data is processed
    bool discardOutput = false;  // decoded without writing
    bool reserved = false;       // the output was given its size first
  };
  // What an entry's data path found.
  struct EntryData {
    uint32_t crc = 0;            // the finished CRC-32 of the output
    bool volumeMissing = false;  // the data stopped at a missing volume
  };

  void ExtractOneArchive(ExtractionSettings& settings);
  bool ProcessBlock(ExtractionSettings& settings, ArchiveReader& reader, int32_t headerSize);
  bool ExtractFileBlock(ExtractionSettings& settings, ArchiveReader& reader);
  bool ProcessSelectedEntry(ExtractionSettings& settings, ArchiveReader& reader, const char* entryName,
                            const WideChar* entryNameWide, bool useWide, EntryState& entry);
  void BuildDestinationNames(ExtractionSettings& settings, const char* entryName, const WideChar* entryNameWide,
                             bool useWide);
  void MakeFolder(ExtractionSettings& settings, ArchiveReader& reader, const FileHeader& header);
  // Gives the folders made or met in the run their archived attributes (or
  // Unix permissions) and times, now that everything inside them has been
  // written: a read-only folder would refuse its contents, and every file
  // made in a folder changes its time.
  void ApplyFolderDetails();
  void ExtractLink(ArchiveReader& reader, EntryState& entry, const char* entryName);
  bool CreateOutput(ArchiveReader& reader, const FileHeader& header, OutputFile& outputFile);
  bool KeepOffArchiveFiles(ArchiveReader& reader, OutputFile& outputFile);
  // Runs the entry's data through a data path of its own: to `outputFile`,
  // or with `memory` there (at most kMaxLinkTarget + 1 bytes), or nowhere.
  EntryData UnpackEntry(ArchiveReader& reader, OutputFile* outputFile, EntryState& entry,
                        GrowBuffer<uint8_t>* memory = nullptr);
  void FinishOutput(ExtractionSettings& settings, const FileHeader& header, OutputFile& outputFile,
                    const EntryState& entry, const EntryData& data, const char* entryName);

  // What a folder gets at the end of the run.
  struct FolderDetails {
    uint32_t attributes;
    uint32_t unixMode;  // 0: none usable
    TimeRecord modified;  // unset: the time stays
  };

  Run& run_;
  LzDecoder decoder_;
  // The volumes the walk has met so far in this archive: a signature seen
  // in one volume does not end the walk in the next.
  uint32_t volumesSeen_ = 0;
  // The last entry's data stopped at a missing volume: the walk ends.
  bool volumeMissing_ = false;
  // Folders whose attributes and times wait for the end of the run.
  NameList pendingFolders_;
  GrowBuffer<FolderDetails> pendingFolderDetails_;
  // Symbolic links, made after every file of the run.
  PendingLinks pendingLinks_;
};

// Converts the entry's narrow name to the ANSI code page in place: from the
// OEM code page, except on POSIX for an entry archived on Unix, whose name
// bytes are the host's own and stand as they are.
void NarrowNameToAnsi(FileHeader& header);
// The entry's name as it is shown and matched against masks (`name`,
// kNameBufferSize bytes): its Unicode name in the ANSI code page when that
// converts cleanly, else its narrow name (after NarrowNameToAnsi).
void ShownEntryName(const FileHeader& header, char* name);

// The number (from 1) of the first mask that selects the entry `name` (its
// shown name), 0 when none, when an exclusion mask matches it, or when its
// names do not fit the name buffers; `exact` tells whether that mask equals
// the name.
int SelectEntry(ExtractionSettings& settings, const FileHeader& header, const char* name, bool* exact);
// The same, by the masks alone.
int MatchEntry(ExtractionSettings& settings, const char* name, bool* exact);
// Whether the entry's names leave room for a terminator in the 1,024-unit
// name buffers (a narrow name was cut to 1,023 characters when it was read).
bool EntryNameFits(const FileHeader& header);

}  // namespace vnk
