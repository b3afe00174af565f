// The bytes of one block header, taken from the archive file as the reader
// needs them, and served field by field.
//
// Reads never go past the bytes taken: a header too short for the fields its
// flags announce would otherwise be parsed from whatever follows it. A read
// beyond the header yields zeros and marks the buffer as overrun, which the
// reader treats as a corrupt header.
#pragma once
#include <cstdint>

#include "support/grow_buffer.h"

namespace vnk {

class AesDecryptor;
class ArchiveReader;

class HeaderBuffer {
 public:
  explicit HeaderBuffer(ArchiveReader& archive) : archive_(archive) {}

  // With a decryptor, bytes are read in whole 16-byte blocks and decrypted in
  // place, continuing the CBC chain; the padding read ahead is kept for later
  // Fill calls.
  void SetDecryptor(AesDecryptor* decryptor) { decryptor_ = decryptor; }

  // Takes `count` more header bytes from the file. Without the memory for
  // them nothing is taken, and the run ends.
  void Fill(int32_t count);

  uint8_t GetByte();
  uint16_t GetUInt16();
  uint32_t GetUInt32();
  void GetBytes(uint8_t* destination, int32_t count);

  // CRC-32 update (no inversions) from 0xFFFFFFFF over bytes 2 up to readPos
  // (partial) or up to all bytes taken; 0xFFFFFFFF with two bytes or fewer.
  uint32_t HeaderCrc(bool partial) const;

  int32_t Filled() const { return filled_; }
  int32_t ReadPos() const { return readPos_; }
  int32_t Left() const { return filled_ - readPos_; }
  // Bytes read and decrypted beyond those taken: the padding of an encrypted header.
  int32_t Spare() const { return static_cast<int32_t>(bytes_.Size()) - filled_; }
  bool Overrun() const { return overrun_; }
  const uint8_t* Bytes() const { return bytes_.Data(); }

 private:
  bool Take(int32_t count);

  ArchiveReader& archive_;
  AesDecryptor* decryptor_ = nullptr;
  GrowBuffer<uint8_t> bytes_;
  int32_t filled_ = 0;
  int32_t readPos_ = 0;
  bool overrun_ = false;
};

}  // namespace vnk
