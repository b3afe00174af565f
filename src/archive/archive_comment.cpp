#include "archive/archive_comment.h"

#include <cstdint>
#include <cstring>

#include "archive/archive_reader.h"
#include "archive/service_data.h"
#include "support/error_reporter.h"
#include "support/text_encoding.h"

namespace vnk {

bool LoadComment(ArchiveReader& reader, GrowBuffer<uint8_t>& comment) {
  if (!reader.hasComment) return false;
  SavedPosition saved(reader);
  if (reader.mainHeader.prefix.blockFlags & kMainOldComment) {
    // Comments embedded in the main block are an old form that is not read:
    // only the embedded block's header is taken.
    reader.Seek(reader.sfxOffset + kFirstEncryptedBlockOffset, File::kBegin);
    reader.ReadHeader();
    return false;
  }
  if (!reader.Seek(reader.sfxOffset + kMarkerSize + reader.mainHeader.prefix.headerSize, File::kBegin)) return false;
  if (!reader.FindServiceBlock("CMT")) return false;
  return DecodeCommentData(reader, comment) != 0;
}

int32_t DecodeCommentData(ArchiveReader& reader, GrowBuffer<uint8_t>& comment) {
  const bool utf16 = reader.serviceHeader.attributes & 1;
  if (!LoadServiceData(reader, &comment, nullptr)) return 0;
  size_t length = comment.Size();
  if (!utf16) return static_cast<int32_t>(length);

  // UTF-16LE: an odd last byte is dropped, and the text ends at its first
  // zero unit.
  const size_t units = length / 2;
  GrowBuffer<WideChar> wide;
  if (!wide.SetSize(units + 1) || !comment.SetSize(4 * units + 1)) {
    ReportMemoryError(reader.GetRun());
    return 0;
  }
  StoredToWide(comment.Data(), wide.Data(), units);
  wide[units] = 0;
  char* ansi = reinterpret_cast<char*>(comment.Data());
  if (!WideToAnsi(wide.Data(), ansi, comment.Size())) ansi[0] = 0;
  length = std::strlen(ansi);
  // Converted, a text may grow past what a 32-bit length counts: no comment.
  if (length > static_cast<size_t>(INT32_MAX)) length = 0;
  comment.Shrink(length);
  return static_cast<int32_t>(length);
}

}  // namespace vnk
