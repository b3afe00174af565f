/*
 * Finds the replacement-text block in the module file, decodes it in place, and looks up
 * replacements by a CRC-derived key. LoadTextOverrides resolves the file's path, scans it chunk by
 * chunk for the block's marker, reads and decodes the block, then asks TranslateText for the
 * layout direction. TranslateText hashes the kind, context and source text into an 8-digit key and
 * scans the decoded entries for it. FindEntry and the decoder rely on raw line breaks having been
 * turned into separators.
 */
#include "app/text_overrides.h"

#include <cstring>

#include "base/strings.h"
#include "crypt/crc32.h"
#include "format/self_extractor_layout.h"
#include "platform/platform.h"
#include "support/file.h"
#include "support/file_access.h"
#include "support/format_text.h"
#include "support/memory.h"

namespace vnk {

TextOverrides::~TextOverrides() { FreeMemory(text); }

namespace {

constexpr char kSeparator = 0x0C;
// A replacement without a separator after it is taken this far at most.
constexpr size_t kUnendedReplacementSize = 255;

// The position of the block in the file, or -1.
int64_t FindBlock(File& file) {
  uint8_t chunk[kTextsChunkSize];
  for (int i = 0; i < kTextsChunkCount; i++) {
    int64_t chunkStart = file.Tell();
    int32_t read = file.Read(chunk, kTextsChunkSize);
    if (chunkStart < 0 || read < kTextsChunkOverlap) return -1;
    // The last kTextsChunkOverlap bytes are not tested here; the seek below rereads them at the
    // start of the next chunk, so a marker spanning a chunk boundary is still found.
    for (int32_t at = 0; at <= read - kTextsChunkOverlap; at++) {
      if (IsTextsBlockMarker(chunk + at)) return chunkStart + at;
      // The block must come before the archive: meeting the archive's marker first ends the
      // search.
      if (IsArchiveMarkerStart(chunk + at)) return -1;
    }
    if (!file.Seek(chunkStart + read - kTextsChunkOverlap, File::kBegin)) return -1;
  }
  return -1;
}

void ResolveModuleFolder(const char* path, char* resolved) {
  // A bare name lies beside the running module.
  if (std::strchr(path, '\\') || std::strchr(path, '/')) {
    CopyString(resolved, path, kNameBufferSize);
    return;
  }
  resolved[0] = 0;
  char module[kNameBufferSize];
  if (!platform::GetModulePath(module, sizeof module)) return;
  char* slash = std::strrchr(module, '\\');
  if (!slash) slash = std::strrchr(module, '/');
  if (!slash) return;
  slash[1] = 0;
  FormatText(resolved, kNameBufferSize, "%s%s", module, path);
}

void ReadBlock(TextOverrides& overrides, const char* path) {
  // Only read: the module's own file, through no run's confinement.
  FileAccess access;
  File file(access);
  if (!path[0] || !file.Open(path)) return;
  int64_t start = FindBlock(file);
  if (start < 0 || !file.Seek(start, File::kBegin)) return;
  // The extra bytes leave room for the terminator after a read of the full kOverridesBlockSize.
  char* text = static_cast<char*>(AllocateMemory(kOverridesBlockSize + 1024));
  if (!text) return;
  int32_t read = file.Read(text, kOverridesBlockSize);
  // A failed read leaves an empty block.
  text[read > 0 ? read : 0] = 0;
  // A block loaded earlier is released, so loading twice does not leak.
  FreeMemory(overrides.text);
  overrides.length = static_cast<int32_t>(DecodeOverridesBlock(text));
  overrides.text = text;
}

char EscapedByte(char letter) {
  switch (letter) {
    case '\\':
      return '\\';
    case '"':
      return '"';
    case 'r':
      return '\r';
    case 'n':
      return '\n';
    case 't':
      return '\t';
  }
  // An unknown escape letter gives 0, so the backslash is kept as an ordinary byte.
  return 0;
}

// The entry for `key`: the position after its opening quote, or null.
const char* FindEntry(const TextOverrides& overrides, const char* key) {
  for (const char* entry = overrides.text; *entry;) {
    // Lines not of the form key, "=", quote are passed over, such as the marker line at the
    // block's start.
    if (std::strncmp(entry, key, 8) == 0 && entry[8] == '=' && entry[9] == '"') return entry + 10;
    while (*entry && *entry != kSeparator) entry++;
    while (*entry == kSeparator) entry++;
  }
  return nullptr;
}

}  // namespace

size_t DecodeOverridesBlock(char* block) {
  char* out = block;
  for (const char* in = block; *in; in++) {
    // Decoding can only shrink the text (an escape's two bytes become one), so writing in place
    // never overtakes the reading position.
    char escaped = in[0] == '\\' ? EscapedByte(in[1]) : 0;
    if (escaped) {
      *out++ = escaped;
      in++;
    } else {
      *out++ = *in == '\r' || *in == '\n' ? kSeparator : *in;
    }
  }
  *out = 0;
  return static_cast<size_t>(out - block);
}

void LoadTextOverrides(TextOverrides& overrides, const char* modulePath) {
  char path[kNameBufferSize];
  ResolveModuleFolder(modulePath, path);
  ReadBlock(overrides, path);
  char direction[8];
  // With no "LTR" entry the source "LTR" is copied, so only an entry reading exactly "RTL" turns
  // right-to-left on.
  TranslateText(overrides, '$', "LTR", "LTR", direction, sizeof direction);
  overrides.rightToLeft = std::strcmp(direction, "RTL") == 0;
}

void TranslateText(const TextOverrides& overrides, char kind, const char* context, const char* source,
                   char* destination, size_t size) {
  const char* replacement = nullptr;
  if (overrides.text) {
    PrepareCrc32Table();
    // The usual CRC-32: start at all ones and invert at the end.
    uint32_t crc = Crc32Update(0xFFFFFFFFu, &kind, 1);
    if (context) crc = Crc32Update(crc, context, std::strlen(context));
    crc = Crc32Update(crc, source, std::strlen(source));
    char key[16];
    FormatText(key, sizeof key, "%08x", ~crc);
    replacement = FindEntry(overrides, key);
  }
  if (!replacement) {
    if (destination != source) CopyString(destination, source, size);
    return;
  }
  // Up to and including the separator, then cut at the last quote: that
  // drops the closing quote and the separator after it.
  const char* separator = std::strchr(replacement, kSeparator);
  // For example, a replacement Hi" followed by a separator gives length 4; the copy holds Hi" and
  // the separator, and cutting at the last quote leaves Hi.
  size_t length = separator ? static_cast<size_t>(separator - replacement) + 1 : kUnendedReplacementSize;
  CopyString(destination, replacement, length + 1 < size ? length + 1 : size);
  if (char* quote = std::strrchr(destination, '"')) *quote = 0;
}

}  // namespace vnk
