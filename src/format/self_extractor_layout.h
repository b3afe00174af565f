// Where a self-extractor's parts lie: the module's bytes, optionally a block
// of replacement texts, then the archive. The module finds the texts and the
// archive by searching its own file, and the writer refuses layouts that the
// searches would not find; both take the figures from here.
#pragma once
#include <cstdint>

#include "format/block_format.h"

namespace vnk {

// The archive marker is looked for at offset 0, then in one read of 512 KiB
// less 16 bytes from offset 7 (the first occurrence wins). So the marker must
// start at 0 or between offsets 7 and 524,272, which puts it wholly within
// the first 524,279 bytes of the file.
constexpr int32_t kSfxSearchBufferSize = 0x80000;
constexpr int32_t kSfxSearchReadSize = kSfxSearchBufferSize - 16;
constexpr int64_t kMarkerSearchStart = kMarkerSize;
constexpr int64_t kMarkerSearchEnd = kMarkerSearchStart + kSfxSearchReadSize;  // 524,279
constexpr int64_t kLastMarkerOffset = kMarkerSearchEnd - kMarkerSize;        // 524,272

// The texts block starts with "***messages**" and is looked for from the
// file's start in 64 chunks of 8,192 bytes; consecutive chunks overlap by 16
// bytes, so a block start across a chunk border is found in the next chunk.
// The search stops at the first archive marker: the texts precede the archive.
constexpr int32_t kTextsChunkSize = 8192;
constexpr int kTextsChunkCount = 64;
constexpr int32_t kTextsChunkOverlap = 16;
// The last start position the search tests: 523,264.
constexpr int64_t kLastTextsBlockOffset = int64_t{kTextsChunkCount} * (kTextsChunkSize - kTextsChunkOverlap);
constexpr int kTextsBlockMarkerSize = 13;

// "***messages**". Compared byte by byte, never kept as one string, so that
// the module's own bytes never hold the marker it looks for.
constexpr bool IsTextsBlockMarker(const uint8_t* b) {
  return b[0] == '*' && b[1] == '*' && b[2] == '*' && b[3] == 'm' && b[4] == 'e' && b[5] == 's' && b[6] == 's' &&
         b[7] == 'a' && b[8] == 'g' && b[9] == 'e' && b[10] == 's' && b[11] == '*' && b[12] == '*';
}

// The first six bytes of the archive marker: where the texts search gives up.
constexpr bool IsArchiveMarkerStart(const uint8_t* b) {
  return b[0] == 'V' && b[1] == 'n' && b[2] == 'k' && b[3] == '!' && b[4] == 0x1A && b[5] == 0x07;
}

}  // namespace vnk
