// The single road between an item's packed data in the archive and its
// unpacked bytes. Decoders and the stored copy never touch files themselves:
// they ask UnpackIO for packed bytes and hand it unpacked ones.
//
// On the way in it limits reads to the item's packed size, continues the item
// in the next volume, keeps the CRC of the raw packed bytes of split items and
// decrypts in place. On the way out it writes to a file, to a memory block or
// nowhere (test mode), and keeps the CRC of the output for the caller's check.
// It holds no buffer of its own: buffers belong to the callers, so packed
// bytes land straight in the decoder's buffer and output goes straight to the
// file.
#pragma once
#include <cstdint>

#include "crypt/aes_decryptor.h"
#include "support/grow_buffer.h"

namespace vnk {

class FileHandle;
struct FileHeader;

// What a move to the next volume found: whether the next volume opened, and
// then what of the item being read it holds.
struct VolumeSwitch {
  bool opened = false;
  bool continuesInNextVolume = false;  // the item goes on in yet another volume
  int64_t packedSize = 0;              // the item's packed bytes in this volume
  uint64_t volumeSize = 0;             // the size of the volume's file
};

// Where an item's packed bytes come from: the open archive, which knows the
// item's record and can go on to the next volume.
class PackedSource {
 public:
  virtual bool IsSourceOpen() const = 0;
  // Reads up to `count` bytes at the current position; -1 on failure.
  virtual int32_t ReadSource(uint8_t* buffer, int32_t count) = 0;
  // The record of the file block read last.
  virtual const FileHeader& CurrentFileHeader() const = 0;
  // Where the block being read starts in the current volume.
  virtual int64_t CurrentBlockPosition() const = 0;
  // Closes this volume and opens the next one, positioned at the continuation
  // of the item being read. `partCrc`: the CRC of the packed bytes of this
  // volume's part, checked against the part's record.
  virtual VolumeSwitch SwitchToNextVolume(uint32_t partCrc) = 0;

 protected:
  ~PackedSource() = default;
};

class UnpackIO {
 public:
  // Every field back to its initial value; the decryptor keeps its state.
  void Reset();
  // Stores each argument that is given; null leaves the field as it is.
  void AttachFiles(PackedSource* packedSource, FileHandle* outputFile);
  // method: the item's unpack version when it is encrypted, else 0.
  void SetDecryption(int method, const char* password, const uint8_t* salt, bool preserveInput);
  void SetMemoryOutput(uint8_t* block, uint32_t size);
  // Output goes to the end of `buffer` (emptied first), which grows with
  // what is really written, up to `limit` bytes: a size claimed by a header
  // costs no memory before the data is there to fill it.
  void SetMemoryOutput(GrowBuffer<uint8_t>* buffer, uint32_t limit);

  // Fills the start of `buffer` with up to `count` decrypted packed bytes.
  // Returns the count delivered, 0 at the end of the item's data, -1 on
  // failure. Callers ask for multiples of 16 whenever the item may be
  // encrypted, so the decrypted range stays inside their buffer.
  int32_t ReadPacked(uint8_t* buffer, uint32_t count);
  // Whether ReadPacked can deliver more of the item: bytes left in this
  // volume, or a continuation in the next one.
  bool HasPackedData() const { return packedLeft > 0 || continuesInNextVolume; }
  void WriteUnpacked(const uint8_t* buffer, uint32_t count);
  // The whole extraction of an item stored without compression.
  void CopyStored(int64_t unpackedSize);

  PackedSource* source = nullptr;
  FileHandle* output = nullptr;
  int64_t packedLeft = 0;
  bool continuesInNextVolume = false;
  bool volumeSwitchFailed = false;
  const FileHeader* subHeader = nullptr;
  bool discardOutput = false;
  bool skipOutputCrc = false;
  bool progressOn = true;
  bool memoryOutput = false;
  GrowBuffer<uint8_t>* memoryBuffer = nullptr;
  uint8_t* memoryPosition = nullptr;
  uint32_t memoryRoom = 0;
  uint64_t bytesRead = 0;
  uint64_t bytesWritten = 0;
  uint64_t archiveSize = 0;
  uint32_t outputCrc = 0xFFFFFFFFu;
  uint32_t rawInputCrc = 0xFFFFFFFFu;
  int decryptionMethod = 0;
  AesDecryptor decryptor;
};

}  // namespace vnk
