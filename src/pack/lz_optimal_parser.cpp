// The strong parser: a shortest path through the coding choices of a stretch
// of input, priced in bits.
//
// Node i of a stretch is the position i bytes in. Walking forward, each node
// offers a literal, every length of a repeat of each of its four recent
// distances, and every length of each match the match finder reports; each
// choice relaxes the node it leads to. A node's recent distances and last
// match length are those of the cheapest path found to it, so repeats are
// priced along the path that will really be taken (the usual approximation:
// a dearer path with better distances is not kept). A stretch ends where no
// choice reaches further, after kMaxStretch positions, or at a match long
// enough to take at once.
#include <algorithm>
#include <vector>

#include "pack/lz_compressor.h"

namespace vnk::pack {

using namespace lz;

namespace {

constexpr uint32_t kMaxStretch = 2048;
// Every match is priced this many bits above its codes. A match costs the
// decoder far more than a literal (three table lookups, a copy and, on data
// that alternates, a mispredicted branch), so among paths of about the same
// size the one with fewer matches is better. At 3 bits the binary corpus
// decodes 12 % faster and packs 0.16 % smaller (the bit prices are
// estimates, and long matches keep more recent distances useful), and text
// packs 0.4 % larger at the same speed.
constexpr uint32_t kMatchPenalty = 3;
constexpr uint32_t kUnreached = 0xFFFFFFFF;

struct Node {
  uint32_t cost = kUnreached;
  uint32_t from = 0;
  LzToken token{TokenKind::Literal, 1, 0};
  LzCoderState state;
};

}  // namespace

void LzCompressor::ParseOptimal(uint32_t until) {
  static thread_local std::vector<Node> nodes(kMaxStretch + MaxLongLength(kLongDistance2) + 1);
  LzMatch matches[LzMatchFinder::kMaxMatches];
  const uint8_t* history = History();
  uint32_t pos = parsed_;

  while (pos < until) {
    const uint32_t stretchLimit = std::min(kMaxStretch, until - pos);
    nodes[0].cost = 0;
    nodes[0].state = parseState_;
    uint32_t reach = 1;
    for (uint32_t j = 1; j <= stretchLimit + MaxLongLength(kLongDistance2); j++) nodes[j].cost = kUnreached;

    auto relax = [&](uint32_t from, uint32_t to, uint32_t cost, LzToken token) {
      if (cost < nodes[to].cost) {
        nodes[to].cost = cost;
        nodes[to].from = from;
        nodes[to].token = token;
      }
    };

    uint32_t last = 0;             // the node the stretch ends at
    LzToken takeAtOnce{TokenKind::Literal, 0, 0};  // a long match that ends the stretch
    for (uint32_t i = 0; i < stretchLimit; i++) {
      if (i > 0 && i >= reach) {
        last = i;
        break;
      }
      const uint32_t p = pos + i;
      Node& node = nodes[i];
      if (i > 0) {
        node.state = nodes[node.from].state;
        node.state.Apply(node.token);
      }
      const uint32_t available = Available(p);
      const uint32_t count = inserted_ <= p ? finder_.FindMatches(history, p, available, oldest_, matches) : 0;
      inserted_ = std::max(inserted_, p + 1);

      if (count > 0 && matches[count - 1].length >= level_.niceLength) {
        const LzMatch m = matches[count - 1];
        takeAtOnce = {m.length == kShortLength ? TokenKind::Short : TokenKind::Long,
                      static_cast<uint16_t>(std::min(m.length, MaxLongLength(m.distance))), m.distance};
        last = i;
        break;
      }

      relax(i, i + 1, node.cost + prices_.Literal(history[p]), {TokenKind::Literal, 1, history[p]});
      reach = std::max(reach, i + 1);

      const uint32_t repLimit = std::min<uint32_t>(available, kMaxRepLength);
      for (uint32_t k = 0; k < 4; k++) {
        const uint32_t distance = node.state.recentDists[k];
        if (distance == 0 || distance > p - oldest_) continue;
        const uint32_t length = MatchLength(history + p, history + p - distance, repLimit);
        for (uint32_t l = kMinRepLength; l <= length; l++) {
          relax(i, i + l, node.cost + kMatchPenalty + prices_.Rep(k, l, node.state.lastLength),
                {TokenKind::Rep, static_cast<uint16_t>(l), k});
        }
        reach = std::max(reach, i + length);
      }

      uint32_t shorter = 1;
      for (uint32_t m = 0; m < count; m++) {
        const uint32_t distance = matches[m].distance;
        const uint32_t longest = std::min(matches[m].length, MaxLongLength(distance));
        if (longest == kShortLength) {
          relax(i, i + 2, node.cost + kMatchPenalty + prices_.Short(distance), {TokenKind::Short, 2, distance});
        } else {
          const uint32_t distancePrice = prices_.Distance(distance);
          for (uint32_t l = std::max(shorter + 1, MinLongLength(distance)); l <= longest; l++) {
            relax(i, i + l, node.cost + kMatchPenalty + distancePrice + prices_.LongLength(l, distance),
                  {TokenKind::Long, static_cast<uint16_t>(l), distance});
          }
        }
        shorter = std::max(shorter, longest);
        reach = std::max(reach, i + longest);
      }
      last = i + 1;
    }

    // The cheapest path to `last`, pushed in order.
    std::vector<uint32_t> path;
    for (uint32_t j = last; j > 0; j = nodes[j].from) path.push_back(j);
    for (size_t k = path.size(); k-- > 0;) {
      const uint32_t j = path[k];
      const uint32_t from = nodes[j].from;
      PushToken(pos + from, nodes[j].token);
    }
    pos += last;
    if (takeAtOnce.length) {
      // Repeats of a recent distance are cheaper when the match is one.
      int repIndex = -1;
      for (int k = 0; k < 4; k++) {
        if (parseState_.recentDists[k] == takeAtOnce.value && takeAtOnce.length <= kMaxRepLength) repIndex = k;
      }
      PushMatch(pos, {takeAtOnce.length, takeAtOnce.value}, repIndex);
      SkipPositions(pos + 1, pos + takeAtOnce.length);
      pos += takeAtOnce.length;
    }
  }
  parsed_ = pos;
}

}  // namespace vnk::pack
