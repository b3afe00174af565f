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
// choice reaches further, after kMaxStretch positions, or at a match (or a
// repeat) long enough to take at once.
#include <algorithm>
#include <chrono>

#include "pack/lz_compressor.h"

namespace vnk::pack {

using namespace lz;

namespace {

// Every match is priced this many bits above its codes. A match costs the
// decoder far more than a literal (three table lookups, a copy and, on data
// that alternates, a mispredicted branch), so among paths of about the same
// size the one with fewer matches is better. At 3 bits the binary corpus
// decodes 12 % faster and packs 0.16 % smaller (the bit prices are
// estimates, and long matches keep more recent distances useful), and text
// packs 0.4 % larger at the same speed.
constexpr uint32_t kMatchPenalty = 3;
constexpr uint32_t kUnreached = 0xFFFFFFFF;

// The trees search this many positions a step: the parser works through
// one step while the trees search the next, and the matches of both wait
// in memory meanwhile (some 14 bytes a position).
constexpr uint32_t kSearchStep = LzTreeFinder::kMaxRange;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

}  // namespace

void LzCompressor::SearchAndParse(uint32_t until, bool last) {
  while (searched_ < until) {
    const uint32_t from = searched_;
    const uint32_t to = std::min(until, from + kSearchStep);
    const uint8_t* history = History();
    trees_->StartRange(history, from, to, end_, oldest_, from < verifyUntil_, split_.Slices(), coming_);
    const uint32_t parts = split_.Parts();
    partSeconds_.assign(parts, 0);
    TaskPool::Group search;
    for (uint32_t part = 0; part < parts; part++) {
      auto task = [=] {
        const Clock::time_point start = Clock::now();
        trees_->FindPart(history, part, coming_);
        partSeconds_[part] = Seconds(Clock::now() - start);
      };
      if (pool_) {
        pool_->Run(search, task);
      } else {
        task();
      }
    }
    const Clock::time_point parseStart = Clock::now();
    ParseOptimal(from);
    const double parseSeconds = Seconds(Clock::now() - parseStart);
    if (pool_) pool_->Wait(search);
    split_.Measured(parseSeconds, partSeconds_);
    std::swap(ready_, coming_);
    searched_ = to;
  }
  if (last) ParseOptimal(searched_);
}

uint32_t LzCompressor::MatchesAt(uint32_t pos, uint32_t available, LzMatch* out) {
  const uint8_t* history = History();
  if (rows_) {
    const uint32_t count = inserted_ <= pos ? rows_->FindMatches(history, pos, available, oldest_, out) : 0;
    inserted_ = std::max(inserted_, pos + 1);
    return count;
  }
  if (available < 4) return 0;
  uint32_t best = 1;
  uint32_t count = 0;
  if (inserted_ <= pos) {
    count = short_->Find(history, pos, available, oldest_, out, count, best);
    short_->Insert(history, pos);
    inserted_ = pos + 1;
  }
  return trees_->Read(history, pos, ready_, out, count, best);
}

void LzCompressor::ParseOptimal(uint32_t until) {
  nodes_.resize(kMaxStretch + MaxLongLength(kLongDistance2) + 1);
  ParseNode* nodes = nodes_.data();
  LzMatch matches[kMaxMatches];
  const uint8_t* history = History();
  uint32_t pos = parsed_;

  while (pos < until) {
    const uint32_t stretchLimit = std::min(kMaxStretch, until - pos);
    nodes[0].cost = 0;
    nodes[0].state = parseState_;
    // Nodes are made unreached as choices first lead to them.
    uint32_t opened = 0;
    auto open = [&](uint32_t to) {
      for (; opened < to; opened++) nodes[opened + 1].cost = kUnreached;
    };
    uint32_t reach = 1;
    uint32_t last = 0;                             // the node the stretch ends at
    LzToken takeAtOnce{TokenKind::Literal, 0, 0};  // a long match that ends the stretch
    for (uint32_t i = 0; i < stretchLimit; i++) {
      if (i > 0 && i >= reach) {
        last = i;
        break;
      }
      const uint32_t p = pos + i;
      ParseNode& node = nodes[i];
      if (i > 0) {
        node.state = nodes[node.from].state;
        node.state.Apply(node.token);
      }
      const uint32_t available = Available(p);
      const uint32_t count = MatchesAt(p, available, matches);
      if (count > 0 && matches[count - 1].length >= level_.niceLength) {
        const LzMatch m = matches[count - 1];
        takeAtOnce = {m.length == kShortLength ? TokenKind::Short : TokenKind::Long,
                      static_cast<uint16_t>(std::min(m.length, MaxLongLength(m.distance))), m.distance};
        last = i;
        break;
      }
      auto relax = [&](uint32_t to, uint32_t cost, LzToken token) {
        ParseNode& target = nodes[to];
        if (cost < target.cost) {
          target.cost = cost;
          target.from = i;
          target.token = token;
        }
      };

      open(i + 1);
      relax(i + 1, node.cost + prices_.Literal(history[p]), {TokenKind::Literal, 1, history[p]});

      const uint32_t repLimit = std::min<uint32_t>(available, kMaxRepLength);
      for (uint32_t k = 0; k < 4; k++) {
        const uint32_t distance = node.state.recentDists[k];
        if (distance == 0 || distance > p - oldest_) continue;
        const uint32_t length = MatchLength(history + p, history + p - distance, repLimit);
        if (length < kMinRepLength) continue;
        open(i + length);
        const uint32_t base = node.cost + kMatchPenalty + prices_.RepSymbol(k);
        for (uint32_t l = kMinRepLength; l <= length; l++) {
          relax(i + l, base + prices_.RepLength(l), {TokenKind::Rep, static_cast<uint16_t>(l), k});
        }
        if (k == 0 && node.state.lastLength >= kMinRepLength && node.state.lastLength <= length) {
          const uint32_t l = node.state.lastLength;
          relax(i + l, node.cost + kMatchPenalty + prices_.Rep(0, l, l), {TokenKind::Rep, static_cast<uint16_t>(l), 0});
        }
        reach = std::max(reach, i + length);
      }

      uint32_t shorter = 1;
      for (uint32_t m = 0; m < count; m++) {
        const uint32_t distance = matches[m].distance;
        const uint32_t longest = std::min(matches[m].length, MaxLongLength(distance));
        open(i + longest);
        if (longest == kShortLength) {
          relax(i + 2, node.cost + kMatchPenalty + prices_.Short(distance), {TokenKind::Short, 2, distance});
        } else {
          const uint32_t base = node.cost + kMatchPenalty + prices_.Distance(distance);
          const uint32_t* lengthPrices = prices_.LongLengths(distance);
          for (uint32_t l = std::max(shorter + 1, MinLongLength(distance)); l <= longest; l++) {
            relax(i + l, base + lengthPrices[l], {TokenKind::Long, static_cast<uint16_t>(l), distance});
          }
        }
        shorter = std::max(shorter, longest);
        reach = std::max(reach, i + longest);
      }
      last = i + 1;
    }

    // The cheapest path to `last`, pushed in order.
    path_.clear();
    for (uint32_t j = last; j > 0; j = nodes[j].from) path_.push_back(j);
    for (size_t k = path_.size(); k-- > 0;) {
      const uint32_t j = path_[k];
      PushToken(pos + nodes[j].from, nodes[j].token);
    }
    pos += last;
    if (takeAtOnce.length) {
      // Repeats of a recent distance are cheaper when the match is one.
      int repIndex = -1;
      for (int k = 0; k < 4; k++) {
        if (parseState_.recentDists[k] == takeAtOnce.value && takeAtOnce.length <= kMaxRepLength) repIndex = k;
      }
      PushMatch(pos, {takeAtOnce.length, takeAtOnce.value}, repIndex);
      SkipPositions(pos + 1, pos + takeAtOnce.length, takeAtOnce.value);
      pos += takeAtOnce.length;
    }
  }
  parsed_ = pos;
}

}  // namespace vnk::pack
