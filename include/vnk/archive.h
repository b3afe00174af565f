// Reading VNK archives and self-extractors: open one, read its comment, list
// its entries, test them, extract them.
//
//   #include <vnk/archive.h>
//
//   MyFrontEnd frontEnd;             // implements vnk::FrontEnd
//   vnk::Archive archive(frontEnd);
//   vnk::ExtractOptions options;
//   options.destination = "out";
//   if (archive.Open("setup.exe") == vnk::ExitCode::Ok) result = archive.Extract(options);
//
// Everything the engine has to say goes to the front end: log lines, the
// line of each file, progress, and the questions (a password, the next
// volume, whether to replace a file, whether to retry a failed write). A
// program that must not ask gives the password beforehand and an overwrite
// policy, and answers the remaining questions with "no" or Cancel.
//
// Results. Each call returns an ExitCode: Ok, Warning (something was
// skipped; the pass went on), or an error code. A terminating error (out of
// memory, a failed read, write or seek, a cancel) ends the Archive's run:
// the call returns that code, files being written are deleted, and every
// later call returns the same code at once. Other errors are the pass's
// own: the next call starts afresh.
//
// Names and paths are in the system's narrow encoding: UTF-8 on Linux, the
// ANSI code page on Windows. Entry names use the archive's separator, "\".
//
// An Archive is used from one thread at a time; separate Archives may be
// used from separate threads.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vnk/exit_code.h"
#include "vnk/front_end.h"

namespace vnk {

// One entry of an archive, as List gives it.
struct ArchiveEntry {
  std::string name;         // the stored path, folders separated by "\"
  uint64_t size = 0;        // unpacked bytes
  uint64_t packedSize = 0;  // packed bytes, of every volume the entry spans
  uint32_t crc = 0;         // CRC-32 of the unpacked bytes
  int64_t modified = 0;     // seconds since 1970-01-01 00:00 UTC; 0 when not stored
  bool isFolder = false;
  bool isSymbolicLink = false;  // stored from Unix; its data is the path it points to
  bool isEncrypted = false;
  bool isSolid = false;         // decoding it needs the entries before it
};

// Which entries a pass takes: those matching one of `members` (every entry
// when it is empty) and none of `excluded`. A mask is a stored path with the
// wildcards * and ?; a mask naming a folder takes everything in it.
struct Selection {
  std::vector<std::string> members;
  std::vector<std::string> excluded;
};

// What happens to a file that is already at an entry's place.
enum class Overwrite {
  Ask,     // FrontEnd::ShowReplacePrompt decides
  Always,  // replaced
  Never,   // kept
};

struct ExtractOptions {
  // The folder the entries go into, made when it is missing; empty: the
  // current folder. Nothing is ever written outside it.
  std::string destination;
  Selection selection;
  Overwrite overwrite = Overwrite::Ask;
  // Symbolic links are made as stored (as tar makes them); with this, a link
  // that points outside the destination is refused with a warning.
  bool linksStayInside = false;
  // Windows: restore the NTFS security data the archive holds.
  bool restoreSecurity = false;
};

class Archive {
 public:
  // A reader that reports to `frontEnd`, which must outlive it.
  explicit Archive(FrontEnd& frontEnd);
  // Wipes the password and the keys derived from it.
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // The password of encrypted entries and headers. Without one, the front
  // end is asked when one is needed (ShowPasswordPrompt); an empty answer
  // or Cancel skips the encrypted entries.
  void SetPassword(const std::string& password);

  // At most `bytes` unpacked bytes over every later pass (0, the default:
  // no limit); a pass that reaches the limit is cancelled (Cancelled), as a
  // guard against archives that unpack to far more than they take.
  void SetOutputLimit(uint64_t bytes);

  // Opens the archive or self-extractor at `path`; a later volume of a
  // multi-volume archive opens the archive from its first volume when that
  // is there. With encrypted headers the password is needed here (set or
  // asked). Results: Ok; OpenFailed (no such file, or not readable); Fatal
  // (not an archive, or a pipe or device, which cannot be read twice);
  // BadCrc (damaged headers, or a wrong password for encrypted headers);
  // Cancelled (the password was not given).
  ExitCode Open(const std::string& path);

  // The path the archive was opened from: its first volume.
  const std::string& Path() const;

  // The archive comment (a self-extractor's script) as stored, 8-bit text;
  // empty without one. Call after Open.
  ExitCode Comment(std::string& text);

  // Every entry `selection` takes, in the archive's order; an entry split
  // across volumes is listed once. Nothing is decoded. A missing volume is
  // asked for (FrontEnd::AskNextVolume); without it the list ends there
  // with Warning.
  ExitCode List(std::vector<ArchiveEntry>& entries, const Selection& selection = Selection());

  // Decodes every entry `selection` takes and checks it against its CRC,
  // writing nothing. Results: Ok; BadCrc (an entry is damaged, or its
  // password is wrong); Warning (an entry could not be decoded: no password,
  // an unknown method, a missing volume).
  ExitCode Test(const Selection& selection = Selection());

  // Extracts what `options.selection` takes into `options.destination`,
  // with the stored paths, times and attributes (on Linux the permission
  // bits of entries stored from Unix, less the umask). A file is written
  // under a temporary name beside its place and takes its name only once
  // complete and checked, so a failed pass leaves no half-written file and
  // an existing file as it was. Results as Test's, and CreateFailed (a
  // file or folder could not be made), WriteFailed (a write failed and was
  // not retried), Cancelled (FrontEnd's answer, or the output limit).
  ExitCode Extract(const ExtractOptions& options);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vnk
