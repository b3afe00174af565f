// What each coding choice costs, in bits, under the codes the coming block is
// expected to get: the parsers weigh literals against matches and one match
// against another with these prices. They come from the statistics of the
// tokens parsed just before, so they follow the data as it changes.
//
// The optimal parser prices every length of every match at every position,
// so the prices of lengths are kept in tables by length, extra bits
// included, made once per update.
#pragma once
#include <cstdint>

#include "pack/lz_block_coder.h"
#include "pack/lz_tokens.h"

namespace vnk::pack {

class LzPrices {
 public:
  // Guesses for a start without statistics.
  LzPrices();
  void Update(const LzFrequencies& frequencies);

  uint32_t Literal(uint8_t byte) const { return main_[byte]; }
  uint32_t Short(uint32_t distance) const {
    const uint32_t slot = ShortSlotOf(distance - 1);
    return main_[lz::kSymShortFirst + slot] + lz::kShortSlots[slot].bits;
  }
  // A repeat of recent distance `index`; `lastLength` makes symbol 258 possible.
  uint32_t Rep(uint32_t index, uint32_t length, uint32_t lastLength) const {
    if (index == 0 && length == lastLength) return main_[lz::kSymRepeatLast];
    return RepSymbol(index) + RepLength(length);
  }
  // The two parts of a repeat other than symbol 258.
  uint32_t RepSymbol(uint32_t index) const { return main_[lz::kSymRepFirst + index]; }
  uint32_t RepLength(uint32_t length) const { return repLength_[length]; }
  // The distance part of a long match.
  uint32_t Distance(uint32_t distance) const {
    const uint32_t slot = DistanceSlotOf(distance - 1);
    const uint32_t bits = lz::kDistanceSlots.slot[slot].bits;
    if (slot < lz::kFirstLowDistSlot) return dist_[slot] + bits;
    return dist_[slot] + bits - 4 + lowDistAverage_;
  }
  // The length part of a long match at `distance`, by length.
  const uint32_t* LongLengths(uint32_t distance) const { return longLength_[LongLengthBonus(distance)]; }
  uint32_t LongLength(uint32_t length, uint32_t distance) const { return LongLengths(distance)[length]; }
  uint32_t Long(uint32_t length, uint32_t distance) const { return LongLength(length, distance) + Distance(distance); }

 private:
  void MakeLengthTables();

  uint32_t main_[lz::kMainSymbols];
  uint32_t dist_[lz::kDistSymbols];
  uint32_t repLen_[lz::kRepLenSymbols];
  uint32_t lowDistAverage_;
  // By length; entries below a table's shortest length are not used.
  uint32_t longLength_[3][lz::kMaxCodedLength + 3];
  uint32_t repLength_[lz::kMaxRepLength + 1];
};

}  // namespace vnk::pack
