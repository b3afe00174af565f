/*
 * Reads 16-bit windows and variable-length numbers from any bit position, building each window
 * from three bytes so that every offset is covered.
 */
#include "unpack/vm_bit_input.h"

namespace vnk {

uint32_t VmBitInput::PeekBits() const {
  const uint64_t byte = bitPosition_ >> 3;
  const uint32_t word = (ByteAt(byte) << 16) | (ByteAt(byte + 1) << 8) | ByteAt(byte + 2);
  // With bitPosition_ at 3, the 24-bit word is shifted right by 5 and masked, which leaves bits 3
  // to 18.
  return (word >> (8 - (bitPosition_ & 7))) & 0xFFFF;
}

uint32_t VmBitInput::ReadNumber() {
  switch (ReadBits(2)) {
    case 0:
      return ReadBits(4);
    case 1: {
      const uint32_t high = ReadBits(4);
      // For example, high 0 and a byte of 0x80 give 0xFFFFFF80, which is -128.
      if (high == 0) return 0xFFFFFF00u | ReadBits(8);
      return (high << 4) | ReadBits(4);
    }
    case 2:
      return ReadBits(16);
    default: {
      const uint32_t high = ReadBits(16);
      return (high << 16) | ReadBits(16);
    }
  }
}

}  // namespace vnk
