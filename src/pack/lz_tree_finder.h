// The match finder of the strong levels: for every position, the earlier
// positions within the last 4 MiB that agree longest with it, found in
// binary trees.
//
// The positions that share a hash of their first 4 bytes form one tree,
// ordered by the bytes that follow them, the newest at the root and every
// node newer than those below it. Adding a position is one descent from the
// root that splits the tree around the new position's bytes, and the nodes
// on that path are exactly the candidates that agree longest with it on
// either side: one descent finds the match of every useful length. A
// candidate that agrees for the nice length (or all that is available) is
// replaced by the new position, which takes over its subtrees, so a run of
// a short pattern costs a step a position. Each descent stops after `depth`
// nodes, cutting off what lies below. Inside a long run of one byte only
// the run's first position and its last kRunTail are added at all: the
// others repeat the position before them.
//
// Positions are found in ranges, ahead of the parser, and what is found
// depends on the bytes alone, not on how the parser goes on: so a range can
// be split by hash into parts that touch disjoint trees, each part searched
// by its own thread in position order, and the matches are the same however
// many parts there are. The matches wait in LzTreeMatches until the parser
// reads them.
//
// A descent takes the bytes it shares with the nodes it passed on either
// side as known, which holds while the trees are exactly in order: every
// position is ordered by its first niceLength bytes, and one with fewer
// bytes after it (at the end of an item) is searched without being added.
// Positions are absolute offsets in the compressor's history; the caller
// gives the history as a pointer `base` such that base[p] is the byte at
// position p for every p from `oldest` on. Nodes before `oldest` or outside
// the window are cut off. After the compressor has taken back an item,
// trees may lead to positions that hold other bytes now: until those have
// left the window, the caller asks for every reported match to be compared
// in full, so a stale entry costs a worse match, never a bad one.
#pragma once
#include <cstdint>
#include <vector>

#include "pack/lz_match_finder.h"

namespace vnk::pack {

// A range of positions split into parts, and the matches found there, part
// by part.
class LzTreeMatches {
 public:
  // Moves the range down with the history's positions.
  void Rebase(uint32_t delta) { from_ -= delta; }
  uint32_t Parts() const { return static_cast<uint32_t>(parts_.size()); }

  // The hash space is split into this many slices, and each part takes a
  // run of slices.
  static constexpr uint32_t kSlices = 1024;

 private:
  friend class LzTreeFinder;
  struct Part {
    std::vector<uint32_t> positions;  // to search, in order
    // Per position searched: a word of (offset from `from_`) << 8 | count,
    // then `count` words of length << 22 | (distance - 1).
    std::vector<uint32_t> words;
    size_t read = 0;
  };
  uint32_t from_ = 0;
  uint32_t end_ = 0;
  uint32_t oldest_ = 0;
  bool verify_ = false;
  std::vector<Part> parts_;
  uint8_t partOfSlice_[kSlices] = {};
};

class LzTreeFinder {
 public:
  // `depth`: nodes a descent visits at most; `niceLength`: a match this
  // long ends the search.
  // `hashBits` at least 10.
  LzTreeFinder(uint32_t hashBits, uint32_t depth, uint32_t niceLength);

  void Reset();

  // Lays out the range [from, to) (at most kMaxRange positions, the bytes
  // from `oldest` to `end` being the history) in `found`: part k searches
  // the positions whose hash falls in slices slices[k] to slices[k + 1]
  // (of LzTreeMatches::kSlices; at most 256 parts). `verify`: compare
  // every reported match in full.
  void StartRange(const uint8_t* base, uint32_t from, uint32_t to, uint32_t end, uint32_t oldest, bool verify,
                  const std::vector<uint32_t>& slices, LzTreeMatches& found) const;
  // Adds the positions of part `part` of the range in order and records
  // their matches (each longer than the one before). The parts of a range
  // may run at the same time on different threads.
  void FindPart(const uint8_t* base, uint32_t part, LzTreeMatches& found);
  // The matches found at `pos` into `out`, after the `count` there with
  // lengths up to `best`; returns the new count, at most kMaxMatches.
  // Positions are read in increasing order: those passed over are dropped.
  uint32_t Read(const uint8_t* base, uint32_t pos, LzTreeMatches& found, LzMatch* out, uint32_t count,
                uint32_t best) const;

  // A run of one byte adds its first position and this many at its end.
  static constexpr uint32_t kRunTail = 32;
  // The most positions one range may hold. The links of a position sit in
  // the slot of the position 4 MiB before it, and one part may add a
  // position while another still searches up to a range before it: so the
  // trees' matches reach back the window less a range, whose oldest slots
  // may hold newer positions of another part.
  static constexpr uint32_t kMaxRange = 1u << 16;

 private:
  uint32_t Hash4(const uint8_t* p) const;
  uint32_t SliceOf(const uint8_t* p) const { return Hash4(p) >> (hashBits_ - 10); }
  // One descent of the tree of `pos`'s hash, adding `pos` as its new root
  // and reporting on the way each match longer than the ones before.
  uint32_t Descend(const uint8_t* base, uint32_t pos, uint32_t available, uint32_t lowest, bool verify,
                   LzMatch* out);

  uint32_t hashBits_;
  uint32_t depth_;
  uint32_t niceLength_;
  std::vector<uint32_t> roots_;     // by hash: a position plus one, 0 for none
  std::vector<uint32_t> children_;  // two links a position: smaller, larger
};

}  // namespace vnk::pack
