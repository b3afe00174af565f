// The process-wide cache of the last four key derivations. A derivation costs
// 262,144 SHA-1 rounds; with the cache every further header of an archive and
// every further file with the same password and salt costs nothing. Entries
// are replaced round-robin, the oldest first.
#pragma once
#include <cstdint>

#include "crypt/key_derivation.h"

namespace vnk {

// The key and initial vector for (password, salt or null, preserveInput), from
// the cache or derived and remembered. `password` must not be empty.
void GetDerivedKey(const char* password, const uint8_t* salt, bool preserveInput, DerivedKey& derived);

// Overwrites every entry (passwords, keys, initial vectors) with zeros; called
// where the run's password buffers are wiped.
void WipeKeyCache();

// The number of derivations done so far: the cache's misses.
uint32_t KeyDerivationCount();

}  // namespace vnk
