// The standard CRC-32 (reflected, polynomial 0xEDB88320, as zip and PNG use).
//
// Crc32Update applies no initial value and no final inversion: callers start
// from 0xFFFFFFFF and compare or print the inverted result. It checks file and
// service data, yields the 16-bit header check value, identifies standard
// filter programs and forms the keys of replacement texts.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vnk {

// Builds the tables if they are not built yet; cheap to call at the start of
// every pass over an archive.
void PrepareCrc32Table();

uint32_t Crc32Update(uint32_t crc, const void* data, size_t length);

// The finished CRC-32 of a buffer: initial 0xFFFFFFFF, final inversion.
inline uint32_t Crc32(const void* data, size_t length) {
  return ~Crc32Update(0xFFFFFFFFu, data, length);
}

}  // namespace vnk
