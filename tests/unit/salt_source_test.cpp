// The salts of an encrypted archive: random unless derived on request, and
// derived ones repeat for the same password only.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "pack/salt_source.h"
#include "support/key_cache.h"

namespace vnk {
namespace {

std::vector<pack::Salt> Salts(const char* password, bool derived, int count) {
  pack::EncryptionOptions encryption(password, kVersionPlainSha1, false);
  encryption.derivedSalts = derived;
  pack::SaltSource source(encryption);
  std::vector<pack::Salt> salts;
  for (int i = 0; i < count; i++) salts.push_back(source.Next());
  return salts;
}

TEST(SaltSource, DerivedSaltsRepeatForTheSamePasswordOnly) {
  const std::vector<pack::Salt> first = Salts("secret", true, 4);
  EXPECT_EQ(Salts("secret", true, 4), first);
  EXPECT_NE(Salts("Secret", true, 4), first);
  // Within one archive every salt differs, so no two entries share a key.
  EXPECT_EQ(std::set<pack::Salt>(first.begin(), first.end()).size(), first.size());
}

TEST(SaltSource, RandomSaltsDoNotRepeat) { EXPECT_NE(Salts("secret", false, 2), Salts("secret", false, 2)); }

// The derivation goes through the writer's key cache when it has one.
TEST(SaltSource, DerivesItsSecretOnceThroughTheKeyCache) {
  KeyCache keys;
  pack::EncryptionOptions encryption("secret", kVersionPlainSha1, false);
  encryption.derivedSalts = true;
  encryption.keys = &keys;
  pack::SaltSource first(encryption);
  pack::SaltSource second(encryption);
  EXPECT_EQ(keys.derivations, 1u);
  EXPECT_EQ(first.Next(), second.Next());
}

}  // namespace
}  // namespace vnk
