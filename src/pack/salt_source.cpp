/*
 * Produces the salts for an archive's encryption: random ones from NewSalt, or, when derived salts
 * are asked for, a sequence hashed from a secret that the password derives once in the
 * constructor. Next numbers the salts it hands out, so the same order of calls is needed to get
 * the same bytes again.
 */
#include "pack/salt_source.h"

#include <algorithm>

#include "crypt/key_cache.h"
#include "crypt/sha1.h"
#include "support/memory.h"

namespace vnk::pack {

namespace {

// The salt under which the password derives the secret. A random salt
// equals it with a chance of one in 2^64.
constexpr uint8_t kSecretSalt[8] = {'v', 'n', 'k', 's', 'a', 'l', 't', 's'};

}  // namespace

SaltSource::SaltSource(const EncryptionOptions& encryption) : derived_(encryption.derivedSalts) {
  if (!derived_) return;
  KeyCache ownKeys;
  // Uses the caller's key cache when one is given, else a local one that lives only for this
  // derivation.
  GetDerivedKey(encryption.keys ? *encryption.keys : ownKeys, encryption.password, kSecretSalt,
                DerivesKeysPlainly(encryption.version), secret_);
}

SaltSource::~SaltSource() { WipeMemory(&secret_, sizeof secret_); }

Salt SaltSource::Next() {
  if (!derived_) return NewSalt();
  uint8_t count[8];
  // The counter goes in little-endian. For the third salt, given_ is 2 and count is 02 followed by
  // seven zero bytes.
  for (size_t i = 0; i < sizeof count; i++) count[i] = static_cast<uint8_t>(given_ >> (8 * i));
  given_++;
  Sha1Context context;
  Sha1Init(context);
  Sha1Update(context, secret_.key, sizeof secret_.key);
  Sha1Update(context, secret_.iv, sizeof secret_.iv);
  Sha1Update(context, count, sizeof count);
  uint8_t digest[kSha1DigestSize];
  Sha1Final(context, digest);
  WipeMemory(&context, sizeof context);
  Salt salt;
  std::copy(digest, digest + salt.size(), salt.begin());
  WipeMemory(digest, sizeof digest);
  return salt;
}

}  // namespace vnk::pack
