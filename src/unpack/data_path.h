// The two ends of an item's data path, as the decoders see them: a source of
// packed bytes and a sink of unpacked ones. Decoders never touch files
// themselves. Each extracted entry gets its own pair, which lets go of the
// entry's archive position and output when the entry ends; the decoder
// (with its window) lives on from entry to entry, so solid archives decode
// across them.
//
// The archive side (ItemSource) limits reads to the item's packed size,
// continues the item in the next volume and decrypts; the output side
// (UnpackedSink) writes to a file, to memory or nowhere and keeps the CRC.
// Neither holds a buffer of its own: packed bytes land straight in the
// decoder's buffer and output goes straight to the file.
#pragma once
#include <cstdint>

namespace vnk {

class PackedInput {
 public:
  // Fills the start of `buffer` with up to `count` packed bytes, decrypted.
  // Returns the count delivered, 0 at the end of the item's data, -1 on
  // failure (the item's data stops there; the run may have ended). Callers
  // ask for multiples of 16 whenever the item may be encrypted, so the
  // decrypted range stays inside their buffer.
  virtual int32_t ReadPacked(uint8_t* buffer, uint32_t count) = 0;
  // Whether ReadPacked can deliver more of the item.
  virtual bool HasPackedData() const = 0;

 protected:
  ~PackedInput() = default;
};

class UnpackedOutput {
 public:
  // Takes `count` unpacked bytes. False once nothing more is wanted (the run
  // has ended): the decoder stops.
  virtual bool WriteUnpacked(const uint8_t* data, uint32_t count) = 0;

 protected:
  ~UnpackedOutput() = default;
};

// The whole data of an item stored without compression: read until the
// packed data is exhausted (even when more was stored than the unpacked
// size: the next item starts after all of it), written up to
// `unpackedSize`. False when the memory for the copy's buffer is not there.
[[nodiscard]] bool CopyStored(PackedInput& input, UnpackedOutput& output, int64_t unpackedSize);

}  // namespace vnk
