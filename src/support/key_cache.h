// The keys a run has derived from its password. A derivation costs 262,144
// SHA-1 rounds; with the cache every further header of an archive and every
// further file with the same password and salt costs nothing. Entries are
// replaced round-robin, the oldest first. The cache only keeps results: the
// derivation itself is the crypt floor's (GetDerivedKey).
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/strings.h"
#include "support/grow_buffer.h"

namespace vnk {

// An AES-128 key and its initial vector, derived from a password and a salt.
struct DerivedKey {
  uint8_t key[16];
  uint8_t iv[16];
};

class KeyCache {
 public:
  static constexpr size_t kDefaultEntries = 4;

  explicit KeyCache(size_t entries = kDefaultEntries) : capacity_(entries) {}
  // Passwords, keys and initial vectors are secrets: wiped when done.
  ~KeyCache() { Wipe(); }
  KeyCache(const KeyCache&) = delete;
  KeyCache& operator=(const KeyCache&) = delete;

  // The key for (password, salt or null, preserveInput) when it is kept.
  bool Find(const char* password, const uint8_t* salt, bool preserveInput, DerivedKey& derived) const;
  // Keeps a key just derived, in place of the oldest. A password longer than
  // the cache's buffer is not kept (stored cut, it could match another one),
  // and neither is anything when the memory for the entries is not there.
  void Remember(const char* password, const uint8_t* salt, bool preserveInput, const DerivedKey& derived);
  // Overwrites every entry with zeros.
  void Wipe();

  // The number of derivations done through this cache: its misses.
  uint32_t derivations = 0;

 private:
  struct Entry {
    DerivedKey derived;
    char password[kPasswordSize];  // empty: the entry is unused
    bool hasSalt;
    uint8_t salt[8];
    bool preserveInput;
  };

  size_t capacity_;
  GrowBuffer<Entry> entries_;
  size_t replaceIndex_ = 0;
};

}  // namespace vnk
