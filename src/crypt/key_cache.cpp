#include "crypt/key_cache.h"

#include <cstring>

#include "base/strings.h"
#include "support/memory.h"

namespace vnk {

namespace {

struct KeyCacheEntry {
  DerivedKey derived;
  char password[kPasswordSize];  // empty: the entry is unused
  bool hasSalt;
  uint8_t salt[8];
  bool preserveInput;
};

struct KeyCache {
  KeyCacheEntry entries[4];
  int replaceIndex;
};

KeyCache gKeyCache;
uint32_t gDerivations = 0;

bool Matches(const KeyCacheEntry& entry, const char* password, const uint8_t* salt, bool preserveInput) {
  return entry.password[0] && std::strcmp(entry.password, password) == 0 && entry.hasSalt == (salt != nullptr) &&
         (!salt || std::memcmp(entry.salt, salt, sizeof entry.salt) == 0) && entry.preserveInput == preserveInput;
}

}  // namespace

void GetDerivedKey(const char* password, const uint8_t* salt, bool preserveInput, DerivedKey& derived) {
  for (const KeyCacheEntry& entry : gKeyCache.entries) {
    if (Matches(entry, password, salt, preserveInput)) {
      derived = entry.derived;
      return;
    }
  }
  DeriveKey(password, salt, preserveInput, derived);
  gDerivations++;
  // A password longer than the cache's buffer is derived every time rather
  // than stored cut, where it could match a different password.
  if (std::strlen(password) >= kPasswordSize) return;
  KeyCacheEntry& entry = gKeyCache.entries[gKeyCache.replaceIndex];
  gKeyCache.replaceIndex = (gKeyCache.replaceIndex + 1) % 4;
  entry.derived = derived;
  CopySecret(entry.password, password, sizeof entry.password);
  entry.hasSalt = salt != nullptr;
  if (salt) std::memcpy(entry.salt, salt, sizeof entry.salt);
  entry.preserveInput = preserveInput;
}

void WipeKeyCache() { WipeMemory(&gKeyCache, sizeof gKeyCache); }

uint32_t KeyDerivationCount() { return gDerivations; }

}  // namespace vnk
