#include "support/output_file.h"

#include <cstring>

#include "support/error_reporter.h"
#include "support/file_access.h"
#include "support/format_text.h"
#include "support/path_names.h"
#include "support/run.h"
#include "support/text_encoding.h"

namespace vnk {

namespace {

// The unit of holes: the block size of common file systems. Only whole
// blocks of zeros at block boundaries of the file are passed over.
constexpr size_t kHoleBlockSize = 4096;

bool IsZeroBlock(const uint8_t* data, size_t size) {
  static const uint8_t kZeros[kHoleBlockSize] = {};
  return std::memcmp(data, kZeros, size) == 0;
}

}  // namespace

OutputFile::OutputFile(Run& run) : run_(run), file_(run.files) {}

bool OutputFile::TakeNames(const char* name, const WideChar* wideName) {
  Abandon();
  const bool fits =
      (!name || std::strlen(name) < kNameBufferSize) && (!wideName || WideLength(wideName) < kNameBufferSize);
  if (!fits) return false;
  CopyString(wideName_, wideName ? wideName : u"", kNameBufferSize);
  if (name) {
    CopyString(name_, name, sizeof name_);
  } else if (!WideToAnsi(wideName_, name_, sizeof name_)) {
    name_[0] = 0;
  }
  endsInHole_ = false;
  return true;
}

bool OutputFile::CreateStaged(const char* name, const WideChar* wideName) {
  if (!TakeNames(name, wideName)) return false;
  if (!run_.files.AcceptsFile(name_, WideName())) return false;
  if (!CreateTemporaryBeside()) return false;
  run_.openFiles.Enter(this);
  return true;
}

bool OutputFile::CreateInPlace(const char* name, const WideChar* wideName) {
  if (!TakeNames(name, wideName)) return false;
  if (!file_.Create(name_, WideName())) return false;
  run_.openFiles.Enter(this);
  return true;
}

// A new file named "__vnk_", eight hex digits and ".tmp" in the folder of
// the name, made with CREATE_NEW, so nothing that exists is ever opened.
bool OutputFile::CreateTemporaryBeside() {
  constexpr size_t kLeafLength = 18;
  char folder[kNameBufferSize];
  WideChar wideFolder[kNameBufferSize];
  const WideChar* wide = WideName();
  FolderPart(name_, folder);
  if (wide) FolderPart(wide, wideFolder);
  if (std::strlen(folder) + kLeafLength >= kNameBufferSize ||
      (wide && WideLength(wideFolder) + kLeafLength >= kNameBufferSize)) {
    return false;  // the folder leaves no room for the temporary name
  }
  for (int attempt = 0; attempt < 64; attempt++) {
    char leaf[kLeafLength + 1];
    FormatText(leaf, sizeof leaf, "__vnk_%08x.tmp", run_.openFiles.NextTemporaryNumber());
    CopyString(stagedName_, folder, sizeof stagedName_);
    AppendString(stagedName_, leaf, sizeof stagedName_);
    const WideChar* stagedWide = nullptr;
    if (wide) {
      size_t used = WideLength(wideFolder);
      CopyString(stagedWideName_, wideFolder, kNameBufferSize);
      for (const char* p = leaf; *p; p++) stagedWideName_[used++] = static_cast<WideChar>(*p);
      stagedWideName_[used] = 0;
      stagedWide = stagedWideName_;
    }
    if (file_.CreateNew(stagedName_, stagedWide)) return true;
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

void OutputFile::DeleteStaged() {
  run_.files.Delete(stagedName_, stagedWideName_[0] ? stagedWideName_ : nullptr);
  stagedName_[0] = 0;
  stagedWideName_[0] = 0;
}

bool OutputFile::Commit() {
  run_.openFiles.Leave(this);
  if (!IsStaged()) {
    if (file_.Close()) return true;
    return reportFailures && ReportCloseError(run_, name_);
  }
  if (!file_.Close()) {
    DeleteStaged();
    return reportFailures && ReportCloseError(run_, name_);
  }
  const WideChar* wide = WideName();
  constexpr uint32_t kInTheWay = platform::kAttributeReadOnly | platform::kAttributeHidden | platform::kAttributeSystem;
  const uint32_t attributes = platform::NameGetAttributes(name_, wide);
  const bool cleared = attributes != platform::kNoAttributes && (attributes & kInTheWay) &&
                       run_.files.SetAttributes(name_, wide, 0);
  if (run_.files.Replace(stagedName_, stagedWideName_[0] ? stagedWideName_ : nullptr, name_, wide)) {
    stagedName_[0] = 0;
    stagedWideName_[0] = 0;
    return true;
  }
  // The reason the move failed is what the caller reports.
  const uint32_t lastError = platform::LastErrorValue();
  if (cleared) run_.files.SetAttributes(name_, wide, attributes);
  DeleteStaged();
  platform::SetLastErrorValue(lastError);
  return false;
}

void OutputFile::Abandon() {
  run_.openFiles.Leave(this);
  const bool wasOpen = file_.IsOpen();
  if (wasOpen) file_.Close();
  if (IsStaged()) {
    DeleteStaged();  // also when CloseStaged closed it
  } else if (wasOpen) {
    run_.files.Delete(name_, WideName());
  }
}

bool OutputFile::SeekOrEnd(int64_t offset, File::SeekOrigin origin) {
  return file_.Seek(offset, origin) || (reportFailures && ReportSeekError(run_, name_));
}

bool OutputFile::Reserve(int64_t size) {
  if (!file_.Seek(size, File::kBegin)) return true;  // no room to claim: written as it comes
  file_.Truncate();
  return SeekOrEnd(0, File::kBegin);
}

bool OutputFile::WritePiece(const uint8_t* data, uint32_t count) {
  for (;;) {
    uint32_t done = 0;
    if (file_.Write(data, count, &done)) return true;
    if (!reportFailures) return false;
    if (!AskRetryWrite(run_, name_)) return ReportWriteError(run_, name_);
    // Retry: bytes that did get written are written again, in their place.
    if (done > 0 && done < count && !SeekOrEnd(-static_cast<int64_t>(done), File::kCurrent)) return false;
  }
}

bool OutputFile::WriteSkippingZeros(const uint8_t* data, size_t count) {
  int64_t position = file_.Tell();
  if (position < 0) return reportFailures && ReportSeekError(run_, name_);
  while (count > 0) {
    // Runs of whole zero blocks are skipped; everything else is written.
    const size_t first = kHoleBlockSize - static_cast<size_t>(position % kHoleBlockSize);
    size_t run = first < count ? first : count;
    const bool zero = run == kHoleBlockSize && IsZeroBlock(data, run);
    while (run + kHoleBlockSize <= count && IsZeroBlock(data + run, kHoleBlockSize) == zero) run += kHoleBlockSize;
    if (zero ? !SeekOrEnd(static_cast<int64_t>(run), File::kCurrent)
             : !WritePiece(data, static_cast<uint32_t>(run))) {
      return false;
    }
    endsInHole_ = zero;
    position += static_cast<int64_t>(run);
    data += run;
    count -= run;
  }
  return true;
}

bool OutputFile::Write(const void* buffer, size_t count) {
  if (run_.Ended()) return false;
  // The platform writes at most 4 GiB - 1 in one call; larger counts (never
  // passed by the engine's callers) go in 1 GiB pieces.
  const size_t kPiece = size_t{1} << 30;
  const uint8_t* data = static_cast<const uint8_t*>(buffer);
  if (skipZeroBlocks && count <= kPiece) return WriteSkippingZeros(data, count);
  while (count > 0) {
    const size_t piece = count > kPiece ? kPiece : count;
    if (!WritePiece(data, static_cast<uint32_t>(piece))) return false;
    data += piece;
    count -= piece;
  }
  return true;
}

}  // namespace vnk
