#include "support/read_ahead_reader.h"

#include <cstring>

#include "support/memory.h"

namespace vnk {

namespace {

// Reads of at least this many bytes bypass the buffer: the decoders' refills
// (16 to 32 KiB) and the stored copy (64 KiB) land in the caller's buffer
// directly, as they would without it.
constexpr int32_t kDirectReadSize = ReadAheadReader::kBufferSize / 4;

}  // namespace

ReadAheadReader::~ReadAheadReader() { FreeMemory(bytes_); }

int32_t ReadAheadReader::ReadDirect(uint8_t* buffer, int32_t count) {
  const int32_t read = file_.Read(buffer, count);
  if (read < 0) {
    start_ = -1;
    return -1;
  }
  start_ += read;
  return read;
}

int32_t ReadAheadReader::Read(void* destination, int32_t count) {
  uint8_t* buffer = static_cast<uint8_t*>(destination);
  if (count < 0) count = 0;
  if (start_ < 0) {
    start_ = file_.Tell();
    if (start_ < 0) return file_.Read(buffer, count);
    filled_ = next_ = 0;
  }
  const uint32_t held = filled_ - next_;
  const int32_t taken = static_cast<uint32_t>(count) < held ? count : static_cast<int32_t>(held);
  if (taken > 0) std::memcpy(buffer, bytes_ + next_, taken);
  next_ += taken;
  const int32_t rest = count - taken;
  if (rest == 0) return count;
  // The buffer is used up: it starts again at the system's position.
  start_ += filled_;
  filled_ = next_ = 0;
  if (!bytes_) bytes_ = static_cast<uint8_t*>(AllocateMemory(kBufferSize));
  if (rest >= kDirectReadSize || !bytes_) {
    const int32_t read = ReadDirect(buffer + taken, rest);
    return read < 0 ? -1 : taken + read;
  }
  const int32_t read = file_.Read(bytes_, kBufferSize);
  if (read < 0) {
    start_ = -1;
    return -1;
  }
  filled_ = static_cast<uint32_t>(read);
  const int32_t more = rest < read ? rest : read;
  std::memcpy(buffer + taken, bytes_, more);
  next_ = static_cast<uint32_t>(more);
  return taken + more;
}

bool ReadAheadReader::Seek(int64_t offset, File::SeekOrigin origin) {
  if (!file_.IsOpen()) return true;
  // The system's position runs ahead of the reader's while bytes are held.
  if ((offset < 0 && origin != File::kBegin) || (start_ >= 0 && origin == File::kCurrent)) {
    const int64_t base = origin == File::kCurrent ? Tell() : Length();
    if (base < 0) return false;
    offset += base;
    origin = File::kBegin;
  }
  if (start_ >= 0 && origin == File::kBegin && offset >= start_ && offset - start_ <= filled_) {
    next_ = static_cast<uint32_t>(offset - start_);
    return true;
  }
  int64_t position = 0;
  if (!file_.Seek(offset, origin, &position)) return false;
  start_ = position;
  filled_ = next_ = 0;
  return true;
}

int64_t ReadAheadReader::Tell() {
  if (start_ >= 0) return start_ + next_;
  const int64_t position = file_.Tell();
  if (position >= 0) {
    start_ = position;
    filled_ = next_ = 0;
  }
  return position;
}

}  // namespace vnk
