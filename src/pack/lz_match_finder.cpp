#include "pack/lz_match_finder.h"

#include <cstring>

#include "pack/lz_tokens.h"
#include "support/byte_order.h"
#include "unpack/lz_format.h"

namespace vnk::pack {

namespace {

constexpr uint32_t kHash3Bits = 14;

uint32_t Hash3(const uint8_t* p) { return ((LoadLittle32(p) & 0xFFFFFF) * 2654435761u) >> (32 - kHash3Bits); }
uint32_t Key2(const uint8_t* p) { return p[0] | (p[1] << 8); }

// The tables of a 4 MiB window are far larger than the caches, and the time
// goes into waiting for them, not into comparing. Insertions at consecutive
// positions do not depend on each other, so each fetches the head entry a
// few positions on, which is in the cache by the time it is needed.
constexpr uint32_t kInsertLead = 4;

// Entries hold positions plus one, so that 0 means an empty entry.
bool Valid(uint32_t entry, uint32_t lowest, uint32_t pos) { return entry != 0 && entry - 1 >= lowest && entry - 1 < pos; }

}  // namespace

uint32_t LowestMatchStart(uint32_t pos, uint32_t oldest) {
  constexpr uint32_t kMaxDistance = lz::kWindowSize - 1;
  return pos - oldest < kMaxDistance ? oldest : pos - kMaxDistance;
}

bool UsableMatch(uint32_t length, uint32_t distance) {
  return length >= MinLongLength(distance) || (length == 2 && distance <= 256);
}

LzShortFinder::LzShortFinder() { Reset(); }

void LzShortFinder::Reset() {
  head3_.assign(size_t{1} << kHash3Bits, 0);
  head2_.assign(size_t{1} << 16, 0);
}

uint32_t LzShortFinder::Find(const uint8_t* base, uint32_t pos, uint32_t available, uint32_t oldest, LzMatch* out,
                             uint32_t count, uint32_t& best) const {
  const uint8_t* p = base + pos;
  const uint32_t lowest = LowestMatchStart(pos, oldest);
  auto consider = [&](uint32_t entry, uint32_t maxDistance) {
    if (!Valid(entry, lowest, pos) || pos - (entry - 1) > maxDistance) return;
    const uint32_t distance = pos - (entry - 1);
    const uint32_t length = MatchLength(p, p - distance, available);
    if (length <= best || !UsableMatch(length, distance)) return;
    best = length;
    out[count++] = {length, distance};
  };
  consider(head2_[Key2(p)], 256);
  consider(head3_[Hash3(p)], lz::kLongDistance1 - 1);
  return count;
}

void LzShortFinder::Insert(const uint8_t* base, uint32_t pos) {
  const uint8_t* p = base + pos;
  head3_[Hash3(p)] = pos + 1;
  head2_[Key2(p)] = pos + 1;
}

LzMatchFinder::LzMatchFinder(uint32_t hashBits, uint32_t depth, uint32_t niceLength)
    : hashBits_(hashBits), depth_(depth < kRowWays ? depth : kRowWays), niceLength_(niceLength) {
  Reset();
}

void LzMatchFinder::Reset() {
  rows_.assign(size_t{kRowWays} << hashBits_, 0);
  short_.Reset();
}

uint32_t LzMatchFinder::Hash4(const uint8_t* p) const { return (LoadLittle32(p) * 2654435761u) >> (32 - hashBits_); }

void LzMatchFinder::AddToRow(const uint8_t* p, uint32_t pos) {
  uint32_t* row = Row(Hash4(p));
  std::memmove(row + 1, row, (kRowWays - 1) * sizeof *row);
  row[0] = pos + 1;
}

void LzMatchFinder::Insert(const uint8_t* base, uint32_t pos, uint32_t available) {
  if (available < 4) return;
  const uint8_t* p = base + pos;
  if (available >= kInsertLead + 4) __builtin_prefetch(Row(Hash4(p + kInsertLead)), 1);
  short_.Insert(base, pos);
  AddToRow(p, pos);
}

uint32_t LzMatchFinder::FindMatches(const uint8_t* base, uint32_t pos, uint32_t available, uint32_t oldest,
                                    LzMatch* out) {
  if (available < 4) return 0;
  const uint8_t* p = base + pos;
  const uint32_t lowest = LowestMatchStart(pos, oldest);
  uint32_t best = 1;
  uint32_t count = short_.Find(base, pos, available, oldest, out, 0, best);
  short_.Insert(base, pos);

  // The next search or insertion is at pos + 1 (the lazy parser's second
  // look, or the first position inside a match): its row comes in while
  // this one is searched.
  if (available >= 5) __builtin_prefetch(Row(Hash4(p + 1)), 1);
  const uint32_t* row = Row(Hash4(p));
  // The row's candidates are known at once: their bytes come in together.
  for (uint32_t k = 0; k < depth_; k++) {
    if (Valid(row[k], lowest, pos)) __builtin_prefetch(base + row[k] - 1);
  }
  uint32_t previous = pos + 1;
  for (uint32_t k = 0; k < depth_ && best < niceLength_ && best < available; k++) {
    const uint32_t entry = row[k];
    if (!Valid(entry, lowest, pos) || entry >= previous) break;
    previous = entry;
    const uint32_t candidate = entry - 1;
    // A candidate can only beat `best` if it agrees at that byte.
    if (base[candidate + best] != p[best] || LoadLittle32(base + candidate) != LoadLittle32(p)) continue;
    const uint32_t distance = pos - candidate;
    const uint32_t length = MatchLength(p, base + candidate, available, 4);
    if (length <= best || !UsableMatch(length, distance)) continue;
    best = length;
    out[count++] = {length, distance};
  }
  // By now the row of pos + 1 is here: fetch the bytes of its newest
  // candidate, which the next search reads first.
  if (available >= 5) {
    const uint32_t newest = Row(Hash4(p + 1))[0];
    if (Valid(newest, lowest, pos)) __builtin_prefetch(base + newest - 1);
  }
  AddToRow(p, pos);
  return count;
}

}  // namespace vnk::pack
