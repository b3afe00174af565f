// AES-128 CBC encryption for the archive writer: the mirror image of the
// engine's AesDecryptor, keyed by the same derivation (and key cache) and
// built on the same S-box, so what it writes is what the reader expects.
// Speed matters less here than in the reader: this is the table code only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "crypt/crypt_kernels.h"

namespace vnk {
class KeyCache;
}

namespace vnk::pack {

class AesEncryptor {
 public:
  AesEncryptor() = default;
  ~AesEncryptor();
  AesEncryptor(const AesEncryptor&) = delete;
  AesEncryptor& operator=(const AesEncryptor&) = delete;

  // As AesDecryptor::SetKey: `salt` is 8 bytes or null; `preserveInput` for
  // version 36 and later. `password` must not be empty. Through `keys` when
  // one is given, so that a key is derived once per password and salt.
  void SetKey(KeyCache* keys, const char* password, const uint8_t* salt, bool preserveInput);
  void SetKeyAndIv(const uint8_t key[16], const uint8_t iv[16]);

  // Encrypts `length` bytes in place, a multiple of 16, continuing the chain.
  void Encrypt(uint8_t* data, size_t length);

 private:
  uint8_t chain_[16] = {};
  uint8_t roundKeys_[kAesRoundKeyBytes] = {};
};

}  // namespace vnk::pack
