// The derivation of an AES-128 key and initial vector from a password and an
// optional 8-byte salt: 262,144 rounds of SHA-1 over the password (UTF-16,
// low byte first) and the salt, each followed by a 3-byte round counter.
// Deliberately slow; a run's KeyCache keeps the last results.
#pragma once
#include <cstdint>

#include "support/key_cache.h"

namespace vnk {

// `password` is narrow text in the ANSI code page, not empty; its UTF-16
// form is cut to 127 units. `salt` is 8 bytes or null. `preserveInput` false
// reproduces the SHA-1 quirk of versions below 36 (see sha1.h).
void DeriveKey(const char* password, const uint8_t* salt, bool preserveInput, DerivedKey& derived);

}  // namespace vnk
