// Reads a File through a buffer: block headers and the data of small entries
// come out of one large read of the system, and moving within what was read
// costs no call. Reads of a quarter of the buffer or more go straight to the
// caller's buffer, so large data is not copied twice. A file without
// positions (a pipe) is read as it comes.
//
// While the reader holds bytes the system's position runs ahead of the
// reader's: the file is read and positioned through the reader only, and
// Forget() is called when the file is closed or reopened behind its back.
#pragma once
#include <cstdint>

#include "support/file.h"

namespace vnk {

class ReadAheadReader {
 public:
  static constexpr int32_t kBufferSize = 65536;

  explicit ReadAheadReader(File& file) : file_(file) {}
  ~ReadAheadReader();
  ReadAheadReader(const ReadAheadReader&) = delete;
  ReadAheadReader& operator=(const ReadAheadReader&) = delete;

  // Bytes read, 0 at the end of the file, -1 on failure. Without the memory
  // for its buffer the reader reads straight from the file.
  int32_t Read(void* buffer, int32_t count);
  bool Seek(int64_t offset, File::SeekOrigin origin);
  // -1 on failure.
  int64_t Tell();
  int64_t Length() { return file_.Length(); }
  // Drops the bytes held: the file was closed, reopened or moved.
  void Forget() { start_ = -1; }

 private:
  int32_t ReadDirect(uint8_t* buffer, int32_t count);

  File& file_;
  // Bytes [0, filled_) of bytes_ are the file from start_ on, the reader is
  // at start_ + next_, and the system at start_ + filled_. start_ < 0:
  // nothing is held, and the system's position is the reader's.
  uint8_t* bytes_ = nullptr;
  int64_t start_ = -1;
  uint32_t filled_ = 0;
  uint32_t next_ = 0;
};

}  // namespace vnk
