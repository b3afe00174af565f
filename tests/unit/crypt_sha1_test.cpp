#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "crypt/sha1.h"
#include "crypt_test_support.h"

namespace vnk {
namespace {

using testing::ToHex;

class Sha1Test : public testing::CryptPathTest {
 protected:
  bool HardwareKernelAvailable() const override { return CpuHasShaExtensions(); }
};

INSTANTIATE_TEST_SUITE_P(Paths, Sha1Test, ::testing::Values(CryptPath::Portable, CryptPath::Accelerated),
                         testing::CryptPathName);

// Hashes `message` in updates of `chunk` bytes (0: one update) in the given
// mode; the message is copied, since the overwriting mode changes its input.
std::string Digest(std::vector<uint8_t> message, size_t chunk, bool preserveInput) {
  Sha1Context context;
  Sha1Init(context);
  if (chunk == 0) chunk = message.size() ? message.size() : 1;
  for (size_t offset = 0; offset < message.size(); offset += chunk) {
    const size_t size = std::min(chunk, message.size() - offset);
    Sha1Update(context, message.data() + offset, size, preserveInput);
  }
  uint8_t digest[kSha1DigestSize];
  Sha1Final(context, digest);
  return ToHex(digest, sizeof digest);
}

std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

struct Sha1Vector {
  const char* source;
  std::vector<uint8_t> message;
  const char* digest;
};

// FIPS 180 examples, the empty message, and the million-byte message.
const std::vector<Sha1Vector>& Vectors() {
  static const std::vector<Sha1Vector> vectors = {
      {"empty", {}, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", Text("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"448 bits", Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"896 bits",
       Text("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu"),
       "a49b2446a02c645bf419f995b67091253a04a259"},
      {"a million a", std::vector<uint8_t>(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  return vectors;
}

// However the message is cut into updates, and in either mode, the digest is
// standard SHA-1: the overwriting mode changes the input, never the result.
TEST_P(Sha1Test, KnownAnswersInEveryChunkingAndBothModes) {
  for (const Sha1Vector& vector : Vectors()) {
    for (size_t chunk : {0, 1, 3, 55, 63, 64, 65, 127, 128, 1000}) {
      EXPECT_EQ(Digest(vector.message, chunk, true), vector.digest) << vector.source << ", chunk " << chunk;
      EXPECT_EQ(Digest(vector.message, chunk, false), vector.digest) << vector.source << ", chunk " << chunk;
    }
  }
}

// Only blocks taken straight from the caller's data are overwritten: the
// first block of an update is always completed in the context's buffer.
TEST_P(Sha1Test, OverwritingModeChangesOnlyDirectBlocks) {
  struct Case {
    size_t pending;       // bytes already in the context
    size_t length;        // bytes in the update
    size_t firstDirect;   // offset of the first block taken from the data
    size_t directBlocks;
  };
  const Case cases[] = {
      {0, 64, 0, 0}, {0, 127, 0, 0}, {0, 128, 64, 1}, {0, 200, 64, 2}, {10, 117, 0, 0}, {10, 118, 54, 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data(c.length);
    for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<uint8_t>(i * 7 + 1);
    const std::vector<uint8_t> original = data;
    Sha1Context context;
    Sha1Init(context);
    std::vector<uint8_t> lead(c.pending, 'x');
    Sha1Update(context, lead.data(), lead.size());
    Sha1Update(context, data.data(), data.size(), false);
    const size_t changedEnd = c.firstDirect + 64 * c.directBlocks;
    for (size_t i = 0; i < data.size(); i++) {
      const bool inDirect = c.directBlocks && i >= c.firstDirect && i < changedEnd;
      if (!inDirect) {
        EXPECT_EQ(data[i], original[i]) << "pending " << c.pending << ", length " << c.length << ", byte " << i;
      }
    }
    if (c.directBlocks) {
      EXPECT_NE(data, original) << "pending " << c.pending << ", length " << c.length;
    }
  }
}

// The portable and the hardware compression leave the same schedule words in
// an overwritten block, and the same state.
TEST(Sha1Kernels, HardwareAndPortableAgreeIncludingOverwrittenBlocks) {
  if (!CpuHasShaExtensions()) GTEST_SKIP() << "no SHA extensions";
  std::vector<uint8_t> blocks(64 * 5);
  for (size_t i = 0; i < blocks.size(); i++) blocks[i] = static_cast<uint8_t>(i * 151 + 3);
  for (bool overwrite : {false, true}) {
    std::vector<uint8_t> portable = blocks;
    std::vector<uint8_t> hardware = blocks;
    uint32_t portableState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    uint32_t hardwareState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    Sha1CompressPortable(portableState, portable.data(), 5, overwrite);
    Sha1CompressShaExtensions(hardwareState, hardware.data(), 5, overwrite);
    EXPECT_EQ(portable, hardware) << "overwrite " << overwrite;
    EXPECT_EQ(std::vector<uint32_t>(portableState, portableState + 5), std::vector<uint32_t>(hardwareState, hardwareState + 5));
    EXPECT_EQ(portable != blocks, overwrite);
  }
}

}  // namespace
}  // namespace vnk
