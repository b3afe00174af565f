#include "pack/lz_match_finder.h"

#include <cstring>

#include "pack/lz_tokens.h"
#include "support/byte_order.h"
#include "format/lz_format.h"

namespace vnk::pack {

namespace {

constexpr uint32_t kHash3Bits = 14;
constexpr uint32_t kChainMask = lz::kWindowSize - 1;

uint32_t Hash3(const uint8_t* p) { return ((LoadLittle32(p) & 0xFFFFFF) * 2654435761u) >> (32 - kHash3Bits); }

// The tables of a 4 MiB window are far larger than the caches, and the time
// goes into waiting for them, not into comparing. Insertions at consecutive
// positions do not depend on each other, so each fetches the head entry a
// few positions on, which is in the cache by the time it is needed.
constexpr uint32_t kInsertLead = 4;

}  // namespace

LzMatchFinder::LzMatchFinder(uint32_t hashBits, uint32_t depth, uint32_t niceLength)
    : hashBits_(hashBits), depth_(depth), niceLength_(niceLength), rowShift_(depth <= kRowWays ? 2 : 0) {
  static_assert(kRowWays == 4, "rows are 1 << 2 entries");
  Reset();
}

void LzMatchFinder::Reset() {
  head4_.assign(size_t{1} << (hashBits_ + rowShift_), 0);
  chain_.assign(rowShift_ ? 0 : lz::kWindowSize, 0);
  head3_.assign(size_t{1} << kHash3Bits, 0);
  head2_.assign(size_t{1} << 16, 0);
}

// Positions are stored plus one, so that 0 means an empty entry.
uint32_t LzMatchFinder::Hash4(const uint8_t* p) const { return (LoadLittle32(p) * 2654435761u) >> (32 - hashBits_); }

void LzMatchFinder::Insert(const uint8_t* base, uint32_t pos, uint32_t available) {
  if (available < 4) return;
  const uint8_t* p = base + pos;
  if (available >= kInsertLead + 4) __builtin_prefetch(Heads(Hash4(p + kInsertLead)), 1);
  uint32_t* heads = Heads(Hash4(p));
  if (rowShift_) {
    std::memmove(heads + 1, heads, (kRowWays - 1) * sizeof *heads);
  } else {
    chain_[pos & kChainMask] = heads[0];
  }
  heads[0] = pos + 1;
  head3_[Hash3(p)] = pos + 1;
  head2_[p[0] | (p[1] << 8)] = pos + 1;
}

uint32_t LzMatchFinder::FindMatches(const uint8_t* base, uint32_t pos, uint32_t available, uint32_t oldest,
                                    LzMatch* out) {
  if (available < 4) return 0;
  const uint8_t* p = base + pos;
  // The farthest a match may start: the window, and what the history holds.
  const uint32_t maxDistance = lz::kWindowSize - 1;
  const uint32_t lowest = pos - oldest < maxDistance ? oldest : pos - maxDistance;
  auto valid = [&](uint32_t entry) { return entry != 0 && entry - 1 >= lowest && entry - 1 < pos; };

  uint32_t count = 0;
  uint32_t best = 1;
  auto consider = [&](uint32_t candidate) {
    const uint32_t distance = pos - candidate;
    const uint32_t length = MatchLength(p, base + candidate, available);
    if (length <= best) return;
    const bool usable = length >= MinLongLength(distance) || (length == 2 && distance <= 256);
    if (!usable) return;
    best = length;
    out[count++] = {length, distance};
  };

  const uint32_t e2 = head2_[p[0] | (p[1] << 8)];
  if (valid(e2) && pos - (e2 - 1) <= 256) consider(e2 - 1);
  const uint32_t e3 = head3_[Hash3(p)];
  if (valid(e3) && pos - (e3 - 1) < lz::kLongDistance1) consider(e3 - 1);

  // The next search or insertion is at pos + 1 (the lazy parser's second
  // look, or the first position inside a match): its head entry comes in
  // while this chain is walked.
  if (available >= 5) __builtin_prefetch(Heads(Hash4(p + 1)), 1);
  const uint32_t* heads = Heads(Hash4(p));
  if (rowShift_) {
    // The row's candidates are known at once: their bytes come in together.
    for (uint32_t k = 0; k < depth_; k++) {
      if (valid(heads[k])) __builtin_prefetch(base + heads[k] - 1);
    }
  }
  uint32_t entry = heads[0];
  uint32_t previous = pos + 1;
  uint32_t next = 1;  // the row entry after `entry`
  for (uint32_t tries = depth_; tries > 0 && valid(entry) && entry < previous && best < niceLength_ &&
                                best < available && count < kMaxMatches;
       tries--) {
    const uint32_t candidate = entry - 1;
    // A candidate can only beat `best` if it agrees at that byte.
    if (base[candidate + best] == p[best] && LoadLittle32(base + candidate) == LoadLittle32(p)) consider(candidate);
    previous = entry;
    if (rowShift_) {
      entry = next < kRowWays ? heads[next++] : 0;
    } else {
      entry = chain_[candidate & kChainMask];
    }
  }
  // By now that entry is here: fetch what the search at pos + 1 reads
  // first, the bytes (and the chain link) of its newest candidate.
  if (available >= 5) {
    const uint32_t newest = Heads(Hash4(p + 1))[0];
    if (valid(newest)) {
      __builtin_prefetch(base + newest - 1);
      if (!rowShift_) __builtin_prefetch(&chain_[(newest - 1) & kChainMask]);
    }
  }

  Insert(base, pos, available);
  return count;
}

}  // namespace vnk::pack
