/*
 * Implements File by passing each operation to the run's FileAccess along with the stored handle.
 * Open, Create and CreateNew all go through TakeNames, which closes any open file and stores the
 * names; each then keeps whatever handle FileAccess returns. Close puts the handle back to kNoFile
 * and counts the close. Length saves the position and restores it around a seek to the end.
 */
#include "support/file.h"

#include <cstring>

#include "support/file_access.h"
#include "support/text_encoding.h"
#include "support/time_record.h"

namespace vnk {

namespace {

// The smaller size asked of a character device or pipe once a larger read has failed.
constexpr int32_t kDeviceReadSize = 20000;

}  // namespace

// Messages always have a narrow name to show: without one, the wide name in
// the ANSI code page.
bool File::TakeNames(const char* name, const WideChar* wideName) {
  Close();
  // Each name must fit its buffer with its terminator, so a name of 1,024 units or more is refused
  // before anything is copied.
  const bool fits =
      (!name || std::strlen(name) < kNameBufferSize) && (!wideName || WideLength(wideName) < kNameBufferSize);
  if (!fits) return false;
  // The check skips a copy of the stored wide name onto itself; a null wide name empties the
  // stored one.
  if (wideName != wideName_) CopyString(wideName_, wideName ? wideName : u"", kNameBufferSize);
  if (name) {
    if (name != name_) CopyString(name_, name, sizeof name_);
  } else if (!WideToAnsi(wideName_, name_, sizeof name_)) {
    // If the wide name cannot be converted, the narrow name is left empty.
    name_[0] = 0;
  }
  return true;
}

bool File::Open(const char* name, const WideChar* wideName, bool forUpdate, bool shareWrite) {
  if (!TakeNames(name, wideName)) return false;
  // WideName() is null when no wide name is stored, so FileAccess then has only the narrow one.
  handle_ = access_->Open(name_, WideName(), forUpdate, shareWrite);
  return IsOpen();
}

bool File::Create(const char* name, const WideChar* wideName) {
  if (!TakeNames(name, wideName)) return false;
  handle_ = access_->Create(name_, WideName());
  return IsOpen();
}

bool File::CreateNew(const char* name, const WideChar* wideName) {
  if (!TakeNames(name, wideName)) return false;
  handle_ = access_->CreateNew(name_, WideName());
  return IsOpen();
}

bool File::Close() {
  if (!IsOpen()) return true;
  const bool closed = access_->Close(handle_);
  // The handle is dropped even when the close failed, so the same handle is never closed twice.
  handle_ = platform::kNoFile;
  closeCount_++;
  return closed;
}

int32_t File::Read(void* buffer, int32_t count) {
  // A negative count becomes 0 instead of a huge unsigned size.
  if (count < 0) count = 0;
  uint32_t done = 0;
  if (access_->Read(handle_, buffer, static_cast<uint32_t>(count), &done)) return static_cast<int32_t>(done);
  // Only a character device or pipe asked for more than 20,000 bytes is retried once: a refused
  // 65,536-byte console read is asked again for 20,000.
  if (IsDevice() && count > kDeviceReadSize && access_->Read(handle_, buffer, kDeviceReadSize, &done)) {
    return static_cast<int32_t>(done);
  }
  return -1;
}

bool File::Write(const void* buffer, uint32_t count, uint32_t* done) {
  uint32_t written = 0;
  const bool ok = access_->Write(handle_, buffer, count, &written);
  if (done) *done = written;
  return ok;
}

bool File::Seek(int64_t offset, SeekOrigin origin, int64_t* position) {
  return access_->Seek(handle_, offset, origin, position);
}

int64_t File::Tell() {
  int64_t position = 0;
  // A zero move from the current position reports the position without changing it.
  return access_->Seek(handle_, 0, kCurrent, &position) ? position : -1;
}

int64_t File::Length() {
  int64_t saved = 0;
  int64_t length = 0;
  // Current position, then the end to learn the size, then back; if any of the three seeks fails,
  // the result is -1.
  if (access_->Seek(handle_, 0, kCurrent, &saved) && access_->Seek(handle_, 0, kEnd, &length) &&
      access_->Seek(handle_, saved, kBegin, nullptr)) {
    return length;
  }
  return -1;
}

bool File::Truncate() { return access_->Truncate(handle_); }

bool File::SetTimes(const TimeRecord* modification, const TimeRecord* creation, const TimeRecord* access) {
  uint64_t values[3];
  const uint64_t* pointers[3] = {};
  const TimeRecord* records[3] = {modification, creation, access};
  for (int i = 0; i < 3; i++) {
    // A time is passed on only when present, set and convertible; otherwise its pointer stays null
    // and that time is left unchanged.
    if (records[i] && records[i]->IsSet() && records[i]->ToFileTime(&values[i])) pointers[i] = &values[i];
  }
  // FileAccess takes creation, access and modification in that order, so the modification-first
  // indexes are reordered here.
  return access_->SetTimes(handle_, pointers[1], pointers[2], pointers[0]);
}

// A closed file is refused before FileAccess is asked.
bool File::SetUnixMode(uint32_t mode) { return IsOpen() && access_->SetUnixMode(handle_, mode); }

bool File::IsDevice() const {
  if (!IsOpen()) return false;
  const platform::FileKind kind = platform::FileKindOf(handle_);
  // Only character devices and pipes count; disk files and any other kinds do not.
  return kind == platform::FileKind::Character || kind == platform::FileKind::Pipe;
}

}  // namespace vnk
