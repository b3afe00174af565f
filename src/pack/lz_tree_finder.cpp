#include "pack/lz_tree_finder.h"

#include <algorithm>

#include "pack/lz_tokens.h"
#include "support/byte_order.h"
#include "format/lz_format.h"

namespace vnk::pack {

namespace {

constexpr uint32_t kTreeMask = lz::kWindowSize - 1;
// Searches fetch the root of the search this many positions on, and the
// node below the root of the one this many on (FindPart).
constexpr size_t kRootLead = 16;
constexpr size_t kNodeLead = 6;
// How far back the trees' matches reach (LzTreeFinder::kMaxRange).
constexpr uint32_t kMaxReach = lz::kWindowSize - LzTreeFinder::kMaxRange;
constexpr uint32_t kDistanceBits = 22;
constexpr uint32_t kDistanceMask = (1u << kDistanceBits) - 1;
static_assert(lz::kWindowSize <= 1u << kDistanceBits, "a distance - 1 fits its bits");

bool Valid(uint32_t entry, uint32_t lowest, uint32_t pos) { return entry != 0 && entry - 1 >= lowest && entry - 1 < pos; }

// Whether the byte before `p` and the kRunTail bytes from `p` on are all
// the same: `p` then only repeats the position before it.
bool InsideRun(const uint8_t* p) {
  return p[0] == p[-1] && MatchLength(p, p - 1, LzTreeFinder::kRunTail) == LzTreeFinder::kRunTail;
}

}  // namespace

LzTreeFinder::LzTreeFinder(uint32_t hashBits, uint32_t depth, uint32_t niceLength)
    : hashBits_(hashBits), depth_(depth), niceLength_(niceLength), children_(2 * size_t{lz::kWindowSize}) {
  // The links need no clearing: a tree only reaches positions added since
  // the last Reset, whose links their own descents wrote.
  Reset();
}

void LzTreeFinder::Reset() { roots_.assign(size_t{1} << hashBits_, 0); }

uint32_t LzTreeFinder::Hash4(const uint8_t* p) const { return (LoadLittle32(p) * 2654435761u) >> (32 - hashBits_); }

void LzTreeFinder::StartRange(const uint8_t* base, uint32_t from, uint32_t to, uint32_t end, uint32_t oldest,
                              bool verify, const std::vector<uint32_t>& slices, LzTreeMatches& found) const {
  found.from_ = from;
  found.end_ = end;
  found.oldest_ = oldest;
  found.verify_ = verify;
  // Each part holds a run of neighbouring hashes, so its roots share cache
  // lines with no other part's.
  const uint32_t parts = static_cast<uint32_t>(slices.size() - 1);
  for (uint32_t part = 0; part < parts; part++) {
    for (uint32_t slice = slices[part]; slice < slices[part + 1]; slice++) found.partOfSlice_[slice] = static_cast<uint8_t>(part);
  }
  found.parts_.resize(parts);
  for (LzTreeMatches::Part& part : found.parts_) {
    part.positions.clear();
    part.words.clear();
    part.read = 0;
  }
  for (uint32_t pos = from; pos < to && end - pos >= 4; pos++) {
    const uint8_t* p = base + pos;
    if (pos > oldest && end - pos > kRunTail && InsideRun(p)) continue;
    found.parts_[found.partOfSlice_[SliceOf(p)]].positions.push_back(pos);
  }
}

void LzTreeFinder::FindPart(const uint8_t* base, uint32_t part, LzTreeMatches& found) {
  LzTreeMatches::Part& searched = found.parts_[part];
  std::vector<uint32_t>& words = searched.words;
  const uint32_t end = found.end_;
  LzMatch matches[kMaxMatches];
  const std::vector<uint32_t>& positions = searched.positions;
  for (size_t i = 0; i < positions.size(); i++) {
    const uint32_t pos = positions[i];
    // A descent waits on memory from its first step: the root of a search
    // a few positions on is fetched now, and the first node below the root
    // of the next but one, which is here by then.
    if (i + kRootLead < positions.size()) __builtin_prefetch(&roots_[Hash4(base + positions[i + kRootLead])]);
    if (i + kNodeLead < positions.size()) {
      const uint32_t entry = roots_[Hash4(base + positions[i + kNodeLead])];
      if (entry) {
        __builtin_prefetch(&children_[2 * size_t{(entry - 1) & kTreeMask}]);
        __builtin_prefetch(base + entry - 1);
      }
    }
    const uint32_t available = std::min<uint32_t>(end - pos, MaxLongLength(lz::kLongDistance2));
    const uint32_t reach = std::min(pos - LowestMatchStart(pos, found.oldest_), kMaxReach);
    const uint32_t count = Descend(base, pos, available, pos - reach, found.verify_, matches);
    words.push_back((pos - found.from_) << 8 | count);
    for (uint32_t k = 0; k < count; k++) {
      words.push_back(matches[k].length << kDistanceBits | (matches[k].distance - 1));
    }
  }
}

uint32_t LzTreeFinder::Read(const uint8_t* base, uint32_t pos, LzTreeMatches& found, LzMatch* out, uint32_t count,
                            uint32_t best) const {
  LzTreeMatches::Part& source = found.parts_[found.partOfSlice_[SliceOf(base + pos)]];
  const uint32_t offset = pos - found.from_;
  while (source.read < source.words.size()) {
    const uint32_t header = source.words[source.read];
    const uint32_t at = header >> 8;
    const uint32_t recorded = header & 0xFF;
    if (at > offset) break;
    if (at == offset) {
      for (uint32_t k = 1; k <= recorded && count < kMaxMatches; k++) {
        const uint32_t word = source.words[source.read + k];
        const uint32_t length = word >> kDistanceBits;
        if (length <= best) continue;
        best = length;
        out[count++] = {length, (word & kDistanceMask) + 1};
      }
    }
    source.read += 1 + recorded;
    if (at == offset) break;
  }
  return count;
}

uint32_t LzTreeFinder::Descend(const uint8_t* base, uint32_t pos, uint32_t available, uint32_t lowest, bool verify,
                               LzMatch* out) {
  const uint8_t* p = base + pos;
  uint32_t* root = &roots_[Hash4(p)];
  uint32_t entry = *root;
  // The trees order positions by their first niceLength_ bytes; one that
  // has fewer (near the end of what is taken in) is searched, not added.
  uint32_t scratch[2];
  const bool adding = available >= niceLength_;
  if (adding) *root = pos + 1;
  uint32_t count = 0;
  uint32_t best = 1;
  // The new node's two subtrees are built on the way down: every node
  // passed goes to the smaller or the larger side, and the link that the
  // next node of that side goes into is kept. The bytes the new position
  // shares with everything still on each side are known, and need no
  // comparing again.
  uint32_t* smallerLink = adding ? &children_[2 * size_t{pos & kTreeMask}] : scratch;
  uint32_t* largerLink = smallerLink + 1;
  uint32_t smallerAgree = 0;
  uint32_t largerAgree = 0;
  // Beyond this the order of two positions is not looked at: one that
  // agrees this far takes the place of the other.
  const uint32_t limit = available < niceLength_ ? available : niceLength_;
  for (uint32_t steps = depth_;; steps--) {
    if (steps == 0 || !Valid(entry, lowest, pos)) {
      *smallerLink = *largerLink = 0;
      break;
    }
    const uint32_t candidate = entry - 1;
    const uint8_t* c = base + candidate;
    uint32_t* links = &children_[2 * size_t{candidate & kTreeMask}];
    __builtin_prefetch(links);
    uint32_t length = smallerAgree < largerAgree ? smallerAgree : largerAgree;
    if (c[length] == p[length]) {
      length = MatchLength(p, c, limit, length + 1);
      if (length > best && count < kMaxMatches) {
        const uint32_t distance = pos - candidate;
        const uint32_t full = length < limit ? length : MatchLength(p, c, available, length);
        if (UsableMatch(full, distance) && (!verify || MatchLength(p, c, full) == full)) {
          best = full;
          out[count++] = {full, distance};
        }
      }
      if (length >= limit) {
        *smallerLink = links[0];
        *largerLink = links[1];
        break;
      }
    }
    if (c[length] < p[length]) {
      *smallerLink = entry;
      smallerLink = adding ? &links[1] : scratch;
      entry = links[1];
      smallerAgree = length;
    } else {
      *largerLink = entry;
      largerLink = adding ? &links[0] : scratch + 1;
      entry = links[0];
      largerAgree = length;
    }
  }
  return count;
}

}  // namespace vnk::pack
