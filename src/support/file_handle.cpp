#include "support/file_handle.h"

#include <cstring>

#include "support/error_reporter.h"
#include "support/format_text.h"
#include "support/memory.h"
#include "support/path_names.h"
#include "support/text_encoding.h"
#include "support/time_record.h"

namespace vnk {

namespace {

// The open-files table: slots in order, and a count that is non-zero while
// CloseAll runs.
FileHandle* gOpenFiles[FileHandle::kOpenFilesSlots];
int gClosingAll = 0;

constexpr int32_t kDeviceReadSize = 20000;

// Reads of at least this many bytes bypass the read-ahead buffer: the
// decoders' refills (16 to 32 KiB) and the stored copy (64 KiB) land in the
// caller's buffer directly, as they would without it.
constexpr int32_t kDirectReadSize = FileHandle::kReadAheadSize / 4;

bool HasText(const WideChar* text) { return text && text[0]; }

// Numbers for the temporary names of staged files: different from run to
// run, so that a file left by a killed run is not even tried first.
uint32_t NextTemporaryNumber() {
  static uint32_t next = platform::TickCount();
  return next++;
}

}  // namespace

FileHandle::ReadFunction FileHandle::readFunction = nullptr;
FileHandle::WriteFunction FileHandle::writeFunction = nullptr;

FileHandle::~FileHandle() {
  // A created file is abandoned through CloseAndDelete, which does
  // nothing when deleteOnAbandon is clear: the handle would stay open and the
  // table would keep a pointer to a dead object. Such a file is closed here
  // (and kept), and the object never leaves its slot behind.
  if (handle != platform::kNoFile) {
    if (created && deleteOnAbandon) {
      CloseAndDelete();
    } else {
      Close();
    }
  }
  // A staged file that never took its name is of no use to anyone.
  if (IsStaged()) DeleteStaged();
  Unregister();
  FreeMemory(aheadBytes_);
}

bool FileHandle::NamesFit(const char* narrow, const WideChar* wide) {
  bool fits = (!narrow || std::strlen(narrow) < kNameBufferSize) && (!wide || WideLength(wide) < kNameBufferSize);
  return fits;
}

void FileHandle::Register() {
  for (FileHandle*& slot : gOpenFiles) {
    if (!slot) {
      slot = this;
      return;
    }
  }
}

void FileHandle::Unregister() {
  for (FileHandle*& slot : gOpenFiles) {
    if (slot == this) slot = nullptr;
  }
}

// Messages always have a narrow name to show: without one, the wide name in
// the ANSI code page.
void FileHandle::StoreNames(const char* fileName, const WideChar* wideFileName) {
  if (wideFileName && wideFileName != wideName) CopyString(wideName, wideFileName, kNameBufferSize);
  if (!wideFileName) wideName[0] = 0;
  if (fileName) {
    if (fileName != name) CopyString(name, fileName, sizeof name);
  } else if (!WideToAnsi(wideName, name, sizeof name)) {
    name[0] = 0;
  }
}

bool FileHandle::Open(const char* fileName, const WideChar* wideFileName, bool forUpdate, bool shareWriteNow) {
  if (!NamesFit(fileName, wideFileName)) return false;
  platform::FileId opened =
      platform::FileOpen(fileName ? fileName : "", wideFileName, forUpdate, shareWrite || shareWriteNow);
  created = false;
  if (opened == platform::kNoFile) return false;
  handle = opened;
  aheadStart_ = -1;
  StoreNames(fileName, wideFileName);
  Register();
  return true;
}

bool FileHandle::OpenReporting(const char* fileName, const WideChar* wideFileName) {
  if (Open(fileName, wideFileName)) return true;
  char shown[kNameBufferSize];
  if (fileName) {
    CopyString(shown, fileName, sizeof shown);
  } else if (!wideFileName || !WideToAnsi(wideFileName, shown, sizeof shown)) {
    shown[0] = 0;
  }
  ReportOpenError(shown);
  return false;
}

bool FileHandle::Create(const char* fileName, const WideChar* wideFileName) {
  created = true;
  if (!NamesFit(fileName, wideFileName)) return false;
  handle = platform::FileCreate(fileName ? fileName : "", wideFileName);
  StoreNames(fileName, wideFileName);
  if (handle == platform::kNoFile) return false;
  Register();
  return true;
}

bool FileHandle::CreateReporting(const char* fileName, const WideChar* wideFileName) {
  if (Create(fileName, wideFileName)) return true;
  SetExitCode(ExitCode::CreateFailed);
  ReportCreateError(name);
  return false;
}

bool FileHandle::CreateStaged(const char* fileName, const WideChar* wideFileName) {
  created = true;
  stagedName_[0] = 0;
  stagedWideName_[0] = 0;
  if (!NamesFit(fileName, wideFileName)) return false;
  StoreNames(fileName, wideFileName);
  if (!platform::NameAcceptsFile(name, HasText(wideName) ? wideName : nullptr)) return false;
  if (!CreateTemporaryBeside(name, HasText(wideName) ? wideName : nullptr)) return false;
  Register();
  return true;
}

// A new file named "__vnk_", eight hex digits and ".tmp" in the folder of
// the given name, made with CREATE_NEW, so nothing that exists is ever opened.
bool FileHandle::CreateTemporaryBeside(const char* fileName, const WideChar* wideFileName) {
  constexpr size_t kLeafLength = 18;
  char folder[kNameBufferSize];
  WideChar wideFolder[kNameBufferSize];
  FolderPart(fileName, folder);
  if (wideFileName) FolderPart(wideFileName, wideFolder);
  if (std::strlen(folder) + kLeafLength >= kNameBufferSize ||
      (wideFileName && WideLength(wideFolder) + kLeafLength >= kNameBufferSize)) {
    return false;  // the folder leaves no room for the temporary name
  }
  for (int attempt = 0; attempt < 64; attempt++) {
    char leaf[kLeafLength + 1];
    FormatText(leaf, sizeof leaf, "__vnk_%08x.tmp", NextTemporaryNumber());
    CopyString(stagedName_, folder, sizeof stagedName_);
    AppendString(stagedName_, leaf, sizeof stagedName_);
    const WideChar* stagedWide = nullptr;
    if (wideFileName) {
      size_t used = WideLength(wideFolder);
      CopyString(stagedWideName_, wideFolder, kNameBufferSize);
      for (const char* p = leaf; *p; p++) stagedWideName_[used++] = static_cast<WideChar>(*p);
      stagedWideName_[used] = 0;
      stagedWide = stagedWideName_;
    }
    handle = platform::FileCreateNew(stagedName_, stagedWide);
    if (handle != platform::kNoFile) return true;
    // Only a name that is taken is worth another number. The look at the
    // name must not replace the creation's reason (a folder without write
    // permission) with its own ("no such file").
    const uint32_t reason = platform::LastErrorValue();
    const bool taken = platform::NameGetAttributes(stagedName_, stagedWide) != platform::kNoAttributes;
    platform::SetLastErrorValue(reason);
    if (!taken) break;
  }
  stagedName_[0] = 0;
  stagedWideName_[0] = 0;
  return false;
}

bool FileHandle::Commit() {
  if (!IsStaged()) return Close();
  // A close error ends the process; the temporary file goes first.
  const bool report = reportErrors;
  reportErrors = false;
  const bool closed = Close();
  reportErrors = report;
  if (!closed) {
    DeleteStaged();
    if (reportErrors) ReportCloseError(name);
    return false;
  }
  const WideChar* wide = HasText(wideName) ? wideName : nullptr;
  constexpr uint32_t kInTheWay = platform::kAttributeReadOnly | platform::kAttributeHidden | platform::kAttributeSystem;
  const uint32_t attributes = platform::NameGetAttributes(name, wide);
  const bool cleared = attributes != platform::kNoAttributes && (attributes & kInTheWay) &&
                       platform::NameSetAttributes(name, wide, 0);
  if (platform::NameReplace(stagedName_, HasText(stagedWideName_) ? stagedWideName_ : nullptr, name, wide)) {
    stagedName_[0] = 0;
    stagedWideName_[0] = 0;
    return true;
  }
  // The reason the move failed is what the caller reports.
  const uint32_t lastError = platform::LastErrorValue();
  if (cleared) platform::NameSetAttributes(name, wide, attributes);
  DeleteStaged();
  platform::SetLastErrorValue(lastError);
  return false;
}

bool FileHandle::DeleteStaged() {
  const bool deleted = platform::NameDelete(stagedName_, HasText(stagedWideName_) ? stagedWideName_ : nullptr);
  stagedName_[0] = 0;
  stagedWideName_[0] = 0;
  return deleted;
}

bool FileHandle::Close() {
  if (handle == platform::kNoFile) return true;
  bool ok = platform::FileClose(handle);
  if (ok || gClosingAll == 0) Unregister();
  handle = platform::kNoFile;
  aheadStart_ = -1;
  if (!ok && reportErrors) ReportCloseError(name);
  closeCount++;
  return ok;
}

bool FileHandle::CloseAndDelete() {
  if (!deleteOnAbandon) return false;
  Close();
  // A staged file is deleted under its temporary name: the file that has
  // its real name is the user's, untouched.
  if (IsStaged()) return DeleteStaged();
  return platform::NameDelete(name, HasText(wideName) ? wideName : nullptr);
}

int32_t FileHandle::Read(void* buffer, int32_t count) {
  if (count < 0) count = 0;
  return readAheadOn_ ? ReadAhead(static_cast<uint8_t*>(buffer), count) : ReadFromSystem(buffer, count);
}

int32_t FileHandle::ReadFromSystem(void* buffer, int32_t count) {
  ReadFunction read = readFunction ? readFunction : platform::FileRead;
  uint32_t done = 0;
  if (read(handle, buffer, static_cast<uint32_t>(count), &done)) return static_cast<int32_t>(done);
  // A character device may refuse large reads: one more try with 20,000 bytes.
  if (IsDevice() && count > kDeviceReadSize && read(handle, buffer, kDeviceReadSize, &done)) {
    return static_cast<int32_t>(done);
  }
  if (reportErrors) ReportReadError(name);
  return -1;
}

int32_t FileHandle::ReadAhead(uint8_t* buffer, int32_t count) {
  if (aheadStart_ < 0) {
    // A file without positions (a pipe) is read as it comes.
    if (!platform::FileSeek(handle, 0, kCurrent, &aheadStart_)) return ReadFromSystem(buffer, count);
    aheadFilled_ = aheadNext_ = 0;
  }
  const uint32_t held = aheadFilled_ - aheadNext_;
  const int32_t taken = static_cast<uint32_t>(count) < held ? count : static_cast<int32_t>(held);
  if (taken > 0) std::memcpy(buffer, aheadBytes_ + aheadNext_, taken);
  aheadNext_ += taken;
  const int32_t rest = count - taken;
  if (rest == 0) return count;
  // The buffer is used up: it starts again at the system's position.
  aheadStart_ += aheadFilled_;
  aheadFilled_ = aheadNext_ = 0;
  if (rest >= kDirectReadSize) {
    const int32_t read = ReadFromSystem(buffer + taken, rest);
    if (read < 0) {
      aheadStart_ = -1;
      return -1;
    }
    aheadStart_ += read;
    return taken + read;
  }
  if (!aheadBytes_) aheadBytes_ = static_cast<uint8_t*>(AllocateOrDie(kReadAheadSize));
  const int32_t read = ReadFromSystem(aheadBytes_, kReadAheadSize);
  if (read < 0) {
    aheadStart_ = -1;
    return -1;
  }
  aheadFilled_ = static_cast<uint32_t>(read);
  const int32_t more = rest < read ? rest : read;
  std::memcpy(buffer + taken, aheadBytes_, more);
  aheadNext_ = static_cast<uint32_t>(more);
  return taken + more;
}

void FileHandle::DropReadAhead() {
  if (aheadStart_ >= 0 && aheadNext_ != aheadFilled_) {
    platform::FileSeek(handle, aheadStart_ + aheadNext_, kBegin, nullptr);
  }
  aheadStart_ = -1;
}

uint8_t FileHandle::ReadByte() {
  uint8_t byte = 0;
  Read(&byte, 1);
  return byte;
}

namespace {

// The unit of holes: the block size of common file systems. Only whole
// blocks of zeros at block boundaries of the file are passed over.
constexpr size_t kHoleBlockSize = 4096;

bool IsZeroBlock(const uint8_t* data, size_t size) {
  static const uint8_t kZeros[kHoleBlockSize] = {};
  return std::memcmp(data, kZeros, size) == 0;
}

}  // namespace

void FileHandle::WriteSkippingZeros(const uint8_t* data, size_t count) {
  int64_t position = Tell();
  while (count > 0) {
    // Runs of whole zero blocks are skipped; everything else is written.
    const size_t first = kHoleBlockSize - static_cast<size_t>(position % kHoleBlockSize);
    size_t run = first < count ? first : count;
    const bool zero = run == kHoleBlockSize && IsZeroBlock(data, run);
    while (run + kHoleBlockSize <= count && IsZeroBlock(data + run, kHoleBlockSize) == zero) run += kHoleBlockSize;
    if (zero) {
      Seek(static_cast<int64_t>(run), kCurrent);
    } else {
      WritePiece(data, static_cast<uint32_t>(run));
    }
    endsInHole_ = zero;
    position += static_cast<int64_t>(run);
    data += run;
    count -= run;
  }
}

void FileHandle::Write(const void* buffer, size_t count) {
  // The platform writes at most 4 GiB - 1 in one call; larger counts (never
  // passed by the engine's callers) go in 1 GiB pieces.
  const size_t kPiece = size_t{1} << 30;
  const char* data = static_cast<const char*>(buffer);
  if (skipZeroBlocks && count <= kPiece) {
    WriteSkippingZeros(reinterpret_cast<const uint8_t*>(data), count);
    return;
  }
  while (count > 0) {
    size_t piece = count > kPiece ? kPiece : count;
    WritePiece(data, static_cast<uint32_t>(piece));
    data += piece;
    count -= piece;
  }
}

void FileHandle::WritePiece(const void* buffer, uint32_t count) {
  DropReadAhead();
  WriteFunction write = writeFunction ? writeFunction : platform::FileWrite;
  for (;;) {
    uint32_t done = 0;
    if (write(handle, buffer, count, &done) || !reportErrors) return;
    if (!AskRetryWrite(name)) ReportWriteError(name);
    // Retry: bytes that did get written are written again, in their place.
    if (done > 0 && done < count) Seek(Tell() - static_cast<int64_t>(done), kBegin);
  }
}

bool FileHandle::TrySeek(int64_t offset, SeekOrigin origin) {
  if (handle == platform::kNoFile) return true;
  // The system's position runs ahead of the reader's while bytes are held.
  if ((offset < 0 && origin != kBegin) || (aheadStart_ >= 0 && origin == kCurrent)) {
    offset += origin == kCurrent ? Tell() : Length();
    origin = kBegin;
  }
  if (aheadStart_ >= 0 && origin == kBegin && offset >= aheadStart_ && offset - aheadStart_ <= aheadFilled_) {
    aheadNext_ = static_cast<uint32_t>(offset - aheadStart_);
    return true;
  }
  int64_t position = 0;
  if (!platform::FileSeek(handle, offset, origin, &position)) return false;
  if (readAheadOn_) {
    aheadStart_ = position;
    aheadFilled_ = aheadNext_ = 0;
  }
  return true;
}

void FileHandle::Seek(int64_t offset, SeekOrigin origin) {
  if (!TrySeek(offset, origin) && reportErrors) ReportSeekError(name);
}

int64_t FileHandle::Tell() {
  if (aheadStart_ >= 0) return aheadStart_ + aheadNext_;
  int64_t position = 0;
  if (platform::FileSeek(handle, 0, kCurrent, &position)) {
    if (readAheadOn_) {
      aheadStart_ = position;
      aheadFilled_ = aheadNext_ = 0;
    }
    return position;
  }
  if (reportErrors) ReportSeekError(name);
  return -1;
}

// The system's position goes back where it was, so that bytes read ahead
// stay where they are.
int64_t FileHandle::Length() {
  int64_t saved = 0;
  int64_t length = 0;
  if (platform::FileSeek(handle, 0, kCurrent, &saved) && platform::FileSeek(handle, 0, kEnd, &length) &&
      platform::FileSeek(handle, saved, kBegin, nullptr)) {
    return length;
  }
  if (reportErrors) ReportSeekError(name);
  return -1;
}

void FileHandle::ReserveSize(int64_t size) {
  if (TrySeek(size, kBegin)) {
    Truncate();
    Seek(0, kBegin);
  }
}

bool FileHandle::Truncate() {
  DropReadAhead();
  return platform::FileTruncate(handle);
}

void FileHandle::SetTimes(const TimeRecord* modification, const TimeRecord* creation, const TimeRecord* access) {
  uint64_t values[3];
  const uint64_t* pointers[3] = {};
  const TimeRecord* records[3] = {modification, creation, access};
  for (int i = 0; i < 3; i++) {
    if (records[i] && records[i]->IsSet() && records[i]->ToFileTime(&values[i])) pointers[i] = &values[i];
  }
  platform::FileSetTimes(handle, pointers[1], pointers[2], pointers[0]);
}

bool FileHandle::SetAttributesByName(uint32_t attributes) {
  return platform::NameSetAttributes(name, HasText(wideName) ? wideName : nullptr, attributes);
}

bool FileHandle::IsDevice() const {
  if (handle == platform::kNoFile) return false;
  platform::FileKind kind = platform::FileKindOf(handle);
  return kind == platform::FileKind::Character || kind == platform::FileKind::Pipe;
}

bool FileHandle::CloseAll() {
  bool allClosed = true;
  gClosingAll++;
  for (FileHandle*& slot : gOpenFiles) {
    FileHandle* file = slot;
    if (!file) continue;
    file->reportErrors = false;
    bool ok = file->created ? file->CloseAndDelete() : file->Close();
    if (ok) {
      slot = nullptr;
    } else {
      allClosed = false;
    }
  }
  gClosingAll--;
  return allClosed;
}

}  // namespace vnk
