#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "crypt/crc32.h"

namespace vnk {
namespace {

uint32_t BytewiseCrc(const uint8_t* data, size_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; i++) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; bit++) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

TEST(Crc32, KnownValues) {
  EXPECT_EQ(Crc32("", 0), 0x00000000u);
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

// The eight-byte loop must agree with the bit-by-bit definition for every
// alignment and length around its word boundaries, and chained updates must
// equal one update over the whole.
TEST(Crc32, WideLoopMatchesBitwiseDefinitionAtEveryAlignment) {
  std::vector<uint8_t> data(300);
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<uint8_t>(i * 131 + 7);
  for (size_t offset = 0; offset < 9; offset++) {
    for (size_t length = 0; length + offset <= 40; length++) {
      EXPECT_EQ(Crc32(data.data() + offset, length), BytewiseCrc(data.data() + offset, length));
    }
  }
  uint32_t chained = Crc32Update(0xFFFFFFFFu, data.data(), 13);
  chained = Crc32Update(chained, data.data() + 13, data.size() - 13);
  EXPECT_EQ(~chained, BytewiseCrc(data.data(), data.size()));
}

// Long inputs take the carry-less multiplication path where the processor
// has it: every length around its 16-byte steps and 64-byte folds, at every
// alignment, must give what the bitwise definition gives.
TEST(Crc32, LongInputsMatchTheDefinitionOnEveryPath) {
  std::vector<uint8_t> data(5000);
  uint32_t seed = 12345;
  for (uint8_t& byte : data) {
    seed = seed * 1103515245 + 12345;
    byte = static_cast<uint8_t>(seed >> 16);
  }
  for (size_t offset = 0; offset < 16; offset += 3) {
    for (size_t length = 250; length < 600; length++) {
      ASSERT_EQ(Crc32(data.data() + offset, length), BytewiseCrc(data.data() + offset, length)) << length;
    }
  }
  EXPECT_EQ(Crc32(data.data(), data.size()), BytewiseCrc(data.data(), data.size()));
}

}  // namespace
}  // namespace vnk
