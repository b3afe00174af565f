// Where an item's unpacked bytes go: an output file, a block of memory, a
// growing buffer, or nowhere (a test run, or an entry decoded only to keep a
// solid archive's decoder state). Keeps the CRC-32 of everything it is given
// for the caller's check, counts the run's output against its limit, and
// polls for a cancel at every write.
#pragma once
#include <cstdint>

#include "support/grow_buffer.h"
#include "unpack/data_path.h"

namespace vnk {

class OutputFile;
class Run;

class UnpackedSink final : public UnpackedOutput {
 public:
  // Writes nowhere until told otherwise.
  explicit UnpackedSink(Run& run) : run_(run) {}

  void ToFile(OutputFile& file) { target_ = Target::File, file_ = &file; }
  // At most `size` bytes into `block`; a write that does not fit is dropped
  // whole.
  void ToMemory(uint8_t* block, uint32_t size) { target_ = Target::Block, position_ = block, room_ = size; }
  // Appended to `buffer` (emptied first), which grows with what is really
  // written, up to `limit` bytes: a size claimed by a header costs no memory
  // before the data is there to fill it.
  void ToBuffer(GrowBuffer<uint8_t>& buffer, uint32_t limit);
  // The CRC is not kept (an entry skipped in a solid archive).
  void SkipCrc() { crcOn_ = false; }

  bool WriteUnpacked(const uint8_t* data, uint32_t count) override;

  // The finished CRC-32 of what was written.
  uint32_t Crc() const { return ~crc_; }
  uint64_t BytesWritten() const { return written_; }

 private:
  enum class Target { Nowhere, File, Block, Buffer };

  Run& run_;
  Target target_ = Target::Nowhere;
  OutputFile* file_ = nullptr;
  uint8_t* position_ = nullptr;
  GrowBuffer<uint8_t>* buffer_ = nullptr;
  uint32_t room_ = 0;
  bool crcOn_ = true;
  uint32_t crc_ = 0xFFFFFFFFu;
  uint64_t written_ = 0;
};

}  // namespace vnk
