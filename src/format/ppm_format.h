// The PPM block format: the block header (whether the model starts anew,
// its order and heap, the escape byte) and the commands that follow the
// escape symbol. The decoder and the writer's encoder both take them from
// here so that the two cannot drift apart.
#pragma once
#include <cstdint>

namespace vnk::ppm {

// Block header flags, in its first byte (whose top bit marks a PPM block).
constexpr uint8_t kFlagNewModel = 0x20;  // order in the low 5 bits, heap size in the next byte
constexpr uint8_t kFlagNewEscape = 0x40;  // the escape byte follows
constexpr uint8_t kOrderMask = 0x1F;
// The escape byte of an item that has not set one.
constexpr uint8_t kDefaultEscape = 2;

// The order coded by the 5-bit field: 1 to 16 directly, then in steps of 3
// up to 64 (so that one field covers the useful range).
inline uint32_t OrderOfField(uint32_t field) {
  const uint32_t order = field + 1;
  return order > 16 ? 16 + (order - 16) * 3 : order;
}
// The heap of a block header's memory byte: (byte + 1) MiB.
inline uint32_t HeapSizeOfByte(uint32_t memory) { return (memory + 1) << 20; }

enum Command : uint8_t {
  kNewBlock = 0,       // a block header follows (LZ or PPM)
  kLiteralEscape = 1,  // the escape byte itself (so does any unknown command)
  kItemEnd = 2,
  kFilterRecord = 3,   // a filter record, one symbol per byte
  kMatch = 4,          // 3 bytes of distance - kMatchMinDistance, 1 of length - kMatchMinLength
  kRun = 5,            // 1 byte of length - kRunMinLength, distance 1
};

constexpr uint32_t kMatchMinLength = 32;
constexpr uint32_t kMatchMinDistance = 2;
constexpr uint32_t kRunMinLength = 4;

}  // namespace vnk::ppm
