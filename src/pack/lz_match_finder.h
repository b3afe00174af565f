// Finds earlier occurrences of the bytes at a position within the last 4 MiB,
// for the quick levels: positions that share a hash of their first 4 bytes,
// and the newest position of the same first 2 and 3 bytes.
//
// The 3-byte matches worth coding have a distance below 8 KiB (where length
// 3 codes) and the 2-byte ones a distance up to 256 (the short matches), so
// one entry per key is enough for them (LzShortFinder; the strong levels use
// it beside their trees). For the 4-byte matches a row of the kRowWays newest
// positions of each hash sits in one cache line, so all candidates arrive
// with one miss and their bytes are fetched side by side.
//
// Positions are absolute offsets in the compressor's history; the caller
// gives the history as a pointer `base` such that base[p] is the byte at
// position p for every p from `oldest` on. Entries may point at positions
// that are no longer (or not yet again) valid after the compressor has taken
// back an item: every candidate is checked against the valid range and its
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

// The most matches a search reports: each is longer than the one before.
constexpr uint32_t kMaxMatches = 64;

// The first position a match at `pos` may start at: the window, and what the
// history holds from `oldest` on.
uint32_t LowestMatchStart(uint32_t pos, uint32_t oldest);
// Whether a match of `length` at `distance` can be coded at all.
bool UsableMatch(uint32_t length, uint32_t distance);

// The newest earlier position of the same first 2 bytes (up to 256 back) and
// of the same first 3 (below 8 KiB back).
class LzShortFinder {
 public:
  LzShortFinder();
  void Reset();
  // The usable matches at `pos` from these two, each longer than the one
  // before and than `best` (which becomes the longest), into `out`; returns
  // the new count. Does not add `pos`.
  uint32_t Find(const uint8_t* base, uint32_t pos, uint32_t available, uint32_t oldest, LzMatch* out, uint32_t count,
                uint32_t& best) const;
  void Insert(const uint8_t* base, uint32_t pos);

 private:
  std::vector<uint32_t> head3_;
  std::vector<uint32_t> head2_;
};

class LzMatchFinder {
 public:
  // `depth`: candidates tried per position, at most kRowWays; `niceLength`:
  // a match this long ends the search.
  LzMatchFinder(uint32_t hashBits, uint32_t depth, uint32_t niceLength);

  void Reset();

  // Matches at `pos` (at most `available` bytes long, not before `oldest`),
  // each longer than the one before; then adds `pos` to the tables. Returns
  // the number written to `out` (room for kMaxMatches).
  uint32_t FindMatches(const uint8_t* base, uint32_t pos, uint32_t available, uint32_t oldest, LzMatch* out);
  // Adds `pos` without searching.
  void Insert(const uint8_t* base, uint32_t pos, uint32_t available);

  static constexpr uint32_t kRowWays = 4;

 private:
  uint32_t Hash4(const uint8_t* p) const;
  uint32_t* Row(uint32_t h) { return &rows_[size_t{h} * kRowWays]; }
  void AddToRow(const uint8_t* p, uint32_t pos);

  uint32_t hashBits_;
  uint32_t depth_;
  uint32_t niceLength_;
  std::vector<uint32_t> rows_;
  LzShortFinder short_;
};

// How many bytes at `a` and `b` agree, from `n` on, up to `limit`.
inline uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t limit, uint32_t n = 0) {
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
