#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "crypt/aes_decryptor.h"
#include "crypt/aes_tables.h"
#include "crypt_test_support.h"
#include "pack/aes_encryptor.h"

namespace vnk {
namespace {

using testing::FromHex;
using testing::ToHex;

class AesTest : public testing::CryptPathTest {
 protected:
  bool HardwareKernelAvailable() const override { return CpuHasAesNi(); }

  static std::string DecryptHex(const std::string& key, const std::string& iv, const std::string& cipher) {
    AesDecryptor decryptor;
    decryptor.SetKeyAndIv(FromHex(key).data(), FromHex(iv).data());
    std::vector<uint8_t> data = FromHex(cipher);
    EXPECT_EQ(decryptor.Decrypt(data.data(), static_cast<int32_t>(data.size())), static_cast<int32_t>(data.size()));
    return ToHex(data.data(), data.size());
  }
};

INSTANTIATE_TEST_SUITE_P(Paths, AesTest, ::testing::Values(CryptPath::Portable, CryptPath::Accelerated),
                         testing::CryptPathName);

constexpr char kZeroIv[] = "00000000000000000000000000000000";

struct AesVector {
  const char* source;
  const char* key;
  const char* iv;
  const char* plain;
  const char* cipher;
};

// FIPS-197 appendices B and C.1 (one block, so CBC with a zero IV is the bare
// cipher), and the CBC example of SP 800-38A, F.2.2.
const AesVector kAesVectors[] = {
    {"FIPS-197 B", "2b7e151628aed2a6abf7158809cf4f3c", kZeroIv, "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
    {"FIPS-197 C.1", "000102030405060708090a0b0c0d0e0f", kZeroIv, "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"SP 800-38A F.2.2", "2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
     "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
};

TEST_P(AesTest, KnownAnswers) {
  for (const AesVector& vector : kAesVectors) {
    EXPECT_EQ(DecryptHex(vector.key, vector.iv, vector.cipher), vector.plain) << vector.source;
  }
}

// The four SP 800-38A blocks decrypted in calls of 16, 32 and 16 bytes give
// what one call gives: the chain runs on from call to call.
TEST_P(AesTest, ChainContinuesAcrossCalls) {
  const AesVector& vector = kAesVectors[2];
  AesDecryptor decryptor;
  decryptor.SetKeyAndIv(FromHex(vector.key).data(), FromHex(vector.iv).data());
  std::vector<uint8_t> data = FromHex(vector.cipher);
  decryptor.Decrypt(data.data(), 16);
  decryptor.Decrypt(data.data() + 16, 32);
  decryptor.Decrypt(data.data() + 48, 16);
  EXPECT_EQ(ToHex(data.data(), data.size()), vector.plain);
}

// A length of 20 decrypts one block and leaves four bytes as they were; they
// take no part in the chain, which goes on from the block just decrypted.
TEST_P(AesTest, PartialTrailingBytesAreLeftOutOfTheChain) {
  const AesVector& vector = kAesVectors[2];
  AesDecryptor decryptor;
  decryptor.SetKeyAndIv(FromHex(vector.key).data(), FromHex(vector.iv).data());
  const std::vector<uint8_t> cipher = FromHex(vector.cipher);
  std::vector<uint8_t> first(cipher.begin(), cipher.begin() + 20);
  EXPECT_EQ(decryptor.Decrypt(first.data(), 20), 16);
  EXPECT_EQ(ToHex(first.data(), 16), std::string(vector.plain).substr(0, 32));
  EXPECT_TRUE(std::equal(first.begin() + 16, first.end(), cipher.begin() + 16));
  std::vector<uint8_t> second(cipher.begin() + 16, cipher.begin() + 32);
  EXPECT_EQ(decryptor.Decrypt(second.data(), 16), 16);
  EXPECT_EQ(ToHex(second.data(), 16), std::string(vector.plain).substr(32, 32));
}

TEST_P(AesTest, NothingToDecrypt) {
  AesDecryptor decryptor;
  decryptor.SetKeyAndIv(FromHex(kAesVectors[0].key).data(), FromHex(kZeroIv).data());
  uint8_t data[16] = {1, 2, 3};
  EXPECT_EQ(decryptor.Decrypt(nullptr, 16), 0);
  EXPECT_EQ(decryptor.Decrypt(data, 0), 0);
  EXPECT_EQ(decryptor.Decrypt(data, -16), 0);
  EXPECT_EQ(decryptor.Decrypt(data, 15), 0);
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(data[15], 0);
}

// The writer's encryptor and the decryptor are independent code over the same
// tables: every length from nothing to past two groups of eight blocks (the
// hardware path's unit) comes back unchanged.
TEST_P(AesTest, WriterEncryptionRoundTrips) {
  const std::vector<uint8_t> key = FromHex("8d2e60365f17c7df1040d7501b4a7b5a");
  const std::vector<uint8_t> iv = FromHex("59b5088e6dadc3ad5f27a460872d5929");
  for (size_t blocks = 0; blocks <= 19; blocks++) {
    std::vector<uint8_t> plain(16 * blocks);
    for (size_t i = 0; i < plain.size(); i++) plain[i] = static_cast<uint8_t>(i * 37 + blocks);
    std::vector<uint8_t> data = plain;
    pack::AesEncryptor encryptor;
    encryptor.SetKeyAndIv(key.data(), iv.data());
    encryptor.Encrypt(data.data(), data.size());
    if (blocks) {
      EXPECT_NE(data, plain);
    }
    AesDecryptor decryptor;
    decryptor.SetKeyAndIv(key.data(), iv.data());
    decryptor.Decrypt(data.data(), static_cast<int32_t>(data.size()));
    EXPECT_EQ(data, plain) << blocks << " blocks";
  }
}

// The encryptor's tables against the FIPS-197 example, so the round trip
// above cannot pass with two matching mistakes.
TEST(AesEncryptor, KnownAnswer) {
  pack::AesEncryptor encryptor;
  encryptor.SetKeyAndIv(FromHex(kAesVectors[1].key).data(), FromHex(kZeroIv).data());
  std::vector<uint8_t> data = FromHex(kAesVectors[1].plain);
  encryptor.Encrypt(data.data(), data.size());
  EXPECT_EQ(ToHex(data.data(), data.size()), kAesVectors[1].cipher);
}

// Both kernels on the same long buffers, at every split into eight-block
// groups and single blocks, across calls that chain on.
TEST(AesKernels, HardwareAndPortableAgree) {
  if (!CpuHasAesNi()) GTEST_SKIP() << "no AES-NI";
  uint8_t roundKeys[kAesRoundKeyBytes];
  MakeAesDecryptionKeys(FromHex("000102030405060708090a0b0c0d0e0f").data(), roundKeys);
  std::vector<uint8_t> cipher(16 * 40);
  for (size_t i = 0; i < cipher.size(); i++) cipher[i] = static_cast<uint8_t>(i * 131 + 17);
  for (size_t firstCall = 0; firstCall <= 40; firstCall++) {
    std::vector<uint8_t> portable = cipher;
    std::vector<uint8_t> hardware = cipher;
    uint8_t portableChain[16] = {9};
    uint8_t hardwareChain[16] = {9};
    AesCbcDecryptPortable(roundKeys, portableChain, portable.data(), firstCall);
    AesCbcDecryptPortable(roundKeys, portableChain, portable.data() + 16 * firstCall, 40 - firstCall);
    AesCbcDecryptAesNi(roundKeys, hardwareChain, hardware.data(), firstCall);
    AesCbcDecryptAesNi(roundKeys, hardwareChain, hardware.data() + 16 * firstCall, 40 - firstCall);
    EXPECT_EQ(portable, hardware) << "first call " << firstCall << " blocks";
    EXPECT_EQ(0, std::memcmp(portableChain, hardwareChain, 16));
  }
}

}  // namespace
}  // namespace vnk
