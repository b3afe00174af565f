// Byte-order helpers for the checksum and cipher code: explicit little- and
// big-endian loads and stores, which compilers turn into plain moves (and a
// byte swap) on x86.
#pragma once
#include <cstdint>

namespace vnk {

inline uint32_t LoadLittle32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void StoreLittle32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

inline uint32_t LoadBig32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

inline uint32_t RotateLeft32(uint32_t value, int bits) {
  return bits ? (value << bits) | (value >> (32 - bits)) : value;
}

}  // namespace vnk
