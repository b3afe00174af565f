// Key derivations remembered for the whole fuzzing process. A derivation
// costs 262,144 SHA-1 rounds, and the engine's cache keeps only the last
// four; an archive with encrypted headers and entries meets more salts than
// that in every pass, and every run of a fuzzer meets the same ones again.
// The derivation is a pure function of its arguments, so remembering it
// changes nothing but the time. The engine's own cache still runs in front.
#include <cstdint>
#include <map>
#include <string>

#include "crypt/key_derivation.h"

// The engine's derivation by its linker name (CMakeLists.txt names it in its
// --wrap options).
extern "C" void __real__ZN3vnk9DeriveKeyEPKcPKhbRNS_10DerivedKeyE(const char* password, const uint8_t* salt,
                                                                   bool preserveInput, vnk::DerivedKey& derived);

extern "C" void __wrap__ZN3vnk9DeriveKeyEPKcPKhbRNS_10DerivedKeyE(const char* password, const uint8_t* salt,
                                                                   bool preserveInput, vnk::DerivedKey& derived) {
  // Mutated salts would fill it without end; a fresh start costs a few
  // derivations again.
  constexpr size_t kMaxRemembered = 4096;
  static std::map<std::string, vnk::DerivedKey> remembered;
  std::string key = {preserveInput ? '\1' : '\0', salt ? '\1' : '\0'};
  if (salt) key.append(reinterpret_cast<const char*>(salt), 8);
  key += password;
  auto found = remembered.find(key);
  if (found != remembered.end()) {
    derived = found->second;
    return;
  }
  __real__ZN3vnk9DeriveKeyEPKcPKhbRNS_10DerivedKeyE(password, salt, preserveInput, derived);
  if (remembered.size() >= kMaxRemembered) remembered.clear();
  remembered[key] = derived;
}
