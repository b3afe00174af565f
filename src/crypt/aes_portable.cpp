// AES-128 CBC decryption with lookup tables: the portable twin of aes_ni.cpp.
//
// Each inner round is sixteen table lookups: for every output column, one
// lookup per row in the decryption table of that row (InvSubBytes and
// InvMixColumns at once), taken from the column that InvShiftRows brings
// there, then the round key. The last round uses the inverse S-box alone.
#include "crypt/aes_tables.h"
#include "crypt/crypt_kernels.h"

namespace vnk {

namespace {

inline uint32_t Byte(uint32_t word, int row) { return (word >> (8 * row)) & 0xFF; }

void DecryptBlock(const AesTables& tables, const uint8_t* roundKeys, const uint8_t* in, uint8_t* out) {
  uint32_t s[4];
  for (int c = 0; c < 4; c++) s[c] = LoadLittle32(in + 4 * c) ^ LoadLittle32(roundKeys + 4 * c);
  const uint32_t(*t)[256] = tables.decrypt;
  for (int round = 1; round < 10; round++) {
    const uint8_t* key = roundKeys + 16 * round;
    uint32_t n[4];
    // Row r of column c comes from column c - r (InvShiftRows).
    for (int c = 0; c < 4; c++) {
      n[c] = t[0][Byte(s[c], 0)] ^ t[1][Byte(s[(c + 3) & 3], 1)] ^ t[2][Byte(s[(c + 2) & 3], 2)] ^
             t[3][Byte(s[(c + 1) & 3], 3)] ^ LoadLittle32(key + 4 * c);
    }
    for (int c = 0; c < 4; c++) s[c] = n[c];
  }
  const uint8_t* inverse = tables.inverseSbox;
  const uint8_t* key = roundKeys + 16 * 10;
  for (int c = 0; c < 4; c++) {
    const uint32_t column = inverse[Byte(s[c], 0)] | (inverse[Byte(s[(c + 3) & 3], 1)] << 8) |
                            (inverse[Byte(s[(c + 2) & 3], 2)] << 16) |
                            (static_cast<uint32_t>(inverse[Byte(s[(c + 1) & 3], 3)]) << 24);
    StoreLittle32(out + 4 * c, column ^ LoadLittle32(key + 4 * c));
  }
}

}  // namespace

void AesCbcDecryptPortable(const uint8_t* roundKeys, uint8_t* chain, uint8_t* data, size_t blocks) {
  const AesTables& tables = GetAesTables();
  for (; blocks; blocks--, data += 16) {
    // The ciphertext becomes the next chaining value; it is kept before the
    // plain text overwrites it.
    uint8_t cipher[16];
    for (int i = 0; i < 16; i++) cipher[i] = data[i];
    DecryptBlock(tables, roundKeys, cipher, data);
    for (int i = 0; i < 16; i++) {
      data[i] ^= chain[i];
      chain[i] = cipher[i];
    }
  }
}

}  // namespace vnk
