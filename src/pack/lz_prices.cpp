#include "pack/lz_prices.h"

namespace vnk::pack {

using namespace lz;

namespace {

// A symbol the last statistics never saw still has to be possible: price it
// like one of the rarest codes.
constexpr uint32_t kUnseenPrice = 16;

}  // namespace

LzPrices::LzPrices() {
  for (uint32_t s = 0; s < kMainSymbols; s++) main_[s] = s < 256 ? 9 : 8;
  for (uint32_t s = 0; s < kDistSymbols; s++) dist_[s] = 6;
  for (uint32_t s = 0; s < kRepLenSymbols; s++) repLen_[s] = 4;
  lowDistAverage_ = 4;
  MakeLengthTables();
}

void LzPrices::Update(const LzFrequencies& frequencies) {
  uint8_t lengths[kTableLengths];
  LengthsFromFrequencies(frequencies, lengths);
  auto price = [&](uint32_t index) { return lengths[index] ? uint32_t{lengths[index]} : kUnseenPrice; };
  for (uint32_t s = 0; s < kMainSymbols; s++) main_[s] = price(s);
  for (uint32_t s = 0; s < kDistSymbols; s++) dist_[s] = price(kMainSymbols + s);
  for (uint32_t s = 0; s < kRepLenSymbols; s++) repLen_[s] = price(kMainSymbols + kDistSymbols + kLowDistSymbols + s);
  // The low 4 bits are coded per match, often as the repeat symbol: their
  // weighted average is what one far match pays.
  uint64_t weighted = 0, total = 0;
  for (uint32_t s = 0; s < kLowDistSymbols; s++) {
    const uint32_t f = frequencies.count[kMainSymbols + kDistSymbols + s];
    weighted += uint64_t{f} * lengths[kMainSymbols + kDistSymbols + s];
    total += f;
  }
  lowDistAverage_ = total ? static_cast<uint32_t>((weighted + total / 2) / total) : 4;
  MakeLengthTables();
}

void LzPrices::MakeLengthTables() {
  for (uint32_t bonus = 0; bonus < 3; bonus++) {
    for (uint32_t length = kMinLongLength + bonus; length <= kMaxCodedLength + bonus; length++) {
      const uint32_t slot = LengthSlotOf(length - bonus - kMinLongLength);
      longLength_[bonus][length] = main_[kSymLongFirst + slot] + kLengthSlots[slot].bits;
    }
  }
  for (uint32_t length = kMinRepLength; length <= kMaxRepLength; length++) {
    const uint32_t slot = LengthSlotOf(length - kMinRepLength);
    repLength_[length] = repLen_[slot] + kLengthSlots[slot].bits;
  }
}

}  // namespace vnk::pack
