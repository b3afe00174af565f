#include "crypt/aes_tables.h"

#include "support/memory.h"

namespace vnk {

namespace {

// Process-wide and read-only once built, on first use: constant tables
// computed rather than written out.
AesTables gTables;
bool gTablesBuilt = false;

uint8_t RotateLeft8(uint8_t value, int bits) { return static_cast<uint8_t>((value << bits) | (value >> (8 - bits))); }

// The S-box is the affine map of FIPS-197 applied to the multiplicative
// inverse. Inverses come from the powers of the generator 3: if x = 3^k then
// 1/x = 3^(255-k).
void BuildSboxes(AesTables& tables) {
  uint8_t power[255];
  uint8_t logarithm[256] = {};
  uint8_t x = 1;
  for (int k = 0; k < 255; k++) {
    power[k] = x;
    logarithm[x] = static_cast<uint8_t>(k);
    x = GfMultiply(x, 3);
  }
  for (int value = 0; value < 256; value++) {
    const uint8_t inverse = value ? power[(255 - logarithm[value]) % 255] : 0;
    const uint8_t s = inverse ^ RotateLeft8(inverse, 1) ^ RotateLeft8(inverse, 2) ^ RotateLeft8(inverse, 3) ^
                      RotateLeft8(inverse, 4) ^ 0x63;
    tables.sbox[value] = s;
    tables.inverseSbox[s] = static_cast<uint8_t>(value);
  }
}

void BuildDecryptionTables(AesTables& tables) {
  for (int x = 0; x < 256; x++) {
    const uint8_t s = tables.inverseSbox[x];
    const uint32_t column = GfMultiply(s, 0x0E) | (GfMultiply(s, 0x09) << 8) | (GfMultiply(s, 0x0D) << 16) |
                            (static_cast<uint32_t>(GfMultiply(s, 0x0B)) << 24);
    for (int r = 0; r < 4; r++) tables.decrypt[r][x] = RotateWordLeft(column, 8 * r);
  }
}

uint32_t SubWord(const AesTables& tables, uint32_t word) {
  return tables.sbox[word & 0xFF] | (tables.sbox[(word >> 8) & 0xFF] << 8) |
         (tables.sbox[(word >> 16) & 0xFF] << 16) | (static_cast<uint32_t>(tables.sbox[word >> 24]) << 24);
}

// InvMixColumns of one column: the decryption tables undo the S-box they
// include when fed S-box values.
uint32_t InverseMixColumn(const AesTables& tables, uint32_t word) {
  return tables.decrypt[0][tables.sbox[word & 0xFF]] ^ tables.decrypt[1][tables.sbox[(word >> 8) & 0xFF]] ^
         tables.decrypt[2][tables.sbox[(word >> 16) & 0xFF]] ^ tables.decrypt[3][tables.sbox[word >> 24]];
}

}  // namespace

uint8_t GfMultiply(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (; b; b >>= 1) {
    if (b & 1) product ^= a;
    a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
  }
  return product;
}

const AesTables& GetAesTables() {
  if (!gTablesBuilt) {
    BuildSboxes(gTables);
    BuildDecryptionTables(gTables);
    gTablesBuilt = true;
  }
  return gTables;
}

void ExpandAesKey(const uint8_t key[16], uint8_t roundKeys[kAesRoundKeyBytes]) {
  const AesTables& tables = GetAesTables();
  uint32_t words[44];
  for (int i = 0; i < 4; i++) words[i] = LoadLittle32(key + 4 * i);
  uint8_t roundConstant = 1;
  for (int i = 4; i < 44; i++) {
    uint32_t word = words[i - 1];
    if (i % 4 == 0) {
      // RotWord moves the first byte of the column to the end.
      word = SubWord(tables, RotateWordLeft(word, 24)) ^ roundConstant;
      roundConstant = GfMultiply(roundConstant, 2);
    }
    words[i] = words[i - 4] ^ word;
  }
  for (int i = 0; i < 44; i++) StoreLittle32(roundKeys + 4 * i, words[i]);
  WipeMemory(words, sizeof words);
}

void MakeAesDecryptionKeys(const uint8_t key[16], uint8_t roundKeys[kAesRoundKeyBytes]) {
  const AesTables& tables = GetAesTables();
  uint8_t encryption[kAesRoundKeyBytes];
  ExpandAesKey(key, encryption);
  for (int round = 0; round <= 10; round++) {
    const uint8_t* from = encryption + 16 * (10 - round);
    for (int c = 0; c < 4; c++) {
      uint32_t word = LoadLittle32(from + 4 * c);
      if (round != 0 && round != 10) word = InverseMixColumn(tables, word);
      StoreLittle32(roundKeys + 16 * round + 4 * c, word);
    }
  }
  WipeMemory(encryption, sizeof encryption);
}

}  // namespace vnk
