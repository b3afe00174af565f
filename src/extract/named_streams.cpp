// RestoreStream: one "STM" block written as a named stream of the file just
// extracted, or on Linux as its extended attribute "user.NAME".
//
// On Windows the stream is opened as a file under "owner:NAME" and the
// block's data is written into it through the file object, so an incomplete
// stream is deleted like any incomplete output. Writing a stream changes the
// owner's times, and a read-only owner takes no stream: its attributes and
// its three times are taken before and put back after.
#include <cstring>

#include "archive/archive_reader.h"
#include "archive/service_data.h"
#include "archive/stream_name.h"
#include "extract/extraction_driver.h"
#include "extract/file_search.h"
#include "extract/file_system.h"
#include "extract/ntfs_blocks.h"
#include "extract/ntfs_data.h"
#include "platform/platform.h"
#include "support/error_reporter.h"
#include "support/file.h"
#include "support/file_access.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/output_file.h"
#include "support/run.h"
#include "support/text_encoding.h"

namespace vnk {

namespace {

// A stream path that would reach this many UTF-16 units is not written.
constexpr size_t kStreamPathLimit = 1026;

// The owner's attributes while its stream is written: a read-only owner is
// made writable for the time being.
class WritableOwner {
 public:
  WritableOwner(FileAccess& files, const char* name, const WideChar* wideName)
      : files_(files), name_(name), wideName_(wideName) {
    attributes_ = FileSystem::GetAttributes(name, wideName);
    const bool readOnly =
        attributes_ != platform::kNoAttributes && (attributes_ & platform::kAttributeReadOnly) != 0;
    cleared_ = readOnly && files_.SetAttributes(name, wideName, attributes_ & ~platform::kAttributeReadOnly);
  }
  // The reason a write in the owner's scope failed stays for its report.
  ~WritableOwner() {
    const uint32_t reason = platform::LastErrorValue();
    if (cleared_) files_.SetAttributes(name_, wideName_, attributes_);
    platform::SetLastErrorValue(reason);
  }
  WritableOwner(const WritableOwner&) = delete;
  WritableOwner& operator=(const WritableOwner&) = delete;

