// The model updates that follow the coding of each symbol (hits, misses and
// escapes in the three kinds of context, the SEE estimates, the move to the
// next context) and the constants and tables they use. They run for every
// symbol, so they are defined here, inline, where the compiler sees them
// together with the coding steps of ppm_symbol_coding.h; the rarer work
// (LearnSymbol, HalveFreqs, the restart) stays in ppm_model.cpp and
// ppm_learning.cpp.
#pragma once
#include <cstdint>
#include <cstring>

#include "unpack/ppm_model.h"

namespace vnk {

namespace ppm {

// Probabilities of binary contexts are out of 2^14.
constexpr uint32_t kBinScale = 1u << 14;
// A state whose freq passes this has all freqs of its context halved.
constexpr uint32_t kMaxFreq = 124;

// The escape estimate a context gets with its second symbol, by how sure its
// binary model was of the first (probability >> 10).
constexpr uint8_t kEscapeTable[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};
// Initial escape probabilities of binary contexts, by the column group.
constexpr uint16_t kBinaryEscapeStart[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051};
// Adaptation speed of binary probabilities: they move by about 1/128 of the
// distance to the bound at each use.
constexpr uint32_t kInterval = 128;
constexpr uint32_t kPeriodBits = 7;
// Runs of hits in binary contexts are counted from this order on.
constexpr uint32_t kHitRunOrders = 12;

inline uint32_t BinaryMean(uint32_t p) { return (p + (1u << (kPeriodBits - 2))) >> kPeriodBits; }

// 8 for the symbols 64 to 255, which mark text apart from binary data.
inline uint32_t HighFlag(uint32_t symbol) { return symbol >= 64 ? 8 : 0; }

// The column group of a binary context by the symbol count of its suffix.
// 0 for one symbol, 2 for two, 4 for 3 to 11, 6 for more; without branches,
// which would often be mispredicted here.
inline uint32_t BinaryColumn(uint32_t suffixStates) {
  return 2 * ((suffixStates > 1) + (suffixStates > 2) + (suffixStates > 11));
}

// The SEE row by the number of unmasked symbols d (1 to 255): rows 0 to 2 for
// d = 1 to 3, then row 3 + v for the next v + 1 values of d.
struct SeeRows {
  uint8_t of[256] = {};
  constexpr SeeRows() {
    uint32_t d = 0;
    for (; d < 3; d++) of[d] = static_cast<uint8_t>(d);
    for (uint32_t v = 0; d < 256; v++) {
      for (uint32_t k = 0; k <= v && d < 256; k++) of[d++] = static_cast<uint8_t>(3 + v);
    }
  }
};
inline constexpr SeeRows kSeeRows;

}  // namespace ppm

inline uint32_t PpmModel::See::Mean() {
  const uint32_t r = summ >> shift;
  summ = static_cast<uint16_t>(summ - r);
  return r + (r == 0);
}

inline void PpmModel::See::Update() {
  if (shift < ppm::kPeriodBits && --count == 0) {
    summ = static_cast<uint16_t>(summ * 2);
    count = static_cast<uint8_t>(3 << shift++);
  }
}

inline uint16_t& PpmModel::BinaryProbability(ppm::Context context) {
  const ppm::State single = context.Single();
  prevHighFlag_ = static_cast<uint8_t>(ppm::HighFlag(StateAt(lastState_).Symbol()));
  const uint32_t column = lastWasFirst_ + ppm::BinaryColumn(Ctx(context.Suffix()).StateCount()) + prevHighFlag_ +
                          2 * ppm::HighFlag(single.Symbol()) + (hitRun_ < 0 ? 32 : 0);
  return binFreq_[single.Freq() - 1][column];
}

inline void PpmModel::BinaryHit(uint16_t& probability, ppm::State single) {
  lastState_ = RefOf(single);
  if (single.Freq() < 128) single.SetFreq(single.Freq() + 1);
  probability = static_cast<uint16_t>(probability + ppm::kInterval - ppm::BinaryMean(probability));
  lastWasFirst_ = 1;
  hitRun_++;
}

inline void PpmModel::BinaryMiss(uint16_t& probability, ppm::State single) {
  probability = static_cast<uint16_t>(probability - ppm::BinaryMean(probability));
  newCtxEscape_ = ppm::kEscapeTable[probability >> 10];
  maskedCount_ = 1;
  maskStamp_[single.Symbol()] = currentStamp_;
  lastWasFirst_ = 0;
  lastState_ = 0;
}

inline void PpmModel::FirstHit(ppm::Context context, ppm::State first, uint32_t scale) {
  lastWasFirst_ = 2 * first.Freq() > scale;
  hitRun_ += lastWasFirst_;
  lastState_ = RefOf(first);
  first.SetFreq(first.Freq() + 4);
  context.AddTotalFreq(4);
  if (first.Freq() > ppm::kMaxFreq) HalveFreqs(context);
}

// The states stay sorted by freq: a state that passes the one before it
// changes place with it.
inline void PpmModel::LaterHit(ppm::Context context, ppm::State found) {
  found.SetFreq(found.Freq() + 4);
  context.AddTotalFreq(4);
  const ppm::State before = found + -1;
  if (found.Freq() > before.Freq()) {
    ppm::SwapStates(found, before);
    lastState_ = RefOf(before);
    if (before.Freq() > ppm::kMaxFreq) HalveFreqs(context);
  } else {
    lastState_ = RefOf(found);
  }
}

inline void PpmModel::ContextEscape(ppm::Context context) {
  prevHighFlag_ = static_cast<uint8_t>(ppm::HighFlag(StateAt(lastState_).Symbol()));
  ppm::State state = StateAt(context.States());
  const uint32_t stateCount = context.StateCount();
  for (uint32_t i = 0; i < stateCount; i++, state = state + 1) maskStamp_[state.Symbol()] = currentStamp_;
  maskedCount_ = stateCount;
  lastState_ = 0;
}

inline PpmModel::See& PpmModel::ChooseSee(ppm::Context context, uint32_t unmasked, uint32_t& scale) {
  const uint32_t stateCount = context.StateCount();
  if (stateCount == 256) {
    scale = 1;
    return dummySee_;
  }
  const int32_t suffixExtra = static_cast<int32_t>(Ctx(context.Suffix()).StateCount()) - static_cast<int32_t>(stateCount);
  const uint32_t column = (static_cast<int32_t>(unmasked) < suffixExtra) + 2 * (context.TotalFreq() < 11 * stateCount) +
                          4 * (maskedCount_ > unmasked) + prevHighFlag_;
  See& see = seeTable_[ppm::kSeeRows.of[unmasked - 1]][column];
  scale = see.Mean();
  return see;
}

inline void PpmModel::MaskedHit(ppm::Context context, ppm::State found, See& see) {
  see.Update();
  lastState_ = RefOf(found);
  found.SetFreq(found.Freq() + 4);
  context.AddTotalFreq(4);
  if (found.Freq() > ppm::kMaxFreq) HalveFreqs(context);
  currentStamp_++;
  hitRun_ = hitRunStart_;
}

inline void PpmModel::AfterSymbol() {
  const PpmRef next = StateAt(lastState_).Next();
  if (orderDrop_ == 0 && next > allocator_.textPos) {
    // At the highest order the symbol's next context exists already.
    current_ = top_ = next;
    return;
  }
  LearnSymbol();
  if (currentStamp_ == 0) {
    currentStamp_ = 1;
    std::memset(maskStamp_, 0, sizeof maskStamp_);
  }
}

}  // namespace vnk
