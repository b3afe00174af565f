#include "pack/archive_encryption.h"

#include <algorithm>
#include <random>

#include "pack/aes_encryptor.h"

namespace vnk::pack {

namespace {

size_t RoundUpToBlock(size_t size) { return (size + 15) & ~static_cast<size_t>(15); }

Bytes EncryptPadded(const uint8_t* data, size_t size, const EncryptionOptions& encryption, const Salt& salt) {
  Bytes padded(RoundUpToBlock(size), 0);
  std::copy(data, data + size, padded.begin());
  AesEncryptor encryptor;
  encryptor.SetKey(encryption.keys, encryption.password, salt.data(), DerivesKeysPlainly(encryption.version));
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

Bytes EncryptPackedData(const Bytes& packed, const EncryptionOptions& encryption, const Salt& salt) {
  return EncryptPadded(packed.data(), packed.size(), encryption, salt);
}

Bytes SealHeader(const Bytes& header, const EncryptionOptions& encryption, const Salt& salt) {
  Bytes sealed(salt.begin(), salt.end());
  PutBytes(sealed, EncryptPadded(header.data(), header.size(), encryption, salt));
  return sealed;
}

size_t SealedHeaderSize(size_t headerSize) { return sizeof(Salt) + RoundUpToBlock(headerSize); }

}  // namespace vnk::pack
