// The packed data of one item (a file or service block just read), as its
// decoder reads it: limited to the item's packed size, continued in the next
// volume when the item goes on there, checked part by part (the CRC of the
// raw bytes of each part of a split item), decrypted in place, with the
// progress of the run shown and a cancel polled at every read.
//
// Made for one item and dropped after it: the reader's position is the
// source's only state that outlives it.
#pragma once
#include <cstdint>

#include "crypt/aes_decryptor.h"
#include "unpack/data_path.h"

namespace vnk {

class ArchiveReader;
class Run;
struct FileHeader;

class ItemSource final : public PackedInput {
 public:
  // `header` is the reader's record of the item (fileHeader or
  // serviceHeader), which a volume switch fills with the continuation's;
  // the reader stands at the item's data. An encrypted item is decrypted
  // with the run's password.
  ItemSource(ArchiveReader& reader, const FileHeader& header);

  // Shows the run's progress as the data is read (off for service data).
  void ShowProgress(bool on) { progressOn_ = on; }

  int32_t ReadPacked(uint8_t* buffer, uint32_t count) override;
  bool HasPackedData() const override { return packedLeft_ > 0 || continuesInNextVolume_; }

  // Whether the data stopped at a next volume that could not be opened
  // ("The required volume is absent" is logged).
  bool VolumeMissing() const { return volumeMissing_; }
  // The CRC-32 (not finished) of the raw bytes read so far of this volume's
  // part of a split item, which the move to the next volume checks.
  uint32_t PartCrcSoFar() const { return rawInputCrc_; }

 private:
  ArchiveReader& reader_;
  Run& run_;
  const FileHeader& header_;
  int64_t packedLeft_;
  bool continuesInNextVolume_;
  bool volumeMissing_ = false;
  bool progressOn_ = true;
  bool decrypting_ = false;
  // Packed bytes read from this volume, for the progress.
  uint64_t bytesRead_ = 0;
  uint32_t rawInputCrc_ = 0xFFFFFFFFu;
  AesDecryptor decryptor_;
};

}  // namespace vnk