 private:
  FileAccess& files_;
  const char* name_;
  const WideChar* wideName_;
  uint32_t attributes_;
  bool cleared_ = false;
};

// "owner:NAME" as a file: created, filled from the block, and deleted again
// when its data cannot be read whole.
void WriteNamedStream(ArchiveReader& reader, const char* name, const WideChar* wideName, const WideChar* stream,
                      size_t streamLength) {
  WideChar owner[kNameBufferSize];
  if (wideName) {
    CopyString(owner, wideName, kNameBufferSize);
  } else if (!AnsiToWide(name, owner, kNameBufferSize)) {
    owner[0] = 0;
  }
  // "a:s" would be the file s on drive a: a one-letter owner is written ".\a".
  WideChar path[kStreamPathLimit + 2] = {};
  if (WideLength(owner) == 1) CopyString(path, u".\\", kStreamPathLimit);
  const size_t prefixEnd = WideLength(path);
  const size_t ownerEnd = prefixEnd + CopyString(path + prefixEnd, owner, kNameBufferSize);
  Run& run = reader.GetRun();
  if (ownerEnd + streamLength >= kStreamPathLimit) {
    run.SetExitCode(ExitCode::BadCrc);
    return;
  }
  std::memcpy(path + ownerEnd, stream, streamLength * sizeof(WideChar));
  path[ownerEnd + streamLength] = 0;
  // The narrow form only names the stream in messages when the wide one is used.
  char narrowPath[kNameBufferSize];
  const bool haveNarrow = WideToAnsi(path, narrowPath, sizeof narrowPath);

  FindData found;
  const bool ownerFound = LookupFile(name, wideName, &found);
  {
    WritableOwner writable(run.files, name, wideName);
    {
      OutputFile streamFile(run);
      if (!streamFile.CreateInPlace(haveNarrow ? narrowPath : nullptr, path)) {
        run.SetExitCode(ExitCode::CreateFailed);
        ReportCreateError(run, streamFile.Name());
      } else if (LoadServiceData(reader, nullptr, &streamFile)) {
        if (!streamFile.Commit()) return;
      }
      // A stream whose data failed is abandoned here, and so deleted.
    }
    if (ownerFound) {
      File ownerFile(run.files);
      if (ownerFile.Open(name, wideName, true, true)) {
        run.files.SetTimes(ownerFile.Handle(), &found.creationTime, &found.accessTime, &found.writeTime);
      }
    }
  }
}

// "user.NAME" for the stream ":NAME" (`length` units), in UTF-8; false when
// it does not fit.
bool AttributeName(const WideChar* stream, size_t length, char* attribute, size_t size) {
  WideChar bare[kNameBufferSize];
  if (length - 1 >= kNameBufferSize) return false;
  std::memcpy(bare, stream + 1, (length - 1) * sizeof(WideChar));
  bare[length - 1] = 0;
  const size_t prefixLength = CopyString(attribute, "user.", size);
  return WideToAnsi(bare, attribute + prefixLength, size - prefixLength);
}

// "user.NAME" of the owner: the data is read whole and set in one call, so a
// damaged block leaves no attribute behind.
void WriteStreamAttribute(ExtractionSettings& settings, ArchiveReader& reader, const char* name,
                          const WideChar* wideName, const WideChar* stream, size_t streamLength) {
  Run& run = reader.GetRun();
  char shown[kNameBufferSize];
  ShownServiceName(reader, name, shown);
  char attribute[kNameBufferSize * 3];
  if (!AttributeName(stream, streamLength, attribute, sizeof attribute) ||
      reader.serviceHeader.unpackedSize > platform::kMaxExtendedAttributeSize) {
    LogError(run, run.Text(kTextStreamTooLarge), ArchivedName{shown});
    run.SetExitCode(ExitCode::Warning);
    return;
  }
  GrowBuffer<uint8_t> value;
  if (!LoadReportingCrc(reader, &value, shown)) return;
  platform::AttributeWrite result;
  {
    WritableOwner writable(run.files, name, wideName);
    result = run.files.SetExtendedAttribute(name, wideName, attribute, value.Data(), value.Size());
  }
  if (result == platform::AttributeWrite::Refused) {
    // The file system of the destination keeps none: said once, not per file.
    if (!settings.streamsRefusedNoticed) LogInfo(run, run.Text(kTextStreamsRefused), ArchivedName{name});
    settings.streamsRefusedNoticed = true;
  } else if (result == platform::AttributeWrite::Failed) {
    ReportCreateError(run, shown);
    run.SetExitCode(ExitCode::CreateFailed);
  }
}

}  // namespace

void RestoreStream(ExtractionSettings& settings, ArchiveReader& reader, const char* name, const WideChar* wideName) {
  Run& run = reader.GetRun();
  const platform::StreamStore store = platform::NamedStreamStore();
  if (!platform::IsNtPlatform() || store == platform::StreamStore::None) return;
  GrowBuffer<WideChar> stream;
  size_t stored = 0;
  if (!ReadStoredStreamName(reader.serviceHeader.subData, stream, &stored)) {
    ReportMemoryError(run);
    return;
  }
  const size_t plainLength = PlainStreamNameLength(stream.Data(), stored);
  if (plainLength == 0) {
    LogError(run, run.Text(kTextUnsafeStreamName), ArchivedName{name});
    run.SetExitCode(ExitCode::Warning);
    return;
  }
  if (store == platform::StreamStore::NamedStreams) {
    // NTFS takes the name as stored, a ":$DATA" type included.
    WriteNamedStream(reader, name, wideName, stream.Data(), stored);
  } else {
    WriteStreamAttribute(settings, reader, name, wideName, stream.Data(), plainLength);
  }
}

}  // namespace vnk
