// Finds earlier occurrences of the bytes at a position within the last 4 MiB:
// for matches of 4 bytes and more, the positions that share a hash of their
// first 4 bytes, newest first; single-entry tables for the 3-byte matches
// worth coding (distance below 8 KiB, where length 3 codes) and the 2-byte
// ones (distance up to 256, the short matches).
//
// The positions of one hash are kept in one of two ways, chosen by the
// search depth. Deep searches follow hash chains (a head per hash, and per
// position a link to the previous one); each link is a cache miss that waits
// for the one before. Searches of at most kRowWays candidates keep, per
// hash, a row of the kRowWays newest positions in one cache line, so all
// candidates arrive with one miss and their bytes are fetched side by side.
// Both give the same candidates in the same order.
//
// Positions are absolute offsets in the compressor's history; the caller
// gives the history as a pointer `base` such that base[p] is the byte at
// position p for every p from `oldest` on. Entries may point at positions
// that are no longer (or not yet again) valid after the compressor has taken
// back an entry: every candidate is checked against the valid range and its
// bytes are compared, so a stale entry costs a comparison, never a bad match.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vnk::pack {

struct LzMatch {
  uint32_t length;
  uint32_t distance;
};

class LzMatchFinder {
 public:
  // `depth`: candidates tried per position; `niceLength`: a match this long
  // ends the search.
  LzMatchFinder(uint32_t hashBits, uint32_t depth, uint32_t niceLength);

  void Reset();

  // Matches at `pos` (at most `available` bytes long, at most `maxDistance`
  // back, not before `oldest`), each longer than the one before; then adds
  // `pos` to the tables. Returns the number written to `out` (room for 64).
  uint32_t FindMatches(const uint8_t* base, uint32_t pos, uint32_t available, uint32_t oldest, LzMatch* out);
  // Adds `pos` without searching.
  void Insert(const uint8_t* base, uint32_t pos, uint32_t available);

  static constexpr uint32_t kMaxMatches = 64;
  static constexpr uint32_t kRowWays = 4;

 private:
  uint32_t Hash4(const uint8_t* p) const;
  // The entries of hash `h`: its row, or its chain head.
  uint32_t* Heads(uint32_t h) { return &head4_[size_t{h} << rowShift_]; }

  uint32_t hashBits_;
  uint32_t depth_;
  uint32_t niceLength_;
  uint32_t rowShift_;              // 2: rows of kRowWays, 0: chains
  std::vector<uint32_t> head4_;    // rows or chain heads, by hash
  std::vector<uint32_t> chain_;    // the chains' links, by position (chains only)
  std::vector<uint32_t> head3_;
  std::vector<uint32_t> head2_;
};

// How many bytes at `a` and `b` agree, up to `limit`.
inline uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t limit) {
  uint32_t n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    __builtin_memcpy(&x, a + n, 8);
    __builtin_memcpy(&y, b + n, 8);
    if (x != y) return n + (__builtin_ctzll(x ^ y) >> 3);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) n++;
  return n;
}

}  // namespace vnk::pack
