// The match finder offers the newest positions that share a 4-byte hash,
// newest first, up to its depth, and reports each match that is longer than
// the ones before. Shallow finders keep those positions in rows, deep ones in
// chains: both must see the same candidates in the same order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/lz_match_finder.h"

namespace vnk::pack {
namespace {

// Six earlier copies of a key, 10,000 zero bytes apart (too far for the 2-
// and 3-byte tables), each followed by part of the text that follows the
// last copy: the oldest agrees longest.
constexpr uint32_t kSpacing = 10000;
const uint32_t kAgreeing[] = {30, 5, 28, 10, 25, 15};  // oldest first
constexpr uint32_t kCopies = 6;
constexpr uint32_t kSearchAt = kSpacing * (kCopies + 1);

std::vector<uint8_t> History() {
  std::vector<uint8_t> history(kSearchAt + 100, 0);
  const std::string key = "KEYWORDS";
  std::string tail;
  for (int i = 0; i < 40; i++) tail += static_cast<char>('a' + i % 26);
  auto plant = [&](uint32_t pos, uint32_t agreeing) {
    const std::string text = key + tail.substr(0, agreeing) + "#";
    std::copy(text.begin(), text.end(), history.begin() + pos);
  };
  for (uint32_t i = 0; i < kCopies; i++) plant(kSpacing * (i + 1), kAgreeing[i]);
  plant(kSearchAt, 40);
  return history;
}

uint32_t DistanceOfCopy(uint32_t i) { return kSearchAt - kSpacing * (i + 1); }

TEST(LzMatchFinderTest, NewestCandidatesFirstUpToTheDepth) {
  struct Case {
    const char* name;
    uint32_t depth;
    std::vector<LzMatch> expected;
  };
  // Newest first the copies agree for 8 + 15, 25, 10, 28, 5, 30 bytes.
  const Case cases[] = {
      {"rows, depth 1", 1, {{23, DistanceOfCopy(5)}}},
      {"rows, depth 4", 4, {{23, DistanceOfCopy(5)}, {33, DistanceOfCopy(4)}, {36, DistanceOfCopy(2)}}},
      {"chains, depth 24",
       24,
       {{23, DistanceOfCopy(5)}, {33, DistanceOfCopy(4)}, {36, DistanceOfCopy(2)}, {38, DistanceOfCopy(0)}}},
  };
  const std::vector<uint8_t> history = History();
  const uint32_t end = static_cast<uint32_t>(history.size());
  for (const Case& c : cases) {
    LzMatchFinder finder(20, c.depth, 260);
    for (uint32_t pos = 0; pos < kSearchAt; pos++) finder.Insert(history.data(), pos, end - pos);
    LzMatch found[LzMatchFinder::kMaxMatches];
    const uint32_t count = finder.FindMatches(history.data(), kSearchAt, end - kSearchAt, 0, found);
    ASSERT_EQ(count, c.expected.size()) << c.name;
    for (uint32_t i = 0; i < count; i++) {
      EXPECT_EQ(found[i].length, c.expected[i].length) << c.name << ", match " << i;
      EXPECT_EQ(found[i].distance, c.expected[i].distance) << c.name << ", match " << i;
    }
  }
}

}  // namespace
}  // namespace vnk::pack
