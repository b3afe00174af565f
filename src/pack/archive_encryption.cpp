/*
 * Produces the writer's encrypted bytes: packed data and headers are zero-padded to whole 16-byte
 * blocks and CBC-encrypted by a fresh AesEncryptor, so each call's chain restarts at the key's IV.
 * A sealed header is its salt in clear followed by that ciphertext. Salts come from
 * std::random_device.
 */
#include "pack/archive_encryption.h"

#include <algorithm>
#include <random>

#include "pack/aes_encryptor.h"

namespace vnk::pack {

namespace {

// 17 rounds to 32, while 16 and 0 stay as they are.
size_t RoundUpToBlock(size_t size) { return (size + 15) & ~static_cast<size_t>(15); }

Bytes EncryptPadded(const uint8_t* data, size_t size, const DerivedKey& key) {
  Bytes padded(RoundUpToBlock(size), 0);
  std::copy(data, data + size, padded.begin());
  AesEncryptor encryptor;
  encryptor.SetKeyAndIv(key.key, key.iv);
  encryptor.Encrypt(padded.data(), padded.size());
  return padded;
}

}  // namespace

Salt NewSalt() {
  std::random_device source;
  Salt salt;
  for (uint8_t& byte : salt) byte = static_cast<uint8_t>(source());
  return salt;
}

DerivedKey DeriveDataKey(const EncryptionOptions& encryption, const Salt& salt) {
  DerivedKey key;
  DeriveKey(encryption.password, salt.data(), DerivesKeysPlainly(encryption.version), key);
  return key;
}

Bytes EncryptPackedData(const Bytes& packed, const DerivedKey& key) {
  return EncryptPadded(packed.data(), packed.size(), key);
}

Bytes SealHeader(const Bytes& header, const DerivedKey& key, const Salt& salt) {
  Bytes sealed(salt.begin(), salt.end());
  PutBytes(sealed, EncryptPadded(header.data(), header.size(), key));
  return sealed;
}

size_t SealedHeaderSize(size_t headerSize) { return sizeof(Salt) + RoundUpToBlock(headerSize); }

}  // namespace vnk::pack
