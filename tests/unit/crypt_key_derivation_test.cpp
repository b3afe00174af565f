#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "crypt/aes_decryptor.h"
#include "crypt/key_cache.h"
#include "crypt/key_derivation.h"
#include "crypt_test_support.h"
#include "support/text_encoding.h"

namespace vnk {
namespace {

using testing::FromHex;
using testing::ToHex;

class KeyDerivationTest : public testing::CryptPathTest {
 protected:
  bool HardwareKernelAvailable() const override { return CpuHasShaExtensions(); }
};

INSTANTIATE_TEST_SUITE_P(Paths, KeyDerivationTest, ::testing::Values(CryptPath::Portable, CryptPath::Accelerated),
                         testing::CryptPathName);

// The password in the ANSI code page, as the module gets it from its dialog
// (UTF-8 on Linux).
std::string Narrow(const std::u16string& password) {
  std::vector<char> narrow(password.size() * 4 + 1);
  EXPECT_TRUE(WideToAnsi(password.c_str(), narrow.data(), narrow.size()));
  return narrow.data();
}

struct DerivationVector {
  const char* label;
  const char16_t* password;
  const char* salt;  // hex, or null for none
  bool preserveInput;
  const char* key;
  const char* iv;
};

// Computed by tests/crypt_vectors.py, which shares no code with the engine:
// hashlib for the standard SHA-1 rounds, its own SHA-1 for the overwriting
// rounds of version 29. Where the old mode hashes no block straight from the
// input (28 units with a salt, 32 without) it must agree with the new one;
// from 29 units with a salt (33 without) the input is overwritten and the
// results part.
const DerivationVector kVectors[] = {
    {"one letter, no salt", u"a", nullptr, true, "ec6ae658a82f438f8f086462577e85e8", "7722b7fac15cf39ee687d102020aca11"},
    {"short, no salt", u"password", nullptr, true, "9bde0a0b8000e732fe25f1ba7e77012c", "353b447f82c586792fc594e64c4e67f9"},
    {"short, no salt, old mode", u"password", nullptr, false, "9bde0a0b8000e732fe25f1ba7e77012c", "353b447f82c586792fc594e64c4e67f9"},
    {"short, salt", u"password", "0102030405060708", true, "413960312dec09cdfb250251fe1be37c", "e32ca60bca0ab1c28908804ee237a3a8"},
    {"short, other salt", u"password", "a5c3e1f00f1e3c5a", true, "b740312b7c37b4eaf0bdfeaa5adb9b4b", "a4cc472b149107dd49be29eff05edc90"},
    {"non-ASCII, salt", u"p\u00e4ssw\u00f6rd\u20ac", "0102030405060708", true, "996bdc61138762c4e6a95fd6069bf2d8", "20149cf5f38b2710e4f83a224db97fa5"},
    {"28 units, salt, old mode: no block from R", u"abcdefghijklmnopqrstuvwxyz01", "0102030405060708", false, "389688c5b249dd0423b3a57670788863", "2ce5d8d68d1cdb0f0c92bf5419384b8a"},
    {"28 units, salt", u"abcdefghijklmnopqrstuvwxyz01", "0102030405060708", true, "389688c5b249dd0423b3a57670788863", "2ce5d8d68d1cdb0f0c92bf5419384b8a"},
    {"29 units, salt, old mode: R overwritten", u"abcdefghijklmnopqrstuvwxyz012", "0102030405060708", false, "e1358c43bc1dac022425fa72df706179", "ce64ea147ee8a92982f8c7df030eda17"},
    {"29 units, salt", u"abcdefghijklmnopqrstuvwxyz012", "0102030405060708", true, "48b936d23edada1443caf31f8b112261", "ceeeddacd82658863dce9cf24469a1f5"},
    {"32 units, no salt, old mode: no block from R", u"abcdefghijklmnopqrstuvwxyz012345", nullptr, false, "036f38caeb0107c1906ce24cf8b53cc3", "8e7ba4b5e2e515387415a6c02a876a82"},
    {"33 units, no salt, old mode: R overwritten", u"abcdefghijklmnopqrstuvwxyz0123456", nullptr, false, "9fc4e6f9decb0b56205dc077db1a256a", "63f50cbcd2315b361e3ed6e4fd64f28c"},
    {"33 units, no salt", u"abcdefghijklmnopqrstuvwxyz0123456", nullptr, true, "fcd79308e925c45ca198210223a93c86", "63532311e9f87e626e95a2bbd07a7234"},
    {"127 units, salt", u"abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabc", "0102030405060708", true, "774c209336ffecacfffa27da786d4339", "af59cfb0ad6d8b3fee0660b1bdf83833"},
    {"127 units, salt, old mode", u"abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabc", "0102030405060708", false, "8cc72308036df701877d5e4161b17b3d", "af8e94aa88589bd1182cd4359229c3c7"},
};

TEST_P(KeyDerivationTest, KnownAnswers) {
  for (const DerivationVector& vector : kVectors) {
    const std::vector<uint8_t> salt = vector.salt ? FromHex(vector.salt) : std::vector<uint8_t>();
    DerivedKey derived;
    DeriveKey(Narrow(vector.password).c_str(), vector.salt ? salt.data() : nullptr, vector.preserveInput, derived);
    EXPECT_EQ(ToHex(derived.key, 16), vector.key) << vector.label;
    EXPECT_EQ(ToHex(derived.iv, 16), vector.iv) << vector.label;
  }
}

// A password whose UTF-16 form is longer than 127 units is derived from its
// first 127 units.
TEST_P(KeyDerivationTest, LongPasswordIsCutTo127Units) {
  const DerivationVector& cut = *std::find_if(std::begin(kVectors), std::end(kVectors), [](const DerivationVector& v) {
    return std::string(v.label) == "127 units, salt";
  });
  ASSERT_EQ(std::u16string(cut.password).size(), 127u);
  const std::string longer = Narrow(cut.password) + "xyz";
  DerivedKey derived;
  DeriveKey(longer.c_str(), FromHex(cut.salt).data(), cut.preserveInput, derived);
  EXPECT_EQ(ToHex(derived.key, 16), cut.key);
  EXPECT_EQ(ToHex(derived.iv, 16), cut.iv);
}

class KeyCacheTest : public ::testing::Test {
 protected:
  // Whether getting this key derived anew (a cache miss).
  bool Derives(const char* password, const uint8_t* salt, bool preserveInput) {
    const uint32_t before = cache_.derivations;
    DerivedKey derived;
    GetDerivedKey(cache_, password, salt, preserveInput, derived);
    return cache_.derivations != before;
  }

