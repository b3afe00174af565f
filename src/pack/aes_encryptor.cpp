// Table-driven AES-128 encryption: per inner round, sixteen lookups in the
// four encryption tables (SubBytes and MixColumns at once), each taken from
// the column that ShiftRows brings to its place, then the round key.
#include "pack/aes_encryptor.h"

#include <cstring>

#include "crypt/aes_tables.h"
#include "crypt/key_cache.h"
#include "support/memory.h"

namespace vnk::pack {

namespace {

struct EncryptionTables {
  // encrypt[r][x]: MixColumns of the column holding SubBytes(x) in row r.
  uint32_t encrypt[4][256];
  const uint8_t* sbox;
};

const EncryptionTables& GetEncryptionTables() {
  static const EncryptionTables tables = [] {
    EncryptionTables built;
    built.sbox = GetAesTables().sbox;
    for (int x = 0; x < 256; x++) {
      const uint8_t s = built.sbox[x];
      // From low to high the bytes are 2·s, s, s and 3·s, the MixColumns contribution of a byte in
      // row 0; table r rotates that word left by 8·r bits for row r.
      const uint32_t column = GfMultiply(s, 2) | (s << 8) | (s << 16) | (static_cast<uint32_t>(GfMultiply(s, 3)) << 24);
      for (int r = 0; r < 4; r++) built.encrypt[r][x] = RotateWordLeft(column, 8 * r);
    }
    return built;
  }();
  return tables;
}

// Row 0 is the lowest byte, matching LoadLittle32, so row r of column c is block[4c + r].
inline uint32_t Byte(uint32_t word, int row) { return (word >> (8 * row)) & 0xFF; }

void EncryptBlock(const EncryptionTables& tables, const uint8_t* roundKeys, uint8_t* block) {
  uint32_t s[4];
  for (int c = 0; c < 4; c++) s[c] = LoadLittle32(block + 4 * c) ^ LoadLittle32(roundKeys + 4 * c);
  const uint32_t(*t)[256] = tables.encrypt;
  // Rounds 1 to 9 use the tables; round 10 has no MixColumns and uses the S-box below, so 11 round
  // keys, 176 bytes, are read.
  for (int round = 1; round < 10; round++) {
    const uint8_t* key = roundKeys + 16 * round;
    uint32_t n[4];
    // Row r of column c comes from column c + r (ShiftRows).
    for (int c = 0; c < 4; c++) {
      // For example column 3 takes row 1 from column 0, since (3 + 1) & 3 is 0.
      n[c] = t[0][Byte(s[c], 0)] ^ t[1][Byte(s[(c + 1) & 3], 1)] ^ t[2][Byte(s[(c + 2) & 3], 2)] ^
             t[3][Byte(s[(c + 3) & 3], 3)] ^ LoadLittle32(key + 4 * c);
    }
    std::memcpy(s, n, sizeof s);
  }
  const uint8_t* sbox = tables.sbox;
  const uint8_t* key = roundKeys + 16 * 10;
  for (int c = 0; c < 4; c++) {
    // Row 3 is cast first: a byte promoted to int and shifted by 24 could reach the sign bit.
    const uint32_t column = sbox[Byte(s[c], 0)] | (sbox[Byte(s[(c + 1) & 3], 1)] << 8) |
                            (sbox[Byte(s[(c + 2) & 3], 2)] << 16) |
                            (static_cast<uint32_t>(sbox[Byte(s[(c + 3) & 3], 3)]) << 24);
    StoreLittle32(block + 4 * c, column ^ LoadLittle32(key + 4 * c));
  }
}

}  // namespace

AesEncryptor::~AesEncryptor() {
  WipeMemory(chain_, sizeof chain_);
  WipeMemory(roundKeys_, sizeof roundKeys_);
}

void AesEncryptor::SetKey(KeyCache* keys, const char* password, const uint8_t* salt, bool preserveInput) {
  DerivedKey derived;
  if (keys) {
    GetDerivedKey(*keys, password, salt, preserveInput, derived);
  } else {
    DeriveKey(password, salt, preserveInput, derived);
  }
  SetKeyAndIv(derived.key, derived.iv);
  WipeMemory(&derived, sizeof derived);
}

void AesEncryptor::SetKeyAndIv(const uint8_t key[16], const uint8_t iv[16]) {
  ExpandAesKey(key, roundKeys_);
  std::memcpy(chain_, iv, sizeof chain_);
}

void AesEncryptor::Encrypt(uint8_t* data, size_t length) {
  const EncryptionTables& tables = GetEncryptionTables();
  // Only whole blocks are processed: for a length of 40 the first 32 bytes are encrypted and the
  // last 8 left as they are.
  for (size_t offset = 0; offset + 16 <= length; offset += 16) {
    uint8_t* block = data + offset;
    // Each block is XORed with the previous ciphertext, or the IV at first, and its ciphertext
    // becomes the chain, which carries over to the next call.
    for (int i = 0; i < 16; i++) block[i] ^= chain_[i];
    EncryptBlock(tables, roundKeys_, block);
    std::memcpy(chain_, block, sizeof chain_);
  }
}

}  // namespace vnk::pack
