// The file object. Every read and write of file contents goes
// through it; it reports failures with the file's name through the error
// reporter, asks the user whether to retry a failed write, works
// with 64-bit positions, and registers every open file in a process-wide
// table so that a terminating error can close them all and delete output
// files that were still being written.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/strings.h"
#include "platform/platform.h"

namespace vnk {

struct TimeRecord;

class FileHandle {
 public:
  enum SeekOrigin { kBegin = 0, kCurrent = 1, kEnd = 2 };
  static constexpr int kOpenFilesSlots = 256;

  FileHandle() = default;
  // A created file still open is abandoned: deleted, or only closed when
  // deleteOnAbandon is clear; an opened file is closed.
  virtual ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Names: a narrow name (may be null when a wide one is given) and an
  // optional wide name, by the dual-name rule. A name that does not fit the
  // 1,024-unit buffers is refused (the result is false): a stored name that
  // was cut could later delete another file.
  bool Open(const char* name, const WideChar* wideName = nullptr, bool forUpdate = false, bool shareWriteNow = false);
  bool OpenReporting(const char* name, const WideChar* wideName = nullptr);
  bool Create(const char* name, const WideChar* wideName = nullptr);
  bool CreateReporting(const char* name, const WideChar* wideName = nullptr);
  // Creates the file `name` in stages, so that a file already there survives
  // until the new one is complete: the data goes to a new file under a
  // temporary name in the same folder ("__vnk_" and a number: no archived
  // entry is ever extracted under such a name), which takes `name` only at
  // Commit. Abandoning the object deletes the temporary file. `name` and
  // `wideName` are what messages show. False when the system would not take
  // a file under `name` (a refused name, a folder or a device there) or the
  // temporary file cannot be made.
  bool CreateStaged(const char* name, const WideChar* wideName = nullptr);
  // Closes a staged file and moves it over its name in one step, replacing
  // the file there (whose read-only, hidden and system attributes are cleared
  // for the move, and come back if it fails). False when it cannot take the
  // name: the temporary file is then deleted. A file that was not staged is
  // only closed.
  bool Commit();
  bool IsStaged() const { return stagedName_[0] != 0; }
  // The temporary name of a staged file, for a writer that must be given a
  // name (the shell saves its links by name): the object is closed first and
  // then committed, which moves whatever the writer left there.
  const char* StagedName() const { return stagedName_; }
  bool Close();
  bool CloseAndDelete();

  // Reads through a buffer from now on: block headers and the data of small
  // entries come out of one large read of the system, and moving within
  // what was read costs no call. Reads of a quarter of the buffer or more go
  // straight to the caller's buffer, so large data is not copied twice. For
  // files that are only read (archives); writing and truncating still work.
  void EnableReadAhead() { readAheadOn_ = true; }
  static constexpr int32_t kReadAheadSize = 65536;

  // Bytes read, 0 at the end of the file, -1 on failure with reporting off.
  int32_t Read(void* buffer, int32_t count);
  uint8_t ReadByte();
  void Write(const void* buffer, size_t count);

  bool TrySeek(int64_t offset, SeekOrigin origin);
  void Seek(int64_t offset, SeekOrigin origin);
  int64_t Tell();
  int64_t Length();
  void ReserveSize(int64_t size);
  bool Truncate();

  // Each time may be null or a record without a year: that time is left as
  // it is.
  void SetTimes(const TimeRecord* modification, const TimeRecord* creation = nullptr,
                const TimeRecord* access = nullptr);
  bool SetAttributesByName(uint32_t attributes);
  // The permission bits of a Unix mode, where the system keeps them.
  bool SetUnixMode(uint32_t mode) { return IsOpen() && platform::FileSetUnixMode(handle, mode); }
  // Whether the last bytes written were zeros that were skipped
  // (skipZeroBlocks): the file then ends only where Truncate puts its end.
  bool EndsInHole() const { return endsInHole_; }
  bool IsDevice() const;
  bool IsOpen() const { return handle != platform::kNoFile; }

  // Closes every registered file with error reporting off: a created file is
  // abandoned (deleted unless deleteOnAbandon is clear), an opened one closed.
  static bool CloseAll();

  // Fields, in this order.
  platform::FileId handle = platform::kNoFile;
  bool created = false;
  bool deleteOnAbandon = true;
  bool reportErrors = true;
  bool shareWrite = false;
  // Write passes over whole blocks of zeros by moving on instead: they
  // become holes where the system keeps sparse files for free.
  bool skipZeroBlocks = false;
  char name[kNameBufferSize] = {};
  WideChar wideName[kNameBufferSize] = {};
  uint32_t closeCount = 0;

  // Test seams: when set, used in place of the platform's read and write.
  using ReadFunction = bool (*)(platform::FileId, void*, uint32_t, uint32_t*);
  using WriteFunction = bool (*)(platform::FileId, const void*, uint32_t, uint32_t*);
  static ReadFunction readFunction;
  static WriteFunction writeFunction;

 private:
  static bool NamesFit(const char* narrow, const WideChar* wide);
  bool CreateTemporaryBeside(const char* fileName, const WideChar* wideFileName);
  bool DeleteStaged();
  void StoreNames(const char* fileName, const WideChar* wideFileName);
  void WritePiece(const void* buffer, uint32_t count);
  void WriteSkippingZeros(const uint8_t* data, size_t count);
  int32_t ReadFromSystem(void* buffer, int32_t count);
  int32_t ReadAhead(uint8_t* buffer, int32_t count);
  // Puts the system's position back at the reader's and empties the buffer.
  void DropReadAhead();
  void Register();
  void Unregister();

  bool endsInHole_ = false;
  // With read-ahead on: bytes [0, aheadFilled_) of aheadBytes_ are the file
  // from aheadStart_ on, the reader is at aheadStart_ + aheadNext_, and the
  // system at aheadStart_ + aheadFilled_. aheadStart_ < 0: nothing is held,
  // and the system's position is the reader's.
  bool readAheadOn_ = false;
  uint8_t* aheadBytes_ = nullptr;
  int64_t aheadStart_ = -1;
  uint32_t aheadFilled_ = 0;
  uint32_t aheadNext_ = 0;

  // The temporary name of a staged file until Commit; empty otherwise.
  char stagedName_[kNameBufferSize] = {};
  WideChar stagedWideName_[kNameBufferSize] = {};
};

}  // namespace vnk
