#include "unpack/ppm_model.h"

#include <cstring>

#include "unpack/ppm_symbol_coding.h"

namespace vnk {

using namespace ppm;

namespace {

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

uint32_t BinaryMean(uint32_t p) { return (p + (1u << (kPeriodBits - 2))) >> kPeriodBits; }

// 8 for the symbols 64 to 255, which mark text apart from binary data.
uint32_t HighFlag(uint32_t symbol) { return symbol >= 64 ? 8 : 0; }

// The column group of a binary context by the symbol count of its suffix.
uint32_t BinaryColumn(uint32_t suffixStates) {
  if (suffixStates <= 1) return 0;
  if (suffixStates == 2) return 2;
  return suffixStates <= 11 ? 4 : 6;
}

// The SEE row by the number of unmasked symbols d (1 to 255): rows 0 to 2 for
// d = 1 to 3, then row 3 + v for the next v + 1 values of d.
struct SeeRows {
  uint8_t of[256];
  SeeRows() {
    uint32_t d = 0;
    for (; d < 3; d++) of[d] = static_cast<uint8_t>(d);
    for (uint32_t v = 0; d < 256; v++) {
      for (uint32_t k = 0; k <= v && d < 256; k++) of[d++] = static_cast<uint8_t>(3 + v);
    }
  }
};
const SeeRows kSeeRows;

}  // namespace

uint32_t PpmModel::See::Mean() {
  const uint32_t r = summ >> shift;
  summ = static_cast<uint16_t>(summ - r);
  return r + (r == 0);
}

void PpmModel::See::Update() {
  if (shift < kPeriodBits && --count == 0) {
    summ = static_cast<uint16_t>(summ * 2);
    count = static_cast<uint8_t>(3 << shift++);
  }
}

void PpmModel::Start(uint32_t heapSize, uint32_t order) {
  allocator_.Start(heapSize);
  currentStamp_ = 1;
  orderLimit_ = order;
  ResetModel();
  dummySee_ = {0, kPeriodBits, 0};
}

void PpmModel::ResetModel() {
  std::memset(maskStamp_, 0, sizeof maskStamp_);
  allocator_.Reset();
  hitRunStart_ = -static_cast<int32_t>(orderLimit_ < kHitRunOrders ? orderLimit_ : kHitRunOrders) - 1;

  // The order-0 context with every symbol once.
  current_ = top_ = allocator_.AllocContext();
  const Context root = Ctx(current_);
  root.SetSuffix(0);
  orderDrop_ = orderLimit_;
  root.SetStateCount(256);
  root.SetTotalFreq(257);
  const PpmRef states = allocator_.AllocUnits(256 / 2);
  root.SetStates(states);
  lastState_ = states;
  for (uint32_t i = 0; i < 256; i++) {
    const State s = StateAt(states) + static_cast<int32_t>(i);
    s.p[0] = static_cast<uint8_t>(i);
    s.SetFreq(1);
    s.SetNext(0);
  }
  hitRun_ = hitRunStart_;
  lastWasFirst_ = 0;

  for (uint32_t i = 0; i < 128; i++) {
    for (uint32_t k = 0; k < 8; k++) {
      for (uint32_t m = 0; m < 64; m += 8) binFreq_[i][k + m] = static_cast<uint16_t>(kBinScale - kBinaryEscapeStart[k] / (i + 2));
    }
  }
  for (uint32_t i = 0; i < 25; i++) {
    for (See& see : seeTable_[i]) see = {static_cast<uint16_t>((5 * i + 10) << (kPeriodBits - 4)), kPeriodBits - 4, 4};
  }
}

// The heap is full: the model starts again from order 0, and the mask is
// cleared after the symbol that caused this.
void PpmModel::Restart() {
  ResetModel();
  currentStamp_ = 0;
}

uint16_t& PpmModel::BinaryProbability(Context context) {
  const State single = context.Single();
  prevHighFlag_ = static_cast<uint8_t>(HighFlag(StateAt(lastState_).Symbol()));
  const uint32_t column = lastWasFirst_ + BinaryColumn(Ctx(context.Suffix()).StateCount()) + prevHighFlag_ +
                          2 * HighFlag(single.Symbol()) + (hitRun_ < 0 ? 32 : 0);
  return binFreq_[single.Freq() - 1][column];
}

void PpmModel::BinaryHit(uint16_t& probability, State single) {
  lastState_ = RefOf(single);
  if (single.Freq() < 128) single.SetFreq(single.Freq() + 1);
  probability = static_cast<uint16_t>(probability + kInterval - BinaryMean(probability));
  lastWasFirst_ = 1;
  hitRun_++;
}

void PpmModel::BinaryMiss(uint16_t& probability, State single) {
  probability = static_cast<uint16_t>(probability - BinaryMean(probability));
  newCtxEscape_ = kEscapeTable[probability >> 10];
  maskedCount_ = 1;
  maskStamp_[single.Symbol()] = currentStamp_;
  lastWasFirst_ = 0;
  lastState_ = 0;
}

void PpmModel::FirstHit(Context context, State first, uint32_t scale) {
  lastWasFirst_ = 2 * first.Freq() > scale;
  hitRun_ += lastWasFirst_;
  lastState_ = RefOf(first);
  first.SetFreq(first.Freq() + 4);
  context.AddTotalFreq(4);
  if (first.Freq() > kMaxFreq) HalveFreqs(context);
}

// The states stay sorted by freq: a state that passes the one before it
// changes place with it.
void PpmModel::LaterHit(Context context, State found) {
  found.SetFreq(found.Freq() + 4);
  context.AddTotalFreq(4);
  const State before = found + -1;
  if (found.Freq() > before.Freq()) {
    SwapStates(found, before);
    lastState_ = RefOf(before);
    if (before.Freq() > kMaxFreq) HalveFreqs(context);
  } else {
    lastState_ = RefOf(found);
  }
}

void PpmModel::ContextEscape(Context context) {
  prevHighFlag_ = static_cast<uint8_t>(HighFlag(StateAt(lastState_).Symbol()));
  State state = StateAt(context.States());
  const uint32_t stateCount = context.StateCount();
  for (uint32_t i = 0; i < stateCount; i++, state = state + 1) maskStamp_[state.Symbol()] = currentStamp_;
  maskedCount_ = stateCount;
  lastState_ = 0;
}

PpmModel::See& PpmModel::ChooseSee(Context context, uint32_t unmasked, uint32_t& scale) {
  const uint32_t stateCount = context.StateCount();
  if (stateCount == 256) {
    scale = 1;
    return dummySee_;
  }
  const int32_t suffixExtra = static_cast<int32_t>(Ctx(context.Suffix()).StateCount()) - static_cast<int32_t>(stateCount);
  const uint32_t column = (static_cast<int32_t>(unmasked) < suffixExtra) + 2 * (context.TotalFreq() < 11 * stateCount) +
                          4 * (maskedCount_ > unmasked) + prevHighFlag_;
  See& see = seeTable_[kSeeRows.of[unmasked - 1]][column];
  scale = see.Mean();
  return see;
}

void PpmModel::MaskedHit(Context context, State found, See& see) {
  see.Update();
  lastState_ = RefOf(found);
  found.SetFreq(found.Freq() + 4);
  context.AddTotalFreq(4);
  if (found.Freq() > kMaxFreq) HalveFreqs(context);
  currentStamp_++;
  hitRun_ = hitRunStart_;
}

void PpmModel::AfterSymbol() {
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

State PpmModel::FindSymbol(Context context, uint8_t symbol) const {
  State state = StateAt(context.States());
  for (uint32_t i = context.StateCount(); i > 0; i--, state = state + 1) {
    if (state.Symbol() == symbol) return state;
  }
  return {nullptr};
}

// Halves the freqs of `context` (whose states hold lastState), keeping them
// sorted, drops the states that reach 0, and re-estimates the escape.
void PpmModel::HalveFreqs(Context context) {
  const State first = StateAt(context.States());
  const uint32_t oldCount = context.StateCount();
  for (State s = StateAt(lastState_); s != first; s = s + -1) SwapStates(s, s + -1);
  first.SetFreq(first.Freq() + 4);
  context.AddTotalFreq(4);
  int32_t escFreq = static_cast<int32_t>(context.TotalFreq()) - static_cast<int32_t>(first.Freq());
  // Below the highest order no state may drop out.
  const uint32_t adder = orderDrop_ != 0;
  first.SetFreq((first.Freq() + adder) >> 1);
  uint32_t total = first.Freq();
  for (uint32_t i = 1; i < oldCount; i++) {
    const State s = first + static_cast<int32_t>(i);
    escFreq -= static_cast<int32_t>(s.Freq());
    s.SetFreq((s.Freq() + adder) >> 1);
    total += s.Freq();
    if (s.Freq() > (s + -1).Freq()) {
      const StateValue moving = StateValue::Of(s);
      State to = s;
      do {
        StateValue::Of(to + -1).To(to);
        to = to + -1;
      } while (to != first && moving.Freq() > (to + -1).Freq());
      moving.To(to);
    }
  }
  context.SetTotalFreq(total);

  uint32_t stateCount = oldCount;
  if ((first + static_cast<int32_t>(oldCount - 1)).Freq() == 0) {
    uint32_t zeros = 0;
    while ((first + static_cast<int32_t>(oldCount - 1 - zeros)).Freq() == 0) zeros++;
    escFreq += static_cast<int32_t>(zeros);
    stateCount = oldCount - zeros;
    context.SetStateCount(stateCount);
    if (stateCount == 1) {
      StateValue only = StateValue::Of(first);
      uint32_t freq = only.Freq();
      do {
        freq -= freq >> 1;
        escFreq >>= 1;
      } while (escFreq > 1);
      only.bytes[1] = static_cast<uint8_t>(freq);
      allocator_.FreeUnits(context.States(), (oldCount + 1) >> 1);
      only.To(context.Single());
      lastState_ = RefOf(context.Single());
      return;
    }
  }
  escFreq -= escFreq >> 1;
  context.AddTotalFreq(static_cast<uint32_t>(escFreq));
  const uint32_t oldUnits = (oldCount + 1) >> 1, newUnits = (stateCount + 1) >> 1;
  if (oldUnits != newUnits) context.SetStates(allocator_.ShrinkUnits(context.States(), oldUnits, newUnits));
  lastState_ = context.States();
}

}  // namespace vnk
