/*
 * Keeps the AES round keys and the CBC chaining block, sets them from a password or directly, and
 * decrypts whole blocks in place. Both are wiped on destruction.
 */
#include "crypt/aes_decryptor.h"

#include <cstring>

#include "crypt/aes_tables.h"
#include "crypt/key_cache.h"
#include "support/memory.h"

namespace vnk {

AesDecryptor::~AesDecryptor() {
  WipeMemory(chain_, sizeof chain_);
  WipeMemory(roundKeys_, sizeof roundKeys_);
}

void AesDecryptor::SetKey(KeyCache& keys, const char* password, const uint8_t* salt, bool preserveInput) {
  // A missing or empty password leaves the previous key and chain as they were.
  if (!password || !password[0]) return;
  DerivedKey derived;
  GetDerivedKey(keys, password, salt, preserveInput, derived);
  SetKeyAndIv(derived.key, derived.iv);
  WipeMemory(&derived, sizeof derived);
}

void AesDecryptor::SetKeyAndIv(const uint8_t key[16], const uint8_t iv[16]) {
  MakeAesDecryptionKeys(key, roundKeys_);
  std::memcpy(chain_, iv, sizeof chain_);
}

int32_t AesDecryptor::Decrypt(uint8_t* data, int32_t length) {
  if (!data || length <= 0) return 0;
  const size_t blocks = static_cast<size_t>(length) / 16;
  CryptKernels().aesCbcDecrypt(roundKeys_, chain_, data, blocks);
  // A trailing partial block is not decrypted and is not counted: a length of 20 gives 16.
  return static_cast<int32_t>(blocks * 16);
}

}  // namespace vnk
