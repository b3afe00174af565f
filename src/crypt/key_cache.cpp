/*
 * Returns the cached key and initial vector when the cache has them; otherwise derives them,
 * counts the derivation and caches the result.
 */
#include "crypt/key_cache.h"

namespace vnk {

void GetDerivedKey(KeyCache& cache, const char* password, const uint8_t* salt, bool preserveInput,
                   DerivedKey& derived) {
  if (cache.Find(password, salt, preserveInput, derived)) return;
  DeriveKey(password, salt, preserveInput, derived);
  // Counted only on a miss.
  cache.derivations++;
  cache.Remember(password, salt, preserveInput, derived);
}

}  // namespace vnk
