#include <gtest/gtest.h>

#include <random>
#include <set>

#include "lz_fixtures.h"
#include "pack/filter_settings.h"
#include "pack/lz_compressor.h"
#include "format/lz_format.h"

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
  // decodes the packed ones in order with one decoder. The entries numbered
  // in `stored` must come out stored (not smaller packed), all others packed:
  // a round trip in which nothing was packed proves nothing.
  void RoundTrip(const char* levelName, const std::vector<std::string>& entries, bool solid,
                 const pack::FilterSettings& filters = {}, const std::set<size_t>& stored = {}) {
    pack::LzCompressor compressor(*pack::FindLzLevel(levelName), filters);
    std::vector<LzItem> items;
    std::vector<size_t> packedIndex;
    bool first = true;
    for (size_t i = 0; i < entries.size(); i++) {
      LzItem item;
      item.unpackedSize = entries[i].size();
      item.solid = solid && !first;
      const bool packed = compressor.PackItem(reinterpret_cast<const uint8_t*>(entries[i].data()),
                                              entries[i].size(), item.solid, item.packed);
      EXPECT_EQ(packed, stored.count(i) == 0) << levelName << " entry " << i << (packed ? " packed" : " stored");
      if (!packed) continue;  // stored: the decoder never sees it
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

// Text-like data that compresses quickly at every level: phrases repeated
// with small changes, at distances up to the whole window.
std::string RepetitiveData(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string out = MixedData(std::min<size_t>(size, 20000), seed);
  while (out.size() < size) {
    const size_t from = random() % out.size();
    out += out.substr(from, 1000 + random() % 3000);
    out += static_cast<char>(random());
  }
  out.resize(size);
  return out;
}

TEST_F(LzCompressorTest, EveryLevelRoundTripsMixedData) {
  for (const char* level : kLevelNames) RoundTrip(level, {MixedData(300000, 1)}, false);
}

// Sizes at the edges of the format: the 260-byte flush margin for every
// level, and around the 4 MiB window, where matches and flushes wrap around
// its end, for the three parsers (vnkpack's round-trip test covers every
// level there).
TEST_F(LzCompressorTest, EdgeSizesRoundTripSolidAndNot) {
  std::vector<std::string> small;
  for (size_t size : {size_t{0}, size_t{1}, size_t{259}, size_t{260}, size_t{261}}) {
    small.push_back(std::string(size, 'v'));
  }
  const std::vector<std::string> large = {RepetitiveData(lz::kWindowSize - 1, 1),
                                          RepetitiveData(lz::kWindowSize + 1, 2)};
  for (bool solid : {false, true}) {
    for (const char* level : kLevelNames) {
      SCOPED_TRACE(std::string(level) + (solid ? " solid" : ""));
      RoundTrip(level, small, solid, {}, {0, 1});  // 0 and 1 byte cannot get smaller
    }
    for (const char* level : {"fastest", "normal", "best"}) {
      SCOPED_TRACE(std::string(level) + (solid ? " solid" : ""));
      RoundTrip(level, large, solid);
    }
  }
}

// Larger than the window: the compressor takes it in pieces, and matches
// reach back the whole window across them.
TEST_F(LzCompressorTest, FilesLargerThanTheWindowRoundTrip) {
  std::string data = RepetitiveData(3 * lz::kWindowSize + 12345, 5);
  // The second half repeats the first from almost the whole window back.
  data.replace(data.size() / 2, 1 << 20, data.substr(data.size() / 2 - (lz::kWindowSize - 1000), 1 << 20));
  for (const char* level : {"fastest", "normal", "best"}) RoundTrip(level, {data}, false);
}

TEST_F(LzCompressorTest, SolidArchiveOf200SmallFiles) {
  std::vector<std::string> entries;
  for (int i = 0; i < 200; i++) {
    entries.push_back("file " + std::to_string(i) + ": " + MixedData(100 + 37 * (i % 50), 1000 + i % 7));
  }
  for (const char* level : kLevelNames) RoundTrip(level, entries, true);
}

// An entry that does not get smaller is stored, and the solid stream goes
// on as if it had never been seen: the decoder never sees it.
TEST_F(LzCompressorTest, IncompressibleEntriesInASolidStreamAreSkipped) {
  std::mt19937 random(3);
  std::string noise(200000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const std::string text = MixedData(100000, 4);
  for (const char* level : kLevelNames) {
    pack::LzCompressor compressor(*pack::FindLzLevel(level));
    Bytes packed;
    EXPECT_FALSE(compressor.PackItem(reinterpret_cast<const uint8_t*>(noise.data()), noise.size(), false, packed));
    RoundTrip(level, {text, noise, text, noise + text}, true, {}, {1});
  }
}

// Past its first megabyte, an entry that is not getting smaller is given up
// early; the solid stream then goes on from the state before it.
TEST_F(LzCompressorTest, LargeIncompressibleEntryIsGivenUpEarly) {
  std::mt19937 random(8);
  std::string noise(3 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const std::string text = MixedData(200000, 6);
  pack::LzCompressor compressor(*pack::FindLzLevel("normal"));
  Bytes packed;
  EXPECT_FALSE(compressor.PackItem(reinterpret_cast<const uint8_t*>(noise.data()), noise.size(), false, packed));
  EXPECT_EQ(compressor.TakenIn(), size_t{1} << 20);  // the first megabyte, not all three
  RoundTrip("normal", {text, noise, text}, true, {}, {1});
}

}  // namespace
}  // namespace vnk

namespace vnk {
namespace {

pack::FilterSettings Forced(const char* filter) {
  pack::FilterSettings settings;
  std::string error;
  EXPECT_TRUE(pack::ParseForcedFilter(filter, settings, error)) << error;
  return settings;
}

// Text with a capital every few letters, for the upper-case filter.
std::string WithCapitals(std::string text) {
  for (size_t i = 0; i < text.size(); i += 5) {
    text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  }
  return text;
}

// Every filter forced on every item of a solid stream: the records' table
// runs on from item to item, also past a stored item in the middle, whose
// records the decoder never sees.
TEST_F(LzCompressorTest, ForcedFiltersRoundTripAcrossSolidItems) {
  std::mt19937 random(9);
  std::string noise(100000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // The third entry has the stored one's length: its blocks' length must
  // not count as sent.
  const std::vector<std::string> entries = {WithCapitals(MixedData(300000, 6)), noise,
                                            WithCapitals(MixedData(100000, 7)), std::string(3, 'x'),
                                            WithCapitals(MixedData(130000, 8))};
  for (const char* filter : {"x86", "x86jump", "delta:3", "rgb:9:1", "audio:4", "upper"}) {
    for (const char* level : {"fastest", "best"}) {
      SCOPED_TRACE(std::string(level) + " " + filter);
      RoundTrip(level, entries, true, Forced(filter), {1, 3});
      RoundTrip(level, {entries[4]}, false, Forced(filter));
    }
  }
}

// Filtered blocks cover the whole item, so the decoder's window flushes
// in the middle of one: it writes up to the block and holds the block back
// until it is complete.
TEST_F(LzCompressorTest, WindowFlushInsideAFilteredBlock) {
  const std::vector<std::string> entries = {RepetitiveData(lz::kWindowSize + 300000, 10), MixedData(200000, 11)};
  for (const char* filter : {"x86", "delta:2"}) {
    SCOPED_TRACE(filter);
    RoundTrip("fastest", entries, true, Forced(filter));
  }
}

}  // namespace
}  // namespace vnk
