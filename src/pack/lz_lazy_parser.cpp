// The quick parsers: at each position the longest match (or the best repeat
// of a recent distance), taken at once (greedy) or after checking whether the
// next position offers a better one (lazy). Matches are compared by what
// they save: the price of the literals they replace less their own price.
#include <algorithm>

#include "pack/lz_compressor.h"

namespace vnk::pack {

using namespace lz;

namespace {

struct Candidate {
  LzMatch match{0, 0};
  int repIndex = -1;
  int32_t saving = 0;
};

}  // namespace

void LzCompressor::ParseGreedy(uint32_t until) {
  LzMatch matches[kMaxMatches];
  const uint8_t* history = History();
  auto literalsPrice = [&](uint32_t pos, uint32_t length) {
    int32_t sum = 0;
    for (uint32_t i = 0; i < length; i++) sum += prices_.Literal(history[pos + i]);
    return sum;
  };
  // The best way to code something at `pos`, searching the match finder.
  auto evaluate = [&](uint32_t pos) {
    Candidate best;
    const uint32_t count = inserted_ <= pos ? rows_->FindMatches(history, pos, Available(pos), oldest_, matches) : 0;
    inserted_ = std::max(inserted_, pos + 1);
    if (count > 0) {
      LzMatch m = matches[count - 1];
      m.length = std::min(m.length, MaxLongLength(m.distance));
      const uint32_t price = m.length == kShortLength ? prices_.Short(m.distance) : prices_.Long(m.length, m.distance);
      best = {m, -1, literalsPrice(pos, m.length) - static_cast<int32_t>(price)};
    }
    uint32_t repIndex = 0;
    const LzMatch rep = BestRep(pos, repIndex);
    if (rep.length >= kMinRepLength) {
      const int32_t saving = literalsPrice(pos, rep.length) -
                             static_cast<int32_t>(prices_.Rep(repIndex, rep.length, parseState_.lastLength));
      if (saving > best.saving) best = {rep, static_cast<int>(repIndex), saving};
    }
    return best;
  };

  uint32_t pos = parsed_;
  Candidate current;
  bool haveCurrent = false;
  while (pos < until) {
    if (!haveCurrent) current = evaluate(pos);
    haveCurrent = false;
    if (current.saving <= 0) {
      PushToken(pos, {TokenKind::Literal, 1, history[pos]});
      pos++;
      continue;
    }
    if (level_.parser == LzParser::Lazy && current.match.length < level_.niceLength && pos + 1 < until) {
      // A literal now and a better match next often beats this match.
      const Candidate next = evaluate(pos + 1);
      if (next.saving > current.saving + static_cast<int32_t>(prices_.Literal(history[pos]))) {
        PushToken(pos, {TokenKind::Literal, 1, history[pos]});
        pos++;
        current = next;
        haveCurrent = true;
        continue;
      }
    }
    PushMatch(pos, current.match, current.repIndex);
    SkipPositions(pos + 1, pos + current.match.length, current.match.distance);
    pos += current.match.length;
  }
  parsed_ = pos;
}

}  // namespace vnk::pack
