/*
 * Builds the name that messages give a service block, and reads a block's data with any damage
 * logged. ShownServiceName starts from the owner's name, then appends either the stream's plain
 * name converted from UTF-16 or the block's name in parentheses. LoadReportingCrc turns the status
 * from ReadServiceData into at most one log line and a yes or no.
 */
#include "extract/ntfs_blocks.h"

#include <cstring>

#include "archive/archive_reader.h"
#include "archive/service_data.h"
#include "archive/stream_name.h"
#include "support/error_reporter.h"
#include "support/message_log.h"
#include "support/message_text.h"
#include "support/run.h"
#include "support/text_encoding.h"

namespace vnk {

void ShownServiceName(ArchiveReader& reader, const char* owner, char* shown) {
  CopyString(shown, owner, kNameBufferSize);
  const FileHeader& header = reader.serviceHeader;
  if (std::strcmp(header.name, kServiceStream) == 0) {
    GrowBuffer<WideChar> stream;
    size_t stored = 0;
    if (!ReadStoredStreamName(header.subData, stream, &stored)) {
      // `shown` already holds the owner's name, so after a memory failure the caller still gets
      // that name to show.
      ReportMemoryError(reader.GetRun());
      return;
    }
    const size_t length = PlainStreamNameLength(stream.Data(), stored);
    char streamName[kNameBufferSize];
    if (length > 0) {
      // Cuts the stored name at its plain length, so the conversion stops there.
      stream[length] = 0;
      if (WideToAnsi(stream.Data(), streamName, sizeof streamName)) {
        AppendString(shown, streamName, kNameBufferSize);
        return;
      }
    }
  }
  // Reached for an "ACL" block, an empty plain stream name or a failed conversion.
  AppendString(shown, " (", kNameBufferSize);
  AppendString(shown, header.name, kNameBufferSize);
  AppendString(shown, ")", kNameBufferSize);
}

bool LoadReportingCrc(ArchiveReader& reader, GrowBuffer<uint8_t>* data, const char* shown) {
  Run& run = reader.GetRun();
  const ServiceDataStatus status = ReadServiceData(reader, data, nullptr);
  if (status == ServiceDataStatus::HeaderCorrupt || status == ServiceDataStatus::DataCorrupt) {
    LogError(run, run.Text(kTextCrcFailed), ArchivedName{shown});
  }
  // Any status other than Loaded gives false; only the two corrupt statuses are logged here.
  return status == ServiceDataStatus::Loaded;
}

}  // namespace vnk
