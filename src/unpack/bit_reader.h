// The most-significant-bit-first reader over a decoder's 32 KiB input buffer.
//
// It never checks its position against the valid data: its owner refills the
// buffer early enough (RefillInput keeps 30 bytes ahead of the LZ steps) and
// stops when the position has run past the bytes read. Reads beyond the valid
// bytes see stale buffer contents, which keeps the output of a truncated
// stream fixed. The buffer has a zeroed tail beyond its 32 KiB so that the
// word-sized loads of the decoders can never leave the allocation, whatever a
// damaged stream does.
#pragma once
#include <cstdint>

namespace vnk {

class BitReader {
 public:
  static constexpr int32_t kBufferSize = 32768;
  // Room for an 8-byte load at the last byte a decoder can reach.
  static constexpr int32_t kBufferTail = 64;

  BitReader() = default;
  ~BitReader();
  BitReader(const BitReader&) = delete;
  BitReader& operator=(const BitReader&) = delete;

  // The buffer, allocated once; false when the memory is not there.
  [[nodiscard]] bool Allocate();

  // The next 16 bits, first bit in the most significant place.
  uint32_t PeekBits() const { return PeekAt(buffer, BitPosition()); }
  void SkipBits(uint32_t count) {
    bitOffset += count;
    position += static_cast<int32_t>(bitOffset >> 3);
    bitOffset &= 7;
  }
  void Reset() {
    position = 0;
    bitOffset = 0;
  }

  uint32_t BitPosition() const { return static_cast<uint32_t>(position) * 8 + bitOffset; }
  void SetBitPosition(uint32_t bits) {
    position = static_cast<int32_t>(bits >> 3);
    bitOffset = bits & 7;
  }

  // The 16 bits at bit index `bits` of `data`: a big-endian 32-bit load,
  // shifted so that the bit wanted comes first. Decoders that keep their bit
  // position in a register use this directly.
  static uint32_t PeekAt(const uint8_t* data, uint32_t bits) {
    const uint8_t* p = data + (bits >> 3);
    // Compilers turn this into one load and a byte swap.
    const uint32_t word = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    return ((word << (bits & 7)) >> 16) & 0xFFFF;
  }

  uint8_t* buffer = nullptr;
  int32_t position = 0;
  uint32_t bitOffset = 0;
};

}  // namespace vnk
