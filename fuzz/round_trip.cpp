/*
 * Packs entries into a one-volume archive in memory, writes it to a file, then walks it with the
 * archive reader and decodes each file block with the LZ decoder. Each decoded entry is compared
 * with its original by size, bytes and CRC. KeptMethod keeps a small most-recently-used cache of
 * packing methods across calls, and SplitEntries cuts the fuzzer's bytes into entries. Any
 * mismatch goes through Fail, which prints the reason and traps, so the fuzzer records the input
 * as a crash.
 */
#include "round_trip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "archive/archive_reader.h"
#include "archive_items.h"
#include "fuzz_run.h"
#include "pack/archive_writer.h"
#include "unpack/lz_decoder.h"

namespace vnk::fuzzing {

namespace {

// Traps rather than returns, so libFuzzer reports the input; `entry` is the index at which the
// problem showed.
[[noreturn]] void Fail(const char* what, size_t entry) {
  std::fprintf(stderr, "round trip: %s (entry %zu)\n", what, entry);
  __builtin_trap();
}

std::vector<uint8_t> WriteArchive(pack::PackingMethod& method, const Entries& entries, bool solid) {
  pack::ArchiveOptions options;
  options.solid = solid;
  pack::MemoryVolumes sink;
  pack::ArchiveWriter writer(sink, method, options);
  if (!writer.Begin()) Fail("the writer cannot begin", 0);
  for (size_t i = 0; i < entries.size(); i++) {
    pack::Entry entry;
    entry.name = "entry" + std::to_string(i);
    entry.data = entries[i];
    if (!writer.Add(entry)) Fail("the writer refuses an entry", i);
  }
  // A round trip expects exactly one volume; the index reported here is the entry count, one past
  // the last entry.
  if (!writer.Finish() || sink.volumes.size() != 1) Fail("the writer cannot finish", entries.size());
  return sink.volumes.front();
}

}  // namespace

pack::PackingMethod& KeptMethod(const std::string& key, const std::function<std::unique_ptr<pack::PackingMethod>()>& make) {
  constexpr size_t kKept = 16;
  // The most recently used first.
  static std::vector<std::pair<std::string, std::unique_ptr<pack::PackingMethod>>> kept;
  // A linear search by key; the cache holds at most 16 methods.
  auto found = kept.begin();
  while (found != kept.end() && found->first != key) ++found;
  if (found == kept.end()) {
    // When full, the least recently used method, at the back, is dropped before the new one is
    // appended; with kKept 16, a 17th distinct key evicts the oldest.
    if (kept.size() == kKept) kept.pop_back();
    kept.emplace_back(key, make());
    found = kept.end() - 1;
  }
  // Moves the found or new method to the front and keeps the others in order; keys [a, b, c] and a
  // hit on c give [c, a, b].
  std::rotate(kept.begin(), found, found + 1);
  return *kept.front().second;
}

Entries SplitEntries(const uint8_t* data, size_t size, size_t count) {
  Entries entries;
  // A count of 0 gives no entries, because the loop does not run; the guard only avoids dividing
  // by zero. Size 10 and count 3 give each 3 and the entries [0,3), [3,6) and [6,10).
  const size_t each = count ? size / count : size;
  for (size_t i = 0; i < count; i++) {
    const size_t start = i * each;
    const size_t end = i + 1 == count ? size : start + each;
    entries.emplace_back(data + start, data + end);
  }
  return entries;
}

void CheckRoundTrip(pack::PackingMethod& method, const Entries& entries, bool solid, const char* purpose) {
  const std::string path = WriteArchiveFile(WriteArchive(method, entries, solid), purpose);
  FuzzRun fuzzRun(0);
  ArchiveReader reader(fuzzRun.run);
  if (!reader.OpenReporting(path.c_str()) || !reader.ProbeArchive(false)) Fail("the reader rejects the archive", 0);
  LzDecoder decoder;
  if (!decoder.StartUp()) Fail("no memory for the decoder", 0);
  size_t next = 0;
  // Stops at the end block or when no further header can be read; a reader that stops early is
  // caught by the missing-entries check below.
  while (reader.ReadHeader() > 0 && reader.lastBlockType != kEndBlock) {
    if (reader.lastBlockType == kFileBlock) {
      if (next == entries.size()) Fail("more entries than were packed", next);
      const std::vector<uint8_t>& original = entries[next];
      // The size is checked before decoding, so the output buffer can be sized from the original.
      if (reader.fileHeader.unpackedSize64 != original.size()) Fail("wrong unpacked size", next);
      std::vector<uint8_t> output(original.size());
      uint32_t crc = 0;
      const uint64_t produced =
          DecodeItem(reader, decoder, output.data(), static_cast<uint32_t>(output.size()), &crc);
      // Both the byte count produced and the bytes must match, so a short decode with a matching
      // prefix still fails.
      if (produced != original.size() || output != original) Fail("the entry comes back changed", next);
      if (crc != reader.fileHeader.dataCrc) Fail("the stored CRC differs", next);
      next++;
    }
    // Runs after every header, whether a file block or not, to move past its data to the next
    // block.
    reader.SkipToNextBlock();
  }
  if (next != entries.size()) Fail("entries are missing", next);
}

}  // namespace vnk::fuzzing
