// A plain open file: a handle of the run's FileAccess and the name it was
// opened under. It reports nothing: every call says whether it worked (the
// platform's last-error value says why not), and its owner reports failures
// in its own words. Closed when it goes away.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/strings.h"
#include "platform/platform.h"

namespace vnk {

class FileAccess;
struct TimeRecord;

class File {
 public:
  enum SeekOrigin { kBegin = 0, kCurrent = 1, kEnd = 2 };

  explicit File(FileAccess& access) : access_(&access) {}
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Names: a narrow name (may be null when a wide one is given) and an
  // optional wide name, by the dual-name rule. A name that does not fit the
  // 1,024-unit buffers is refused: a stored name that was cut could later
  // delete another file. The file open before is closed first.
  bool Open(const char* name, const WideChar* wideName = nullptr, bool forUpdate = false, bool shareWrite = false);
  // CREATE_ALWAYS: an existing file is replaced.
  bool Create(const char* name, const WideChar* wideName = nullptr);
  // CREATE_NEW: fails when anything has the name.
  bool CreateNew(const char* name, const WideChar* wideName = nullptr);
  bool Close();

  // Bytes read, 0 at the end of the file, -1 on failure. A character device
  // that refuses a large read is asked once more for 20,000 bytes.
  int32_t Read(void* buffer, int32_t count);
  // One write of the system: all `count` bytes, or false with `done` (may be
  // null) telling how many got written.
  bool Write(const void* buffer, uint32_t count, uint32_t* done = nullptr);
  // `position` (may be null) gets the new position.
  bool Seek(int64_t offset, SeekOrigin origin, int64_t* position = nullptr);
  // -1 on failure.
  int64_t Tell();
  // The size; the position stays where it was. -1 on failure.
  int64_t Length();
  // The file ends at the current position.
  bool Truncate();
  // Each time may be null or a record without a year: that time is left as
  // it is.
  bool SetTimes(const TimeRecord* modification, const TimeRecord* creation = nullptr,
                const TimeRecord* access = nullptr);
  // The permission bits of a Unix mode, where the system keeps them.
  bool SetUnixMode(uint32_t mode);

  bool IsOpen() const { return handle_ != platform::kNoFile; }
  bool IsDevice() const;
  platform::FileId Handle() const { return handle_; }
  // The names the file was opened or created under: the narrow one always
  // (the wide one in the ANSI code page when only that was given), the wide
  // one when there was one.
  const char* Name() const { return name_; }
  const WideChar* WideName() const { return wideName_[0] ? wideName_ : nullptr; }
  FileAccess& Access() const { return *access_; }
  // Counts the closes, so that a position taken earlier can tell whether the
  // file has been closed (or switched) since.
  uint32_t CloseCount() const { return closeCount_; }

 private:
  bool TakeNames(const char* name, const WideChar* wideName);

  FileAccess* access_;
  platform::FileId handle_ = platform::kNoFile;
  uint32_t closeCount_ = 0;
  char name_[kNameBufferSize] = {};
  WideChar wideName_[kNameBufferSize] = {};
};

}  // namespace vnk
