// Finds earlier occurrences of the bytes at a position within the last 4 MiB,
// for all levels but the strongest: positions that share a hash of their
// first 4 bytes, and the newest position of the same first 2 and 3 bytes.
//
// The 3-byte matches worth coding have a distance below 8 KiB (where length
// 3 codes) and the 2-byte ones a distance up to 256 (the short matches), so
// one entry per key is enough for them (LzShortFinder; the strongest level
// uses it beside its trees). For the 4-byte matches a row of the newest
// positions of each hash (4, 8 or 16 of them) sits in one cache line, so all
// candidates arrive with one miss and their bytes are fetched side by side.
//
// A row holds only the newest positions of its hash, and in text the rows
// of common words fill with near positions. Rows of 8 and more ways have a
// second row beside them, of the 4 newest positions that share a hash of
// their first 8 bytes: far fewer positions share that, so it reaches the
// long matches further back that the first row has lost.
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
  // `depth`: candidates tried per position, at most kMaxWays; `niceLength`:
  // a match this long ends the search.
  LzMatchFinder(uint32_t hashBits, uint32_t depth, uint32_t niceLength);

  void Reset();

  // Matches at `pos` (at most `available` bytes long, not before `oldest`),
  // each longer than the one before; then adds `pos` to the tables. Returns
  // the number written to `out` (room for kMaxMatches).
  uint32_t FindMatches(const uint8_t* base, uint32_t pos, uint32_t available, uint32_t oldest, LzMatch* out);
  // Adds `pos` without searching.
  void Insert(const uint8_t* base, uint32_t pos, uint32_t available);

  static constexpr uint32_t kMaxWays = 16;

 private:
  // Where the positions of some bytes go: their row, and a tag that tells
  // most other bytes of the same row apart without reading them.
  struct Key {
    size_t row;  // the index of the row's first entry
    uint8_t tag;
  };
  // A table of rows, newest first. An entry holds the tag in its top 8 bits
  // and the low 24 bits of the position plus one (0: empty): positions are
  // less than a window apart, and one older than that only costs a look.
  struct Rows {
    uint32_t ways = 0;  // 0: no table
    std::vector<uint32_t> entries;
    void Reset(uint32_t rowWays, uint32_t hashBits);
    void Fetch(const Key& key);
    void Add(const Key& key, uint32_t pos);
    // The bytes of the first `depth` candidates that carry the key's tag.
    void FetchCandidates(const uint8_t* base, const Key& key, uint32_t depth, uint32_t lowest, uint32_t pos) const;
  };

  Key Key4(const uint8_t* p) const;
  Key Key8(const uint8_t* p) const;
  void AddToRows(const uint8_t* p, uint32_t pos, uint32_t available);
  // The rows of `p` (the long one when there is one and `available` allows)
  // into the cache, for a search or an insertion soon.
  void FetchRows(const uint8_t* p, uint32_t available);
  // Tries the first `depth` candidates of the row of `key` (newest first)
  // after the matches of `count`, which reached `best`; returns the new count.
  uint32_t SearchRow(const uint8_t* base, const Rows& rows, const Key& key, uint32_t depth, uint32_t pos,
                     uint32_t available, uint32_t lowest, LzMatch* out, uint32_t count, uint32_t& best) const;

  static constexpr uint32_t kLongWays = 4;

  uint32_t hashBits_;
  uint32_t depth_;
  uint32_t ways_;  // entries a row: the depth, rounded up to 4, 8 or 16
  uint32_t niceLength_;
  Rows main_;
  Rows long_;  // none for rows of 4 ways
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
