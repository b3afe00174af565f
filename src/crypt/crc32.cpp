// CRC-32 by "slicing by 8": eight tables let the loop fold eight input bytes
// per step with independent lookups, several times faster than the classic
// byte-at-a-time loop, which it reproduces exactly (table 0 is the classic
// table). Extraction checks every output byte, so this sits on the hot path:
// long runs go to the carry-less multiplication kernel (crc32_clmul.cpp)
// where the processor has it.
#include "crypt/crc32.h"

#include <cstdint>

#include "crypt/crypt_kernels.h"

#include "support/byte_order.h"

namespace vnk {

namespace {

// Process-wide and read-only once built (PrepareCrc32Table, at the start of
// a pass): constant tables computed rather than written out.
uint32_t gTables[8][256];

void BuildTables() {
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; bit++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    gTables[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; i++) {
    for (int t = 1; t < 8; t++) {
      uint32_t prev = gTables[t - 1][i];
      gTables[t][i] = gTables[0][prev & 0xFF] ^ (prev >> 8);
    }
  }
}

// Below this the table loop is as fast, and the folding needs 64 bytes.
constexpr size_t kClmulMinimum = 256;

}  // namespace

uint32_t Crc32UpdateClmul(uint32_t crc, const uint8_t* data, size_t length);

void PrepareCrc32Table() {
  // Entry 1 is non-zero once the table is built.
  if (gTables[0][1] == 0) BuildTables();
}

uint32_t Crc32Update(uint32_t crc, const void* data, size_t length) {
  PrepareCrc32Table();
  const uint8_t* p = static_cast<const uint8_t*>(data);
#if defined(__i386__) || defined(__x86_64__)
  // Long runs go to the carry-less multiplication, 16 bytes at a time.
  if (length >= kClmulMinimum && CpuHasCarrylessMultiply()) {
    const size_t folded = length & ~static_cast<size_t>(15);
    crc = Crc32UpdateClmul(crc, p, folded);
    p += folded;
    length -= folded;
  }
#endif
  for (; length && (reinterpret_cast<uintptr_t>(p) & 7); length--) {
    crc = gTables[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  }
  for (; length >= 8; length -= 8, p += 8) {
    uint32_t low = crc ^ LoadLittle32(p);
    uint32_t high = LoadLittle32(p + 4);
    crc = gTables[7][low & 0xFF] ^ gTables[6][(low >> 8) & 0xFF] ^ gTables[5][(low >> 16) & 0xFF] ^
          gTables[4][low >> 24] ^ gTables[3][high & 0xFF] ^ gTables[2][(high >> 8) & 0xFF] ^
          gTables[1][(high >> 16) & 0xFF] ^ gTables[0][high >> 24];
  }
  while (length--) crc = gTables[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace vnk
