// AES-128 decryption in CBC mode, keyed from a password and an optional
// 8-byte salt. Encrypted headers and encrypted file data both go through it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vnk {

class AesDecryptor {
 public:
  // Derives key and initial vector from `password` (NUL-terminated, at most
  // 127 characters) and `salt` (8 bytes, or null). `preserveInput` selects the
  // key derivation of unpack version 36 and later.
  void SetKey(const char* password, const uint8_t* salt, bool preserveInput);

  // Decrypts `length` bytes in place (whole 16-byte blocks; a partial last
  // block is left untouched), continuing the chain from the previous call.
  void Decrypt(uint8_t* data, size_t length);
};

}  // namespace vnk
