// A file the run writes: an extracted file (created in stages, so that a file
// already there survives until the new one is complete) or a named stream
// (created in place: no temporary name can stand for a stream). A write that
// fails asks the user whether to retry; without a retry the write error ends
// the run. A file that is not committed is abandoned: closed and deleted,
// when its owner lets go of it or when the run closes all its files.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/strings.h"
#include "support/file.h"

namespace vnk {

class Run;

class OutputFile {
 public:
  explicit OutputFile(Run& run);
  ~OutputFile() { Abandon(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file `name` in stages: the data goes to a new file under a
  // temporary name in the same folder ("__vnk_" and a number: no archived
  // entry is ever extracted under such a name), which takes `name` only at
  // Commit. `name` and `wideName` are what messages show. False when the
  // system would not take a file under `name` (a refused name, a folder or a
  // device there) or the temporary file cannot be made.
  bool CreateStaged(const char* name, const WideChar* wideName = nullptr);
  // Creates (or replaces) the file `name` itself.
  bool CreateInPlace(const char* name, const WideChar* wideName = nullptr);

  // Writes all of `buffer`. False once the run has ended: a write error
  // the user did not retry ends it (WriteFailed).
  [[nodiscard]] bool Write(const void* buffer, size_t count);
  // Gives the file its size before it is written, so that the file system
  // can place it in one piece; the position goes back to the start.
  // False when a seek failed, which ends the run.
  [[nodiscard]] bool Reserve(int64_t size);
  // The file ends at the current position.
  bool Truncate() { return file_.Truncate(); }
  bool SetTimes(const TimeRecord* modification, const TimeRecord* creation, const TimeRecord* access) {
    return file_.SetTimes(modification, creation, access);
  }
  bool SetUnixMode(uint32_t mode) { return file_.SetUnixMode(mode); }

  // A file of the program's own (a launcher, a shortcut) rather than one of
  // the archive's: a failed write, seek or close returns false without a
  // question, a line or the run's end.
  bool reportFailures = true;

  // Write passes over whole blocks of zeros by moving on instead: they
  // become holes where the system keeps sparse files for free.
  bool skipZeroBlocks = false;
  // Whether the last bytes written were zeros that were skipped: the file
  // then ends only where Truncate puts its end.
  bool EndsInHole() const { return endsInHole_; }

  // Closes the file and keeps it: a staged file moves over its name in one
  // step, replacing the file there (whose read-only, hidden and system
  // attributes are cleared for the move, and come back if it fails). False
  // when it cannot take the name (the temporary file is then deleted, and
  // the platform's last-error value says why), or when the close failed,
  // which ends the run.
  [[nodiscard]] bool Commit();
  // Closes and deletes a file that was not committed; a staged file is
  // deleted under its temporary name, so the file that has the real name is
  // untouched.
  void Abandon();

  bool IsOpen() const { return file_.IsOpen(); }
  bool IsStaged() const { return stagedName_[0] != 0; }
  // Closes a staged file and keeps it staged, for a writer that must be
  // given a name (the shell saves its links by name): the writer writes
  // under StagedName(), and Commit then moves what it left there.
  bool CloseStaged() { return IsStaged() && file_.Close(); }
  const char* StagedName() const { return stagedName_; }
  const char* Name() const { return name_; }
  const WideChar* WideName() const { return wideName_[0] ? wideName_ : nullptr; }

 private:
  friend class OpenFiles;

  bool TakeNames(const char* name, const WideChar* wideName);
  bool CreateTemporaryBeside();
  void DeleteStaged();
  bool WritePiece(const uint8_t* data, uint32_t count);
  bool WriteSkippingZeros(const uint8_t* data, size_t count);
  bool SeekOrEnd(int64_t offset, File::SeekOrigin origin);

  Run& run_;
  File file_;
  bool endsInHole_ = false;
  char name_[kNameBufferSize] = {};
  WideChar wideName_[kNameBufferSize] = {};
  // The temporary name of a staged file until Commit; empty otherwise.
  char stagedName_[kNameBufferSize] = {};
  WideChar stagedWideName_[kNameBufferSize] = {};
  // The run's list of open output files.
  OutputFile* nextOpen_ = nullptr;
  OutputFile* previousOpen_ = nullptr;
  bool entered_ = false;
};

}  // namespace vnk