  KeyCache cache_;
};

TEST_F(KeyCacheTest, EntriesMatchOnPasswordSaltAndMode) {
  const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const uint8_t otherSalt[8] = {1, 2, 3, 4, 5, 6, 7, 9};
  EXPECT_TRUE(Derives("secret", salt, true));
  EXPECT_FALSE(Derives("secret", salt, true));
  EXPECT_TRUE(Derives("secret", otherSalt, true));
  EXPECT_TRUE(Derives("secret", nullptr, true));
  EXPECT_TRUE(Derives("secret", salt, false));
  EXPECT_TRUE(Derives("Secret", salt, true));  // the fifth: replaces the first
  EXPECT_FALSE(Derives("secret", nullptr, true));
  EXPECT_FALSE(Derives("secret", otherSalt, true));
  EXPECT_TRUE(Derives("secret", salt, true));
}

// A cached key is the key: the cache hands back what the derivation gave.
TEST_F(KeyCacheTest, CachedKeyEqualsDerivedKey) {
  const uint8_t salt[8] = {8, 7, 6, 5, 4, 3, 2, 1};
  DerivedKey first, second, direct;
  GetDerivedKey(cache_, "pw", salt, true, first);
  GetDerivedKey(cache_, "pw", salt, true, second);
  DeriveKey("pw", salt, true, direct);
  EXPECT_EQ(ToHex(first.key, 16) + ToHex(first.iv, 16), ToHex(direct.key, 16) + ToHex(direct.iv, 16));
  EXPECT_EQ(ToHex(second.key, 16) + ToHex(second.iv, 16), ToHex(direct.key, 16) + ToHex(direct.iv, 16));
}

// An empty password sets no key: the decryptor goes on with its earlier one.
TEST(AesDecryptorKeys, EmptyPasswordKeepsThePreviousKey) {
  uint8_t block[32];
  for (int i = 0; i < 32; i++) block[i] = static_cast<uint8_t>(i);
  uint8_t expected[32];
  std::copy(block, block + 32, expected);
  KeyCache keys;
  AesDecryptor reference;
  reference.SetKey(keys, "pw", nullptr, true);
  reference.Decrypt(expected, 16);
  reference.Decrypt(expected + 16, 16);

  AesDecryptor decryptor;
  decryptor.SetKey(keys, "pw", nullptr, true);
  decryptor.Decrypt(block, 16);
  decryptor.SetKey(keys, "", nullptr, true);
  decryptor.Decrypt(block + 16, 16);  // the chain runs on
  EXPECT_EQ(ToHex(block, 32), ToHex(expected, 32));
}

}  // namespace
}  // namespace vnk
