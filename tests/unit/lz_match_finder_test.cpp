// The quick levels' finder offers the newest positions that share a 4-byte
// hash, newest first, up to its depth; the strong levels' trees find the
// longest match whatever its age, report only real matches, and find the
// same whether a range is searched in one part or split by hash into many.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pack/lz_match_finder.h"
#include "pack/lz_tree_finder.h"
#include "format/lz_format.h"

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
  std::vector<uint8_t> history(kSearchAt + 400, 0);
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

TEST(LzMatchFinderTest, RowsOfferTheNewestCandidatesFirstUpToTheDepth) {
  struct Case {
    const char* name;
    uint32_t depth;
    std::vector<LzMatch> expected;
  };
  // Newest first the copies agree for 8 + 15, 25, 10, 28, 5, 30 bytes.
  const Case cases[] = {
      {"depth 1", 1, {{23, DistanceOfCopy(5)}}},
      {"depth 4", 4, {{23, DistanceOfCopy(5)}, {33, DistanceOfCopy(4)}, {36, DistanceOfCopy(2)}}},
      {"depth 16",
       16,
       {{23, DistanceOfCopy(5)}, {33, DistanceOfCopy(4)}, {36, DistanceOfCopy(2)}, {38, DistanceOfCopy(0)}}},
  };
  const std::vector<uint8_t> history = History();
  const uint32_t end = static_cast<uint32_t>(history.size());
  for (const Case& c : cases) {
    LzMatchFinder finder(20, c.depth, 260);
    for (uint32_t pos = 0; pos < kSearchAt; pos++) finder.Insert(history.data(), pos, end - pos);
    LzMatch found[kMaxMatches];
    const uint32_t count = finder.FindMatches(history.data(), kSearchAt, end - kSearchAt, 0, found);
    ASSERT_EQ(count, c.expected.size()) << c.name;
    for (uint32_t i = 0; i < count; i++) {
      EXPECT_EQ(found[i].length, c.expected[i].length) << c.name << ", match " << i;
      EXPECT_EQ(found[i].distance, c.expected[i].distance) << c.name << ", match " << i;
    }
  }
}

// In text the row of a common word fills with its newest uses; the long
// row of the first 8 bytes still holds an old use that goes on further.
TEST(LzMatchFinderTest, LongRowsReachPastAFullRow) {
  const std::string old = "the window holds the match";
  std::string text = old;
  for (int i = 0; i < 40; i++) text += "|the " + std::to_string(i);
  text += "|" + old;
  const std::vector<uint8_t> history(text.begin(), text.end());
  const uint32_t end = static_cast<uint32_t>(history.size());
  const uint32_t at = end - static_cast<uint32_t>(old.size());
  LzMatchFinder finder(16, 16, 260);
  for (uint32_t pos = 0; pos < at; pos++) finder.Insert(history.data(), pos, end - pos);
  LzMatch found[kMaxMatches];
  const uint32_t count = finder.FindMatches(history.data(), at, end - at, 0, found);
  ASSERT_GT(count, 0u);
  EXPECT_EQ(found[count - 1].length, old.size());
  EXPECT_EQ(found[count - 1].distance, at);
}

// Every match the trees found for every position of `data`, searched in
// ranges of `step` positions split into `parts` parts.
std::vector<std::vector<LzMatch>> TreeMatches(const std::vector<uint8_t>& data, uint32_t parts, uint32_t step) {
  const uint32_t end = static_cast<uint32_t>(data.size());
  LzTreeFinder finder(16, 24, 128);
  LzTreeMatches found;
  std::vector<std::vector<LzMatch>> all(end);
  for (uint32_t from = 0; from < end; from += step) {
    const uint32_t to = std::min(end, from + step);
    std::vector<uint32_t> slices;
    for (uint32_t part = 0; part <= parts; part++) slices.push_back(part * LzTreeMatches::kSlices / parts);
    finder.StartRange(data.data(), from, to, end, 0, false, slices, found);
    for (uint32_t part = 0; part < parts; part++) finder.FindPart(data.data(), part, found);
    for (uint32_t pos = from; pos < to; pos++) {
      LzMatch matches[kMaxMatches];
      const uint32_t count = finder.Read(data.data(), pos, found, matches, 0, 1);
      all[pos].assign(matches, matches + count);
    }
  }
  return all;
}

TEST(LzMatchFinderTest, TreesFindTheLongestMatchWhateverItsAge) {
  const std::vector<uint8_t> history = History();
  const std::vector<std::vector<LzMatch>> all = TreeMatches(history, 1, 1 << 20);
  const std::vector<LzMatch>& atKey = all[kSearchAt];
  ASSERT_FALSE(atKey.empty());
  EXPECT_EQ(atKey.back().length, 38u);
  EXPECT_EQ(atKey.back().distance, DistanceOfCopy(0));
}

// Text with repeats near and far, runs of one byte and of short patterns.
std::vector<uint8_t> MixedBytes(size_t size) {
  std::mt19937 random(11);
  std::vector<uint8_t> out;
  while (out.size() < size) {
    switch (random() % 4) {
      case 0:
        out.insert(out.end(), random() % 2000, static_cast<uint8_t>(random() % 3));
        break;
      case 1:
        for (int i = random() % 300; i > 0; i--) out.push_back(static_cast<uint8_t>('a' + random() % 4));
        break;
      default:
        if (out.size() > 100) {
          const size_t from = random() % out.size();
          const size_t length = std::min<size_t>(random() % 700, out.size() - from);
          out.insert(out.end(), out.begin() + from, out.begin() + from + length);
        }
    }
  }
  out.resize(size);
  return out;
}

// The parts of a range touch disjoint trees, so splitting changes nothing,
// also past the window, where a part may add positions whose link slots
// other parts' trees still used a window earlier; and every reported match
// is real and longer than the one before.
TEST(LzMatchFinderTest, TreesFindTheSameInAnyNumberOfPartsAndOnlyRealMatches) {
  const std::vector<uint8_t> data = MixedBytes(lz::kWindowSize + 300000);
  const std::vector<std::vector<LzMatch>> whole = TreeMatches(data, 1, LzTreeFinder::kMaxRange);
  const std::vector<std::vector<LzMatch>> split = TreeMatches(data, 7, 40000);
  size_t reported = 0;
  for (uint32_t pos = 0; pos < data.size(); pos++) {
    ASSERT_EQ(whole[pos].size(), split[pos].size()) << "at " << pos;
    uint32_t shorter = 0;
    for (size_t k = 0; k < whole[pos].size(); k++) {
      const LzMatch m = whole[pos][k];
      EXPECT_EQ(m.length, split[pos][k].length) << "at " << pos;
      EXPECT_EQ(m.distance, split[pos][k].distance) << "at " << pos;
      ASSERT_TRUE(m.distance <= pos && m.length <= data.size() - pos) << "at " << pos;
      EXPECT_GE(MatchLength(&data[pos], &data[pos - m.distance], m.length), m.length) << "at " << pos;
      EXPECT_GT(m.length, shorter) << "at " << pos;
      shorter = m.length;
    }
    reported += whole[pos].size();
  }
  EXPECT_GT(reported, data.size() / 2);
}

}  // namespace
}  // namespace vnk::pack
