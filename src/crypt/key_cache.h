// Key derivation through a run's KeyCache: the cached key when there is one,
// else derived and remembered.
#pragma once
#include <cstdint>

#include "crypt/key_derivation.h"
#include "support/key_cache.h"

namespace vnk {

// The key and initial vector for (password, salt or null, preserveInput).
// `password` must not be empty.
void GetDerivedKey(KeyCache& cache, const char* password, const uint8_t* salt, bool preserveInput,
                   DerivedKey& derived);

}  // namespace vnk
