#include "pack/lz_match_finder.h"

#include <cstring>

#include "pack/lz_tokens.h"
#include "support/byte_order.h"
#include "format/lz_format.h"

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

// A row entry's position, from the low 24 bits of the position plus one:
// the newest position up to `pos` with those bits. An empty entry gives some
// position too, which the search checks like any other.
constexpr uint32_t kPositionMask = (1u << 24) - 1;
uint32_t CandidateOf(uint32_t entry, uint32_t pos) { return pos - ((pos + 1 - entry) & kPositionMask); }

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
    : hashBits_(hashBits), depth_(depth < kMaxWays ? depth : kMaxWays), ways_(4), niceLength_(niceLength) {
  while (ways_ < depth_) ways_ *= 2;
  Reset();
}

void LzMatchFinder::Reset() {
  main_.Reset(ways_, hashBits_);
  if (ways_ > 4) long_.Reset(kLongWays, hashBits_);
  short_.Reset();
}

void LzMatchFinder::Rows::Reset(uint32_t rowWays, uint32_t hashBits) {
  ways = rowWays;
  entries.assign(size_t{ways} << hashBits, 0);
}

void LzMatchFinder::Rows::Fetch(const Key& key) { __builtin_prefetch(&entries[key.row], 1); }

void LzMatchFinder::Rows::Add(const Key& key, uint32_t pos) {
  uint32_t* row = &entries[key.row];
  std::memmove(row + 1, row, (ways - 1) * sizeof *row);
  row[0] = uint32_t{key.tag} << 24 | ((pos + 1) & kPositionMask);
}

// The index of a row comes from the top bits of the multiplied bytes, the
// tag from the 8 bits below them. The multiplication is one to one, so
// bytes with another tag are other bytes: their positions need no look.
LzMatchFinder::Key LzMatchFinder::Key4(const uint8_t* p) const {
  const uint32_t mixed = LoadLittle32(p) * 2654435761u;
  return {size_t{mixed >> (32 - hashBits_)} * ways_, static_cast<uint8_t>(mixed >> (24 - hashBits_))};
}

LzMatchFinder::Key LzMatchFinder::Key8(const uint8_t* p) const {
  uint64_t bytes;
  std::memcpy(&bytes, p, 8);
  const uint64_t mixed = bytes * 0x9E3779B97F4A7C15ull;
  return {static_cast<size_t>(mixed >> (64 - hashBits_)) * kLongWays, static_cast<uint8_t>(mixed >> (56 - hashBits_))};
}

void LzMatchFinder::FetchRows(const uint8_t* p, uint32_t available) {
  main_.Fetch(Key4(p));
  if (long_.ways && available >= 8) long_.Fetch(Key8(p));
}

void LzMatchFinder::AddToRows(const uint8_t* p, uint32_t pos, uint32_t available) {
  main_.Add(Key4(p), pos);
  if (long_.ways && available >= 8) long_.Add(Key8(p), pos);
}

void LzMatchFinder::Insert(const uint8_t* base, uint32_t pos, uint32_t available) {
  if (available < 4) return;
  const uint8_t* p = base + pos;
  if (available >= kInsertLead + 8) FetchRows(p + kInsertLead, available - kInsertLead);
  short_.Insert(base, pos);
  AddToRows(p, pos, available);
}

uint32_t LzMatchFinder::FindMatches(const uint8_t* base, uint32_t pos, uint32_t available, uint32_t oldest,
                                    LzMatch* out) {
  if (available < 4) return 0;
  const uint8_t* p = base + pos;
  const uint32_t lowest = LowestMatchStart(pos, oldest);
  uint32_t best = 1;
  uint32_t count = short_.Find(base, pos, available, oldest, out, 0, best);
  short_.Insert(base, pos);

  // Searches and insertions go on at the positions after this one: their
  // rows come in meanwhile.
  if (available >= kInsertLead + 8) FetchRows(p + kInsertLead, available - kInsertLead);
  const Key key = Key4(p);
  const bool longRow = long_.ways && available >= 8;
  const Key longKey = longRow ? Key8(p) : Key{0, 0};
  // The rows' candidates are known at once: their bytes come in together.
  main_.FetchCandidates(base, key, depth_, lowest, pos);
  if (longRow) long_.FetchCandidates(base, longKey, kLongWays, lowest, pos);
  count = SearchRow(base, main_, key, depth_, pos, available, lowest, out, count, best);
  if (longRow) count = SearchRow(base, long_, longKey, kLongWays, pos, available, lowest, out, count, best);
  AddToRows(p, pos, available);
  return count;
}

void LzMatchFinder::Rows::FetchCandidates(const uint8_t* base, const Key& key, uint32_t depth, uint32_t lowest,
                                          uint32_t pos) const {
  for (uint32_t k = 0; k < depth; k++) {
    const uint32_t entry = entries[key.row + k];
    const uint32_t candidate = CandidateOf(entry, pos);
    if (entry >> 24 == key.tag && candidate >= lowest) __builtin_prefetch(base + candidate);
  }
}

uint32_t LzMatchFinder::SearchRow(const uint8_t* base, const Rows& rows, const Key& key, uint32_t depth,
                                  uint32_t pos, uint32_t available, uint32_t lowest, LzMatch* out, uint32_t count,
                                  uint32_t& best) const {
  const uint8_t* p = base + pos;
  const uint32_t* row = &rows.entries[key.row];
  uint32_t previous = pos;
  for (uint32_t k = 0; k < depth && best < niceLength_ && best < available; k++) {
    const uint32_t candidate = CandidateOf(row[k], pos);
    if (candidate < lowest || candidate >= previous) break;
    previous = candidate;
    if (row[k] >> 24 != key.tag) continue;
    // A candidate can only beat `best` if it agrees at that byte.
    if (base[candidate + best] != p[best] || LoadLittle32(base + candidate) != LoadLittle32(p)) continue;
    const uint32_t distance = pos - candidate;
    const uint32_t length = MatchLength(p, base + candidate, available, 4);
    if (length <= best || !UsableMatch(length, distance)) continue;
    best = length;
    out[count++] = {length, distance};
  }
  return count;
}

}  // namespace vnk::pack
