// How the writer lays out encrypted data and encrypted headers.
//
// File and service data: the packed bytes, padded with zeros to whole 16-byte
// blocks and encrypted with a key derived from the password and a fresh salt
// of the entry; packedSize counts the padding, unpackedSize does not (the
// reader stops writing at the unpacked size). The header carries the salt.
//
// Headers (when encrypted): every block after the main block is stored as an
// 8-byte salt, then its header padded to whole blocks and encrypted, each
// header a fresh chain from the initial vector. The data after a file or
// service header is not part of this padding.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "crypt/key_derivation.h"
#include "pack/block_writer.h"

namespace vnk::pack {

struct EncryptionOptions {
  EncryptionOptions() = default;
  EncryptionOptions(const char* passwordText, uint8_t encryptionVersion, bool withHeaders)
      : password(passwordText), version(encryptionVersion), encryptHeaders(withHeaders) {}

  // The password as the reader will see it: narrow text in the target's ANSI
  // code page (UTF-8 on Linux). Borrowed: the caller owns and wipes it.
  const char* password = nullptr;
  // The unpack version of encrypted entries and the archive's encryption
  // version: 29 derives keys the old way (see crypt/sha1.h), 36 the new way.
  uint8_t version = kVersionPlainSha1;
  bool encryptHeaders = false;
  // The salt of every entry and of the headers. Unset: the headers share a
  // fresh salt and every entry gets a fresh one of its own, so no two
  // entries share a key. Set: a reader derives the key once per archive,
  // but entries then share key and initial vector, and equal first blocks
  // of two entries can be seen to be equal.
  std::optional<std::array<uint8_t, 8>> salt;
  // Salts derived from the password and their place in the archive instead
  // of drawn at random (salt_source.h), so that the archive can be built
  // again to the same bytes.
  bool derivedSalts = false;
  // A cache for the derived salts' secret (borrowed; without one it is
  // derived anew). The entries' keys are derived on the writer's threads,
  // which share no cache.
  KeyCache* keys = nullptr;
};

using Salt = std::array<uint8_t, 8>;

// Eight bytes from the system's random source.
Salt NewSalt();

// The key and initial vector of `salt` under the password. Derived afresh
// each time, never from the process's key cache, so that the writer's
// threads may derive side by side (a derivation takes some milliseconds).
DerivedKey DeriveDataKey(const EncryptionOptions& encryption, const Salt& salt);

Bytes EncryptPackedData(const Bytes& packed, const DerivedKey& key);

// The header sealed under `key`, the key of `salt`.
Bytes SealHeader(const Bytes& header, const DerivedKey& key, const Salt& salt);
size_t SealedHeaderSize(size_t headerSize);

}  // namespace vnk::pack
