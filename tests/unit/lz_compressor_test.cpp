#include <gtest/gtest.h>

#include <random>

#include "lz_fixtures.h"
#include "pack/lz_compressor.h"

namespace vnk {
namespace {

using namespace testing;

constexpr const char* kLevelNames[] = {"fastest", "fast", "normal", "good", "best"};

// Data that compresses in the ways the format codes: repeated phrases at
// near and far distances, runs, structured records, and some noise.
std::string MixedData(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  static const char* kWords[] = {"the ", "window ", "decoder ", "match ", "of ", "length ", "and ", "\n", "0x1F, "};
  std::string out;
  while (out.size() < size) {
    switch (random() % 6) {
      case 0:
        for (int i = random() % 40; i > 0; i--) out += static_cast<char>(random());
        break;
      case 1:
        out.append(random() % 300, static_cast<char>(random()));
        break;
      case 2:
        if (out.size() > 10) {
          const size_t from = random() % out.size();
          out += out.substr(from, random() % 500);
        }
        break;
      default:
        for (int i = random() % 30; i > 0; i--) out += kWords[random() % 9];
    }
  }
  out.resize(size);
  return out;
}

class LzCompressorTest : public ::testing::Test {
 protected:
  // Packs the entries in order with one compressor (solid when asked) and
  // decodes the packed ones in order with one decoder.
  void RoundTrip(const char* levelName, const std::vector<std::string>& entries, bool solid) {
    pack::LzCompressor compressor(*pack::FindLzLevel(levelName));
    std::vector<LzItem> items;
    std::vector<size_t> packedIndex;
    bool first = true;
    for (size_t i = 0; i < entries.size(); i++) {
      LzItem item;
      item.unpackedSize = entries[i].size();
      item.solid = solid && !first;
      if (!compressor.PackItem(reinterpret_cast<const uint8_t*>(entries[i].data()), entries[i].size(),
                               item.solid, item.packed)) {
        EXPECT_LE(entries[i].size(), 1000u) << levelName << " entry " << i << " was not compressed";
        continue;
      }
      EXPECT_LT(item.packed.size(), entries[i].size());
      first = false;
      items.push_back(item);
      packedIndex.push_back(i);
    }
    const std::vector<DecodedItem> decoded = DecodeItems(items, folder_);
    ASSERT_EQ(decoded.size(), items.size());
    for (size_t k = 0; k < decoded.size(); k++) {
      EXPECT_TRUE(decoded[k].output == entries[packedIndex[k]]) << levelName << " entry " << packedIndex[k];
    }
  }

  TestFolder folder_;
};

TEST_F(LzCompressorTest, EveryLevelRoundTripsMixedData) {
  for (const char* level : kLevelNames) RoundTrip(level, {MixedData(300000, 1)}, false);
}

}  // namespace
}  // namespace vnk
