#include "support/key_cache.h"

#include <cstring>

#include "support/memory.h"

namespace vnk {

namespace {

template <typename Entry>
bool Matches(const Entry& entry, const char* password, const uint8_t* salt, bool preserveInput) {
  return entry.password[0] && std::strcmp(entry.password, password) == 0 && entry.hasSalt == (salt != nullptr) &&
         (!salt || std::memcmp(entry.salt, salt, sizeof entry.salt) == 0) && entry.preserveInput == preserveInput;
}

}  // namespace

bool KeyCache::Find(const char* password, const uint8_t* salt, bool preserveInput, DerivedKey& derived) const {
  for (size_t i = 0; i < entries_.Size(); i++) {
    if (Matches(entries_[i], password, salt, preserveInput)) {
      derived = entries_[i].derived;
      return true;
    }
  }
  return false;
}

void KeyCache::Remember(const char* password, const uint8_t* salt, bool preserveInput, const DerivedKey& derived) {
  // A password longer than an entry's buffer is derived every time rather
  // than stored cut, where it could match a different password.
  if (capacity_ == 0 || std::strlen(password) >= kPasswordSize) return;
  // All entries at once, so that the secrets never move to a new block.
  if (entries_.Size() == 0) {
    if (!entries_.SetSize(capacity_)) return;
    std::memset(entries_.Data(), 0, capacity_ * sizeof(Entry));
  }
  Entry& entry = entries_[replaceIndex_];
  replaceIndex_ = (replaceIndex_ + 1) % capacity_;
  entry.derived = derived;
  CopySecret(entry.password, password, sizeof entry.password);
  entry.hasSalt = salt != nullptr;
  if (salt) std::memcpy(entry.salt, salt, sizeof entry.salt);
  entry.preserveInput = preserveInput;
}

void KeyCache::Wipe() {
  if (entries_.Size() > 0) WipeMemory(entries_.Data(), entries_.Size() * sizeof(Entry));
}

}  // namespace vnk
