// Where the salts of an encrypted archive come from.
//
// Drawn at random, every archive gets salts (and so keys and initial
// vectors) of its own. Derived, on request, the same password and the same
// archive give the same salts again, so that an encrypted archive can be
// built twice to the same bytes: the n-th salt asked for is the first eight
// bytes of SHA-1 over a secret and n. The secret is the key the password
// derives under a salt of its own, so that a stored salt is no cheaper a
// test of a guessed password than the slow key derivation itself. The cost:
// archives made with the same password share their salts place by place,
// so equal keys and initial vectors show where two of them begin an entry
// with the same bytes.
#pragma once
#include <cstdint>

#include "pack/archive_encryption.h"
#include "support/key_cache.h"

namespace vnk::pack {

class SaltSource {
 public:
  // Salts for `encryption`: derived when it asks for them, else random.
  explicit SaltSource(const EncryptionOptions& encryption);
  ~SaltSource();  // wipes the secret
  SaltSource(const SaltSource&) = delete;
  SaltSource& operator=(const SaltSource&) = delete;

  Salt Next();

 private:
  bool derived_ = false;
  DerivedKey secret_ = {};
  uint64_t given_ = 0;
};

}  // namespace vnk::pack
