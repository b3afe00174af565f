#include "unpack/unpack_io.h"

#include <cstring>

#include "crypt/crc32.h"
#include "format/block_format.h"
#include "support/error_reporter.h"
#include "support/file_handle.h"
#include "support/memory.h"
#include "support/user_interface.h"

namespace vnk {

void UnpackIO::Reset() {
  source = nullptr;
  output = nullptr;
  packedLeft = 0;
  continuesInNextVolume = false;
  volumeSwitchFailed = false;
  subHeader = nullptr;
  discardOutput = false;
  skipOutputCrc = false;
  progressOn = true;
  memoryOutput = false;
  memoryBuffer = nullptr;
  memoryPosition = nullptr;
  memoryRoom = 0;
  bytesRead = 0;
  bytesWritten = 0;
  outputCrc = 0xFFFFFFFFu;
  rawInputCrc = 0xFFFFFFFFu;
  decryptionMethod = 0;
}

void UnpackIO::AttachFiles(PackedSource* packedSource, FileHandle* outputFile) {
  if (packedSource) source = packedSource;
  if (outputFile) output = outputFile;
}

void UnpackIO::SetDecryption(int method, const char* password, const uint8_t* salt, bool preserveInput) {
  const bool havePassword = password && password[0];
  decryptionMethod = havePassword ? method : 0;
  if (havePassword && method >= 29) decryptor.SetKey(password, salt, preserveInput);
}

void UnpackIO::SetMemoryOutput(uint8_t* block, uint32_t size) {
  memoryOutput = true;
  memoryBuffer = nullptr;
  memoryPosition = block;
  memoryRoom = size;
}

void UnpackIO::SetMemoryOutput(GrowBuffer<uint8_t>* buffer, uint32_t limit) {
  memoryOutput = true;
  memoryBuffer = buffer;
  memoryBuffer->SetSize(0);
  memoryPosition = nullptr;
  memoryRoom = limit;
}

int32_t UnpackIO::ReadPacked(uint8_t* buffer, uint32_t count) {
  int64_t total = 0;
  int32_t lastRead = 0;
  uint8_t* position = buffer;
  while (count > 0) {
    const uint32_t chunk = packedLeft < static_cast<int64_t>(count) ? static_cast<uint32_t>(packedLeft > 0 ? packedLeft : 0) : count;
    if (!source->IsSourceOpen()) return -1;
    // With nothing left of the item in this volume the system is not asked
    // at all: a decoder that keeps refilling after its last byte would make
    // a call for nothing on every step.
    lastRead = chunk > 0 ? source->ReadSource(position, static_cast<int32_t>(chunk)) : 0;
    if (lastRead < 0) break;
    const FileHeader& header = subHeader ? *subHeader : source->CurrentFileHeader();
    // The packed CRC of a split part covers the raw (still encrypted) bytes
    // that did arrive: a volume that ends early delivers fewer than asked.
    if (header.Flags() & kFileContinuesInNext) rawInputCrc = Crc32Update(rawInputCrc, position, lastRead);
    bytesRead += lastRead;
    total += lastRead;
    position += lastRead;
    count -= lastRead;
    packedLeft -= lastRead;
    if (packedLeft == 0 && continuesInNextVolume) {
      const VolumeSwitch next = source->SwitchToNextVolume(rawInputCrc);
      if (!next.opened) {
        volumeSwitchFailed = true;
        return -1;
      }
      continuesInNextVolume = next.continuesInNextVolume;
      packedLeft = next.packedSize;
      archiveSize = next.volumeSize;
      bytesRead = 0;
      rawInputCrc = 0xFFFFFFFFu;
      continue;
    }
    break;
  }
  if (source && progressOn) UpdateProgress(archiveSize, source->CurrentBlockPosition() + bytesRead);
  int32_t result = -1;
  if (lastRead >= 0) {
    result = static_cast<int32_t>(total);
    if (decryptionMethod != 0) decryptor.Decrypt(buffer, (total + 15) & ~static_cast<int64_t>(15));
  }
  CheckUserBreak();
  return result;
}

void UnpackIO::WriteUnpacked(const uint8_t* buffer, uint32_t count) {
  if (memoryOutput) {
    // A write that does not fit is dropped whole.
    if (count <= memoryRoom && count > 0) {
      if (memoryBuffer) {
        memoryBuffer->Append(buffer, count);
      } else {
        std::memcpy(memoryPosition, buffer, count);
        memoryPosition += count;
      }
      memoryRoom -= count;
    }
  } else if (!discardOutput) {
    output->Write(buffer, count);
  }
  bytesWritten += count;
  if (!skipOutputCrc) outputCrc = Crc32Update(outputCrc, buffer, count);
  CheckUserBreak();
}

void UnpackIO::CopyStored(int64_t unpackedSize) {
  constexpr uint32_t kCopyBlockSize = 65536;
  uint8_t* buffer = static_cast<uint8_t*>(AllocateOrDie(kCopyBlockSize));
  int64_t left = unpackedSize;
  // Reading goes on until the packed data is exhausted, even when more was
  // stored than the unpacked size: the next item starts after all of it.
  for (;;) {
    const int32_t read = ReadPacked(buffer, kCopyBlockSize);
    if (read <= 0) break;
    const int64_t write = read < left ? read : left;
    WriteUnpacked(buffer, static_cast<uint32_t>(write > 0 ? write : 0));
    left -= write;
  }
  FreeMemory(buffer);
}

}  // namespace vnk
