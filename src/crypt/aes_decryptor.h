// AES-128 decryption in CBC mode, keyed from a password and an optional
// 8-byte salt. Encrypted headers and encrypted file data both go through it:
// the archive reader owns one for headers, each data path one for item data.
#pragma once
#include <cstddef>
#include <cstdint>

#include "crypt/crypt_kernels.h"

namespace vnk {

class KeyCache;

class AesDecryptor {
 public:
  AesDecryptor() = default;
  // The key schedule and chaining value are secrets: wiped when done.
  ~AesDecryptor();
  AesDecryptor(const AesDecryptor&) = delete;
  AesDecryptor& operator=(const AesDecryptor&) = delete;

  // Derives key and initial vector from `password` (NUL-terminated narrow
  // text) and `salt` (8 bytes, or null), through the run's key cache.
  // `preserveInput` selects the derivation of version 36 and later. An empty
  // password does nothing: the decryptor keeps its previous state.
  void SetKey(KeyCache& keys, const char* password, const uint8_t* salt, bool preserveInput);
  // Keys the decryptor directly: the decryption key schedule of `key`, and
  // `iv` as the chaining value.
  void SetKeyAndIv(const uint8_t key[16], const uint8_t iv[16]);

  // Decrypts floor(length / 16) whole blocks in place and leaves the bytes
  // after them untouched; returns the number of bytes decrypted. Successive
  // calls continue one CBC chain until the next SetKey. Null data or a length
  // of 0 or less does nothing.
  int32_t Decrypt(uint8_t* data, int32_t length);

 private:
  uint8_t chain_[16] = {};
  uint8_t roundKeys_[kAesRoundKeyBytes] = {};
};

}  // namespace vnk
