// CopyMatch against its definition, window[pos + i] = window[pos - distance + i]
// one byte after the other, on the cases where its faster ways begin and end:
// distances around the 16-byte chunk and around the whole window, lengths
// around one and two chunks, and positions where a chunk would cross the
// window's end. Only the match's bytes may change: the bytes past a short
// match are still history.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "unpack/window_copy.h"

namespace vnk {
namespace {

using lz::kWindowMask;
using lz::kWindowSize;

void CopyByteByByte(uint8_t* window, uint32_t pos, uint32_t length, uint32_t distance) {
  for (uint32_t i = 0; i < length; i++) {
    window[(pos + i) & kWindowMask] = window[(pos + i - distance) & kWindowMask];
  }
}

TEST(WindowCopyTest, EveryWayOfCopyingGivesTheBytesOfTheDefinition) {
  std::vector<uint8_t> pristine(kWindowSize);
  std::mt19937 random(7);
  for (uint8_t& byte : pristine) byte = static_cast<uint8_t>(random());
  std::vector<uint8_t> expected = pristine;
  std::vector<uint8_t> actual = pristine;

  const uint32_t distances[] = {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 4096,
                                kWindowSize - 33, kWindowSize - 32, kWindowSize - 17, kWindowSize - 16,
                                kWindowSize - 15, kWindowSize - 1, kWindowSize,
                                kWindowSize + 20};  // PPM distances may pass the window size
  const uint32_t lengths[] = {2, 3, 8, 15, 16, 17, 31, 32, 33, 64, 257, 260, 287};
  const uint32_t positions[] = {1000000, 5, kWindowSize - 300, kWindowSize - 40, kWindowSize - 32,
                                kWindowSize - 31, kWindowSize - 16, kWindowSize - 1,
                                kWindowSize + 3};  // positions count on past the window
  for (uint32_t pos : positions) {
    for (uint32_t distance : distances) {
      for (uint32_t length : lengths) {
        CopyByteByByte(expected.data(), pos, length, distance);
        lz::CopyMatch(actual.data(), pos, length, distance);
        // Everything a copy may touch: the match and two chunks beyond it.
        bool same = true;
        for (uint32_t i = 0; i < length + 64; i++) {
          const uint32_t at = (pos - 32 + i) & kWindowMask;
          same = same && expected[at] == actual[at];
          expected[at] = actual[at] = pristine[at];
        }
        ASSERT_TRUE(same) << "pos " << pos << " distance " << distance << " length " << length;
      }
    }
  }
  EXPECT_TRUE(actual == pristine);  // nothing written outside the places compared
}

}  // namespace
}  // namespace vnk
