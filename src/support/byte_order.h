// Byte-order helpers: explicit little- and big-endian loads and stores. On a
// little-endian host the little-endian forms are plain copies, which
// compilers turn into single moves, also on the decoders' hottest paths.
#pragma once
#include <cstdint>
#include <cstring>

namespace vnk {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kHostIsLittleEndian = true;
#else
constexpr bool kHostIsLittleEndian = false;
#endif

inline uint16_t LoadLittle16(const uint8_t* p) {
  if constexpr (kHostIsLittleEndian) {
    uint16_t value;
    std::memcpy(&value, p, 2);
    return value;
  } else {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
}

inline uint32_t LoadLittle32(const uint8_t* p) {
  if constexpr (kHostIsLittleEndian) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
  } else {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
}

inline void StoreLittle16(uint8_t* p, uint16_t value) {
  if constexpr (kHostIsLittleEndian) {
    std::memcpy(p, &value, 2);
  } else {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
  }
}

inline void StoreLittle32(uint8_t* p, uint32_t value) {
  if constexpr (kHostIsLittleEndian) {
    std::memcpy(p, &value, 4);
  } else {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
  }
}

inline uint32_t LoadBig32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

inline uint32_t RotateWordLeft(uint32_t value, int bits) {
  return bits ? (value << bits) | (value >> (32 - bits)) : value;
}

}  // namespace vnk
