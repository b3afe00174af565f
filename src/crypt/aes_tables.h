// The AES tables and key schedules, shared by the decryptor and by the
// archive writer's encryptor.
//
// The tables are computed once per process from arithmetic in GF(2^8) with
// the reduction polynomial 0x11B rather than stored: they cost the module no
// file size. Round-table words are little-endian columns: byte r of a word is
// row r, which is how a 16-byte block lies in memory, so the table code and
// AES-NI share one key layout.
#pragma once
#include <cstdint>

#include "crypt/crypt_kernels.h"
#include "support/byte_order.h"

namespace vnk {

struct AesTables {
  uint8_t sbox[256];
  uint8_t inverseSbox[256];
  // decrypt[r][x]: InvMixColumns of the column that holds InvSubBytes(x) in
  // row r and zeros elsewhere. decrypt[r] is decrypt[0] rotated by 8r bits.
  uint32_t decrypt[4][256];
};

// Builds the tables on first use.
const AesTables& GetAesTables();

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
uint8_t GfMultiply(uint8_t a, uint8_t b);

// The 11 encryption round keys (FIPS-197 key expansion) of a 16-byte key.
void ExpandAesKey(const uint8_t key[16], uint8_t roundKeys[kAesRoundKeyBytes]);
// The decryption round keys of the equivalent inverse cipher.
void MakeAesDecryptionKeys(const uint8_t key[16], uint8_t roundKeys[kAesRoundKeyBytes]);

}  // namespace vnk
