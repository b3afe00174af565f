// The public reading interface over the engine: each Archive owns a run (its
// password, keys, answers and files) and makes one pass of the archive
// reader or of the extraction for each call.
#include "vnk/archive.h"

#include <cstring>

#include "archive/archive_comment.h"
#include "archive/archive_reader.h"
#include "crypt/crc32.h"
#include "extract/extraction_driver.h"
#include "extract/file_system.h"
#include "platform/platform.h"
#include "support/error_reporter.h"
#include "support/file.h"
#include "support/file_access.h"
#include "support/grow_buffer.h"
#include "support/memory.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/path_names.h"
#include "support/prompts.h"
#include "support/run.h"

namespace vnk {

// Run is constructed with a reference to files, so files must stay declared before run, because
// members are initialised in declaration order. Only a successful Open sets path and open, and the
// other calls refuse to work while open is false.
struct Archive::State {
  explicit State(FrontEnd& frontEnd) : run(frontEnd, files) {}

  FileAccess files;
  Run run;
  std::string path;
  bool open = false;
};

namespace {

// FILETIME ticks from 1601 to 1970.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;

// The stored modification time in seconds since 1970; 0 when there is none.
int64_t UnixTimeOf(const TimeRecord& time) {
  uint64_t utc = 0;
  if (!time.IsSet() || !time.ToFileTime(&utc)) return 0;
  // FILETIME counts 100 ns ticks, so subtracting the 1601-to-1970 offset and dividing by 10^7
  // gives seconds. For example, kUnixEpochAsFileTime + 10,000,000 gives 1.
  return (static_cast<int64_t>(utc) - static_cast<int64_t>(kUnixEpochAsFileTime)) / 10000000;
}

ArchiveEntry EntryOf(const FileHeader& header, const char* name) {
  ArchiveEntry entry;
  entry.name = name;
  entry.size = header.unpackedSize64;
  entry.packedSize = header.packedSize64;
  entry.crc = header.dataCrc;
  entry.modified = UnixTimeOf(header.modificationTime);
  entry.isFolder = header.IsDirectory();
  entry.isSymbolicLink = IsUnixSymbolicLink(header);
  entry.isEncrypted = header.Flags() & kFileEncrypted;
  entry.isSolid = header.Flags() & kFileSolid;
  return entry;
}

// The masks as the extraction takes them, with "\" between folders.
bool AddMasks(const std::vector<std::string>& masks, NameList& list) {
  // Stops at the first mask that is too long for a name buffer or that the list refuses. Masks
  // added before that one stay in the list.
  for (const std::string& mask : masks) {
    char name[kNameBufferSize];
    if (mask.size() >= sizeof name) return false;
    CopyString(name, mask.c_str(), sizeof name);
    SlashesToBackslashes(name);
    if (!list.Add(name)) return false;
  }
  return true;
}

bool Select(const Selection& selection, ExtractionSettings& settings) {
  // When no members are given, the single mask "*" selects every entry. Each caller reports a
  // false result, including an over-long mask, as a memory error.
  return AddMasks(selection.members, settings.fileMasks) &&
         (!selection.members.empty() || settings.fileMasks.Add("*")) &&
         AddMasks(selection.excluded, settings.excludeMasks);
}

}  // namespace

Archive::Archive(FrontEnd& frontEnd) : state_(new State(frontEnd)) {
  // Open, create, read and write errors end with the system's reason.
  state_->run.explainFailures = true;
}

Archive::~Archive() = default;

// An empty password leaves run.password[0] at zero. Open takes that as no password and asks for
// one when the headers are encrypted.
void Archive::SetPassword(const std::string& password) {
  Run& run = state_->run;
  CopySecret(run.password, password.c_str(), sizeof run.password);
}

void Archive::SetOutputLimit(uint64_t bytes) { state_->run.outputLimit = bytes; }

const std::string& Archive::Path() const { return state_->path; }

ExitCode Archive::Open(const std::string& path) {
  Run& run = state_->run;
  // Once the run has ended, each public call returns the result without doing anything. Open,
  // Comment, List, Test and Extract all begin this way.
  if (run.Ended()) return run.Result();
  // The previous archive is forgotten before any check, so a failed Open leaves the object closed.
  state_->open = false;
  state_->path.clear();
  PrepareCrc32Table();
  run.ResetExitCode();
  char name[kNameBufferSize];
  // An empty path, or one that would not fit the name buffer with its terminator, is refused
  // without a message.
  if (path.empty() || path.size() >= sizeof name) return ExitCode::OpenFailed;
  CopyString(name, path.c_str(), sizeof name);
  {
    // This file only checks that the path opens and is not a device. The enclosing scope ends it
    // before any reader opens the archive.
    File file(run.files);
    if (!file.Open(name)) {
      ReportOpenError(run, name);
      return ExitCode::OpenFailed;
    }
    // An archive is read more than once: a pipe or a device cannot be one.
    if (file.IsDevice()) {
      LogError(run, run.Text(kTextUnknownFormat));
      return ExitCode::Fatal;
    }
  }
  char first[kNameBufferSize];
  // When FindFirstVolume succeeds, the name it gives replaces the given one for the rest of Open
  // and for every later call.
  if (FindFirstVolume(name, first)) CopyString(name, first, sizeof name);
  {
    // This reader only probes the main block to learn whether the headers are encrypted, so the
    // password can be asked for before anything encrypted is read. If the user declines, Open
    // returns Cancelled.
    ArchiveReader reader(run);
    if (!reader.OpenReporting(name)) return run.Ended() ? run.Result() : ExitCode::OpenFailed;
    if (!reader.ProbeMainBlock(true)) {
      if (run.Ended()) return run.Result();
      LogError(run, run.Text(kTextUnknownFormat));
      return ExitCode::Fatal;
    }
    if (reader.encryptedHeaders && !run.password[0] && !AskPassword(run, name)) return ExitCode::Cancelled;
  }
  // The first headers after the main block: with encrypted headers a wrong
  // password fails here, and the reader says so.
  ArchiveReader reader(run);
  // A fresh reader opens the archive again from the start, now with the password set.
  if (!reader.OpenReporting(name)) return run.Ended() ? run.Result() : ExitCode::OpenFailed;
  if (!reader.ProbeArchive(true)) {
    if (run.Ended()) return run.Result();
    LogError(run, run.Text(kTextUnknownFormat));
    return ExitCode::Fatal;
  }
  // ProbeArchive can succeed and still leave the reader closed; Open returns that case as BadCrc.
  if (!reader.IsOpen()) return ExitCode::BadCrc;
  state_->path = name;
  state_->open = true;
  return run.Result();
}

ExitCode Archive::Comment(std::string& text) {
  text.clear();
  Run& run = state_->run;
  if (run.Ended()) return run.Result();
  if (!state_->open) return ExitCode::Fatal;
  run.ResetExitCode();
  ArchiveReader reader(run);
  GrowBuffer<uint8_t> comment;
  // Each call opens its own reader on the stored path. When opening or LoadComment fails, text
  // stays empty and only the run's result shows why.
  if (reader.OpenChecked(state_->path.c_str(), nullptr) && LoadComment(reader, comment)) {
    text.assign(reinterpret_cast<const char*>(comment.Data()), comment.Size());
  }
  return run.Result();
}

ExitCode Archive::List(std::vector<ArchiveEntry>& entries, const Selection& selection) {
  entries.clear();
  Run& run = state_->run;
  if (run.Ended()) return run.Result();
  if (!state_->open) return ExitCode::Fatal;
  run.ResetExitCode();
  ExtractionSettings settings;
  if (!Select(selection, settings)) {
    ReportMemoryError(run);
    return run.Result();
  }
  ArchiveReader reader(run);
  if (!reader.OpenChecked(state_->path.c_str(), nullptr)) return run.Result();
  // A return of 0 from ReadNextBlock ends the walk. SkipToNextBlock runs after every block,
  // whatever its type.
  while (reader.IsOpen() && reader.ReadNextBlock() != 0) {
    if (reader.lastBlockType == kFileBlock) {
      FileHeader& header = reader.fileHeader;
      NarrowNameToAnsi(header);
      char name[kNameBufferSize];
      ShownEntryName(header, name);
      bool exact;
      if (SelectEntry(settings, header, name, &exact)) {
        // Only a part that does not continue a previous one starts a new entry. A continued part
        // is merged only when it is selected and the last entry has the same shown name; otherwise
        // it is dropped.
        if (!(header.Flags() & kFileContinuedFromPrevious)) {
          // The Unix mode (a link's file type) as extraction takes it.
          reader.MapHostAttributes();
          entries.push_back(EntryOf(header, name));
        } else if (!entries.empty() && entries.back().name == name) {
          // A later part: its packed bytes count, and the last part holds
          // the CRC of the whole entry.
          entries.back().packedSize += header.packedSize64;
          entries.back().crc = header.dataCrc;
        }
      }
    }
    reader.SkipToNextBlock();
  }
  // A volume that could not be found sets Warning on the run, and the entries read before it are
  // kept.
  if (reader.MissedVolume()) run.SetExitCode(ExitCode::Warning);
  return run.Result();
}

ExitCode Archive::Test(const Selection& selection) {
  Run& run = state_->run;
  if (run.Ended()) return run.Result();
  if (!state_->open) return ExitCode::Fatal;
  run.ResetExitCode();
  ExtractionSettings settings;
  settings.testOnly = true;
  // The extraction gets exactly one archive name, the path that Open stored.
  if (!Select(selection, settings) || !settings.archiveNames.Add(state_->path.c_str())) {
    ReportMemoryError(run);
    return run.Result();
  }
  Extractor extractor(run);
  return extractor.ExtractAll(settings);
}

ExitCode Archive::Extract(const ExtractOptions& options) {
  Run& run = state_->run;
  if (run.Ended()) return run.Result();
  if (!state_->open) return ExitCode::Fatal;
  run.ResetExitCode();
  ExtractionSettings settings;
  if (!Select(options.selection, settings) || !settings.archiveNames.Add(state_->path.c_str())) {
    ReportMemoryError(run);
    return run.Result();
  }
  // Every output name starts with the destination's full path and a
  // separator, and the run is confined to it.
  if (!options.destination.empty()) {
    char folder[kNameBufferSize];
    // The destination is made absolute. destinationPath must also have room for a separator and
    // the terminator, which is why 2 is added.
    if (!platform::NameFullPath(options.destination.c_str(), folder, sizeof folder) ||
        std::strlen(folder) + 2 > sizeof settings.destinationPath) {
      ReportCreateError(run, options.destination.c_str());
      return ExitCode::CreateFailed;
    }
    // The result of CreatePath is ignored. The attribute check that follows decides, and it also
    // refuses a file that has the folder's name.
    FileSystem::CreatePath(run.files, folder, nullptr, false);
    if (!FileSystem::IsFolderAttribute(platform::NameGetAttributes(folder, nullptr))) {
      ReportCreateError(run, folder);
      return ExitCode::CreateFailed;
    }
    CopyString(settings.destinationPath, folder, sizeof settings.destinationPath);
    // A full path that already ends in a separator, such as a root, gets none added. Otherwise the
    // separator of the platform's name rules is appended.
    if (!IsPathSeparator(static_cast<unsigned char>(*LastCharacter(folder)))) {
      AppendString(settings.destinationPath, platform::WindowsNameRules() ? "\\" : "/",
                   sizeof settings.destinationPath);
    }
  }
  // Both flags are set again on every Extract. Any Overwrite value other than Always and Never
  // leaves both of them false.
  run.overwriteAll = options.overwrite == Overwrite::Always;
  run.skipAll = options.overwrite == Overwrite::Never;
  settings.linksStayInside = options.linksStayInside;
  settings.restoreSecurity = options.restoreSecurity;
  Extractor extractor(run);
  return extractor.ExtractAll(settings);
}

}  // namespace vnk
